// One run of the log engine's save cycle as the window's thread runs it, over a folder in memory, so
// that only the engine's own work is timed: the window waits this long for every cycle. After an Add
// with nobody else at work, after an Add while another program appended an entry (the merge), and
// the window following another program's entry without a change of its own.
#include "bench/BenchLog.h"
#include "storage/EntryFormat.h"
#include "storage/LogEngine.h"
#include "tests/unit/MemoryFolder.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace
{
const char kData[] = "kvl.dat";

void RunCycles(benchmark::State& state, bool bOtherWriter, bool bAdd = true)
{
    CMemoryFolder disk;
    std::vector<EntryRow> rows = MakeLog(static_cast<int>(state.range(0)));
    disk.Put(kData, FormatEntryTable(rows));
    disk.Wait();
    CLogEngine engine(disk.door, kData);
    rows = engine.Load().rows;
    int nEntry = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        // Both stood still for longer than any settling time before this cycle.
        disk.Wait();
        ++nEntry;
        if (bOtherWriter)
            disk.Append(kData, "\r\nDESCRIPTION=Another program's entry " + std::to_string(nEntry) +
                                   "\r\nOT=0:15\r\nDATE=2026-12-13\r\n");
        if (bAdd)
            rows.insert(rows.begin(), EntryRow{"An entry added " + std::to_string(nEntry), "2026-12-13", "1:30"});
        disk.Wait();
        state.ResumeTiming();
        LogOutcome out = engine.Cycle(rows);
        state.PauseTiming();
        if (!out.bSaved)
            state.SkipWithError("the cycle did not save");
        if (out.bTableChanged)
            rows = std::move(out.rows);
        state.ResumeTiming();
    }
}

void BM_CycleAfterAdd(benchmark::State& state)
{
    RunCycles(state, false);
}

void BM_CycleAfterAddWithOtherWriter(benchmark::State& state)
{
    RunCycles(state, true);
}

void BM_CycleFollowingOtherWriter(benchmark::State& state)
{
    RunCycles(state, true, false);
}
}  // namespace

BENCHMARK(BM_CycleAfterAdd)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CycleAfterAddWithOtherWriter)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CycleFollowingOtherWriter)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();

// The commands as a script runs them: a fresh process of the real program, on an empty log and on one
// of 100,000 entries, until it has ended. Before each add the log is left to stand still for longer
// than the engine's settling time, as a log that nobody wrote a moment ago does.
#include "bench/BenchLog.h"
#include "storage/EntryFormat.h"
#include "tests/cli/CommandRun.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <thread>

namespace
{
const auto kStandStill = std::chrono::milliseconds(350);

// A folder of its own with the log and the shipped templates.
std::string FolderWithLog(const char* pszName, int nRows)
{
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / "vantrell-bench" / (pszName + std::to_string(nRows));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "kvl.dat", std::ios::binary | std::ios::trunc) << FormatEntryTable(MakeLog(nRows));
    for (const char* pszTemplate : {"ReportOutside.htm", "ReportInside.htm", "ReportMonth.htm"})
        std::filesystem::copy_file(std::string(VANTRELL_TEMPLATES_DIR) + "/" + pszTemplate, folder / pszTemplate,
                                   std::filesystem::copy_options::overwrite_existing);
    return folder.string();
}

// The processor time of the ended commands, in milliseconds: on a machine that other work keeps busy,
// the time that the command itself needed.
double ChildrenCpuMs()
{
    rusage usage = {};
    getrusage(RUSAGE_CHILDREN, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

void RunTimed(benchmark::State& state, const char* pszName, const std::vector<std::string>& args)
{
    CommandRunOptions options;
    options.strFolder = FolderWithLog(pszName, static_cast<int>(state.range(0)));
    int nEntry = 0;
    const double nCpuBefore = ChildrenCpuMs();
    for (auto _ : state)
    {
        state.PauseTiming();
        std::this_thread::sleep_for(kStandStill);
        std::vector<std::string> argsNow = args;
        // Each add its own entry, so that none is refused as a duplicate.
        for (std::string& strArg : argsNow)
            if (strArg == "#")
                strArg = "bench entry " + std::to_string(++nEntry);
        state.ResumeTiming();
        const CommandRun run = RunCommand(argsNow, options);
        if (run.nExit != 0)
            state.SkipWithError(("exit status " + std::to_string(run.nExit) + ": " + run.strErr).c_str());
    }
    state.counters["cpu_ms"] = benchmark::Counter(ChildrenCpuMs() - nCpuBefore, benchmark::Counter::kAvgIterations);
    std::filesystem::remove_all(options.strFolder);
}

void BM_Add(benchmark::State& state)
{
    RunTimed(state, "add", {"add", "#", "1:30", "--date", "2026-12-13"});
}
void BM_Report(benchmark::State& state)
{
    RunTimed(state, "report", {"report"});
}
void BM_PeriodReport(benchmark::State& state)
{
    RunTimed(state, "period", {"report", "--period", "2026-03"});
}
void BM_List(benchmark::State& state)
{
    RunTimed(state, "list", {"list", "--period", "2026-03"});
}
void BM_Help(benchmark::State& state)
{
    RunTimed(state, "help", {"--help"});
}
}  // namespace

BENCHMARK(BM_Help)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Add)->Arg(0)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_List)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Report)->Arg(0)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PeriodReport)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();

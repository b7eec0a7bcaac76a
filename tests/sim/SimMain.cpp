// Runs the log engine's simulation over many seeds, or replays one with its whole trace.
//   vantrell_sim [--from N] [--count N] [--seconds S] [--steps N] [--machines 1|2]   many seeds
//   vantrell_sim --seed N          (or VANTRELL_SIM_SEED=N)          one seed, every step printed
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "SimLogEngine.h"
#include "SimWorld.h"

namespace
{
// Writes the trace one line at a time, in the order the run recorded it.
void PrintTrace(const SimResult& result)
{
    for (const std::string& strLine : result.trace)
        std::printf("%s\n", strLine.c_str());
}
}  // namespace

int main(int argc, char** argv)
{
    uint64_t nFrom = 1;
    uint64_t nCount = 200;
    double dSeconds = 0;
    int nSteps = SimOptions().nSteps;
    int nMachines = 0;  // as the seed picks
    bool bReplay = false;
    // The variable is read before the arguments, so a later --seed or --from on the command line
    // wins over it.
    if (const char* pszSeed = std::getenv("VANTRELL_SIM_SEED"))
    {
        nFrom = std::strtoull(pszSeed, nullptr, 10);
        bReplay = true;
    }
    // Arguments are taken in pairs of flag and value. With an odd count, the last word has no
    // partner and is not looked at: for argc 4, only argv[1] and argv[2] are read.
    for (int i = 1; i + 1 < argc; i += 2)
    {
        std::string strArg = argv[i];
        // --seed both sets the seed and switches to replay. --from only moves the first seed of a
        // batch.
        if (strArg == "--seed")
        {
            nFrom = std::strtoull(argv[i + 1], nullptr, 10);
            bReplay = true;
        }
        else if (strArg == "--from")
            nFrom = std::strtoull(argv[i + 1], nullptr, 10);
        else if (strArg == "--count")
            nCount = std::strtoull(argv[i + 1], nullptr, 10);
        else if (strArg == "--seconds")
            dSeconds = std::atof(argv[i + 1]);
        else if (strArg == "--steps")
            nSteps = std::atoi(argv[i + 1]);
        else if (strArg == "--machines")
            nMachines = std::atoi(argv[i + 1]);
        else
        {
            // An unknown flag gets exit code 2, which keeps a usage error apart from a failed seed
            // (1).
            std::fprintf(stderr, "usage: %s [--seed N] [--from N] [--count N] [--seconds S] [--steps N] [--machines 1|2]\n", argv[0]);
            return 2;
        }
    }
    // One factory serves every run; each RunSimulation builds its own world from it.
    SimEngineFactory factory = LogEngineFactory();
    // Replay runs the single seed, prints its whole trace and then one verdict line. The exit code
    // is 0 or 1 from that run alone.
    if (bReplay)
    {
        SimOptions options;
        options.nSeed = nFrom;
        options.nSteps = nSteps;
        options.nMachines = nMachines;
        SimResult result = RunSimulation(options, factory);
        PrintTrace(result);
        std::printf("seed %llu (%s): %s\n", static_cast<unsigned long long>(nFrom), result.strScenario.c_str(),
                    result.bOk ? "ok" : result.strFailure.c_str());
        return result.bOk ? 0 : 1;
    }
    // With --seconds the run goes on to that time, however many seeds that takes.
    auto start = std::chrono::steady_clock::now();
    // std::clock counts processor time, read beside the wall clock for the per-second figures
    // below.
    std::clock_t nCpuStart = std::clock();
    auto elapsed = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
    uint64_t nRuns = 0, nFailed = 0;
    long long nAllSteps = 0, nLongest = 0;
    size_t nAcknowledged = 0, nKills = 0, nCameBack = 0, nMostAcknowledged = 0;
    // With --seconds the condition is wall time and the seed count is not used. Otherwise seeds
    // nFrom up to nFrom + nCount - 1 run: --from 5 --count 3 runs 5, 6 and 7.
    for (uint64_t nSeed = nFrom; dSeconds > 0 ? elapsed() < dSeconds : nSeed < nFrom + nCount; ++nSeed)
    {
        SimOptions options;
        options.nSeed = nSeed;
        options.nSteps = nSteps;
        options.nMachines = nMachines;
        SimResult result = RunSimulation(options, factory);
        ++nRuns;
        nAllSteps += result.nSteps;
        // "Longest" is measured in trace lines, not in scheduled steps.
        nLongest = std::max(nLongest, static_cast<long long>(result.trace.size()));
        nAcknowledged += result.nAcknowledged;
        nMostAcknowledged = std::max(nMostAcknowledged, result.nAcknowledged);
        nKills += result.nKills;
        nCameBack += result.nCameBack;
        if (!result.bOk)
        {
            ++nFailed;
            // A failed seed prints a ready command line that replays it through the environment
            // variable.
            std::printf("seed %llu FAILED (%s): %s\n  replay: VANTRELL_SIM_SEED=%llu %s\n",
                        static_cast<unsigned long long>(nSeed), result.strScenario.c_str(), result.strFailure.c_str(),
                        static_cast<unsigned long long>(nSeed), argv[0]);
        }
    }
    double dTook = elapsed();
    // The machine may be shared: the processor time says what the simulation itself costs.
    double dCpu = static_cast<double>(std::clock() - nCpuStart) / CLOCKS_PER_SEC;
    // The last seed is nFrom + nRuns - 1, which holds for both loop conditions. The list of writer
    // models is fixed text.
    std::printf("%llu interleavings (seeds %llu..%llu) in %.1f s: %.0f per second (%.0f per second of processor "
                "time), %.0f scheduled steps per second\n"
                "longest run: %lld trace lines; most entries acknowledged in one run: %zu; all runs: %zu entries "
                "acknowledged, %zu kills, %zu deleted entries back after settling\n"
                "writer models: appender, careful renamer, chunked rewriter, holder, truncater, conflict copy writer, huge sparse copy, second engine, "
                "sync tool between two machines; kills, crashes, full disks, FAT stamps, no exchange, no link counts\n"
                "%llu failed\n",
                static_cast<unsigned long long>(nRuns), static_cast<unsigned long long>(nFrom),
                static_cast<unsigned long long>(nFrom + nRuns - 1), dTook, nRuns / dTook, nRuns / dCpu, nAllSteps / dTook, nLongest,
                nMostAcknowledged, nAcknowledged, nKills, nCameBack, static_cast<unsigned long long>(nFailed));
    // The batch fails if any single seed failed.
    return nFailed ? 1 : 0;
}

// The simulation: machines with their folders, the engines and the other writers on them, and the
// scheduler that, from one seed, picks who takes the next step, checking after every step that no
// acknowledged entry is lost.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "EngineHost.h"
#include "EntryLedger.h"
#include "MemoryDisk.h"
#include "SimActor.h"
#include "SimEngine.h"
#include "SimRandom.h"


struct SimOptions
{
    uint64_t nSeed = 1;
    int nSteps = 400;  // scheduled steps before everything settles
    int nMachines = 0; // 1 or 2 to choose; 0: the seed chooses
    // The engines keep the log: once all has settled, every change of their users is saved and every
    // acknowledged entry is in the log. Off for engines that only stand in for one in a test.
    bool bEnginesKeepLog = true;
};

struct SimResult
{
    bool bOk = true;
    std::string strFailure;
    std::string strScenario;
    std::vector<std::string> trace;
    long long nSteps = 0;
    size_t nAcknowledged = 0;
    size_t nKills = 0;
    size_t nCameBack = 0;  // deleted entries found in the log after settling
};

class CSimWorld
{
public:
    CSimWorld(const SimOptions& options, SimEngineFactory factory);
    ~CSimWorld();

    SimResult Run();

    CSimRandom& Random() { return m_random; }
    CEntryLedger& Ledger() { return m_ledger; }
    CMemoryDisk& Disk(size_t nMachine) { return *m_disks.at(nMachine); }
    size_t MachineCount() const { return m_disks.size(); }
    const SimEngineFactory& Factory() const { return m_factory; }
    void Trace(const std::string& strLine);
    void CountKill() { m_result.nKills++; }
    // Each engine process its own id, as the kernel gives; a killed or closed one is gone for good.
    long StartProcess() { m_alive.insert(++m_nLastPid); return m_nLastPid; }
    void EndProcess(long nPid) { m_alive.erase(nPid); }
    bool IsAlive(long nPid) const { return m_alive.count(nPid) != 0; }

    // For the scenario set-up.
    void AddMachine(long long nSkewNs);
    void AddActor(std::unique_ptr<ISimActor> pActor) { m_actors.push_back(std::move(pActor)); }
    // The sync tool between the machines, which also goes online and offline.
    void AddSyncTool(size_t nMachineA, size_t nMachineB);
    void AddEngine(size_t nMachine, const std::string& strName, bool bAnswerYes);
    void SetFaults(unsigned nKill, unsigned nCrash, unsigned nDiskFull)
    {
        m_nKillWeight = nKill;
        m_nCrashWeight = nCrash;
        m_nDiskFullWeight = nDiskFull;
    }

private:
    void ScheduledStep();
    void Settle();
    void RunHostToEnd(CEngineHost& host);
    void CheckNothingMissing();
    void CheckSettled();
    void Crash(size_t nMachine);
    void Fail(const std::string& strWhy);
    std::string DescribeFiles() const;

    SimOptions m_options;
    SimEngineFactory m_factory;
    CSimRandom m_random;
    SimClock m_clock;
    CEntryLedger m_ledger;
    std::vector<std::unique_ptr<CMemoryDisk>> m_disks;
    std::vector<std::unique_ptr<ISimActor>> m_actors;
    std::vector<std::unique_ptr<CEngineHost>> m_hosts;
    class CSyncTool* m_pSync = nullptr;
    std::vector<uint64_t> m_checkedChanges;
    unsigned m_nKillWeight = 0;
    unsigned m_nCrashWeight = 0;
    unsigned m_nDiskFullWeight = 0;
    SimResult m_result;
    long long m_nStep = 0;
    bool m_bFailed = false;
    long m_nLastPid = 4000;
    std::set<long> m_alive;
    std::set<std::string> m_onlyInBackups;
};

// Builds the scenario a seed stands for (machines, writers, engines, faults) and runs it.
SimResult RunSimulation(const SimOptions& options, const SimEngineFactory& factory);

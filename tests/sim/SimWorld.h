// The simulation: machines with their folders, the engines and the other writers on them, and the
// scheduler that, from one seed, picks who takes the next step, checking after every step that no
// acknowledged entry is lost.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "EntryLedger.h"
#include "MemoryDisk.h"
#include "SimEngine.h"
#include "SimFiber.h"
#include "SimRandom.h"

class CSimWorld;

// Another program writing the log: each step is one of its system calls, or a few done at once
// where the program itself makes them one (a check and a rename).
class ISimActor
{
public:
    virtual ~ISimActor() = default;
    virtual std::string Name() const = 0;
    // One step; what it did, for the trace (empty when it had nothing to do).
    virtual std::string Step(CSimWorld& world) = 0;
    // Nothing half written, nothing held.
    virtual bool IsIdle() const = 0;
    // After Stop no new write begins; one under way finishes.
    void Stop() { m_bStopped = true; }

protected:
    bool m_bStopped = false;
};

// One window on one machine: its engine, run on a fiber so that its every call into the folder is a
// point where the scheduler may let others in, or kill it.
class CEngineHost : public ISimHook
{
public:
    CEngineHost(CSimWorld& world, size_t nMachine, std::string strName, bool bAnswerYes);

    const std::string& Name() const { return m_strName; }
    size_t Machine() const { return m_nMachine; }
    bool IsBusy() const { return m_fiber.IsBusy(); }
    bool IsRunning() const { return m_pEngine != nullptr; }
    size_t CallsInStep() const { return m_nCallsInStep; }
    // What the window's list shows; empty when no window is open.
    std::vector<std::string> Shown() const { return m_pEngine ? m_pEngine->Descriptions() : std::vector<std::string>(); }
    // The user's first change that is not yet known saved; empty when all are.
    std::string FirstUnsaved() const { return m_pending.empty() ? std::string() : m_pending.front().strDescription; }

    // A user's next step, chosen from the seed: open the window, add, delete, update, wait, close.
    void BeginUserStep();
    void BeginTick();
    // The engine's timer is due: it asked to be run again by now.
    bool IsTimerDue() const;
    void Resume();
    // The process ends at once: at its next call into the folder if it is in a step, now otherwise.
    void Kill();

    void OnDiskCall(const char* pszOp, const std::string& strName) override;
    uint64_t Choose(uint64_t nCount) override;
    bool IsProcessAlive(long nPid) override;

private:
    struct Pending
    {
        std::string strDescription;
        bool bDelete;
    };
    void Begin(const std::string& strWhat, std::function<bool()> step, std::vector<Pending> pending);
    void Finished(bool bSaved);
    void Ended();

    CSimWorld& m_world;
    size_t m_nMachine;
    std::string m_strName;
    bool m_bAnswerYes;
    CSimFiber m_fiber;
    std::unique_ptr<CMemoryDoor> m_pDoor;
    std::unique_ptr<ISimEngine> m_pEngine;
    std::vector<Pending> m_pending;  // the user's changes not yet known saved
    bool m_bKillPending = false;
    size_t m_nCallsInStep = 0;
    long m_nPid = 0;
};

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

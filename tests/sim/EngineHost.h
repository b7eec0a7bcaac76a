// One engine process under the scheduler: the window's steps, run on a fiber of its own.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "MemoryDisk.h"
#include "SimEngine.h"
#include "SimFiber.h"

class CSimWorld;

// One window on one machine: its engine, run on a fiber so that its every call into the folder is a
// point where the scheduler may let others in, or kill it.
class CEngineHost : public ISimHook
{
public:
    // An engine step that makes this many calls without ending is taken as hung.
    static constexpr size_t MAX_CALLS_PER_STEP = 20000;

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

// The window's steps on the engine, each a task on the host's fiber; every call into the folder hands
// control back to the scheduler.
#include "EngineHost.h"

#include "SimWorld.h"

CEngineHost::CEngineHost(CSimWorld& world, size_t nMachine, std::string strName, bool bAnswerYes)
    : m_world(world), m_nMachine(nMachine), m_strName(std::move(strName)), m_bAnswerYes(bAnswerYes)
{
}

void CEngineHost::OnDiskCall(const char* pszOp, const std::string& strName)
{
    if (++m_nCallsInStep > MAX_CALLS_PER_STEP)
        m_bKillPending = true;
    if (!m_bKillPending)
        m_fiber.Yield();
    // Traced when the call is made, after whatever others did before it.
    if (!m_bKillPending)
        m_world.Trace(m_strName + " " + pszOp + (strName.empty() ? "" : " " + strName));
    if (m_bKillPending)
    {
        m_pDoor->Kill();
        throw SimKill();
    }
}

uint64_t CEngineHost::Choose(uint64_t nCount)
{
    return m_world.Random().Below(nCount);
}

bool CEngineHost::IsProcessAlive(long nPid)
{
    return m_world.IsAlive(nPid);
}

void CEngineHost::Ended()
{
    m_world.EndProcess(m_nPid);
    m_pEngine.reset();
    m_pending.clear();
}

void CEngineHost::Begin(const std::string& strWhat, std::function<bool()> step, std::vector<Pending> pending)
{
    m_world.Trace(m_strName + " begins: " + strWhat);
    m_nCallsInStep = 0;
    // A deletion may reach the disk before the step returns, or before a kill ends it.
    for (const Pending& one : pending)
        if (one.bDelete)
            m_world.Ledger().Delete(one.strDescription);
    m_pending.insert(m_pending.end(), pending.begin(), pending.end());
    m_fiber.Start([this, step] {
        bool bSaved = false;
        try
        {
            bSaved = step();
        }
        catch (const SimKill&)
        {
            Ended();
            m_bKillPending = false;
            return;
        }
        Finished(bSaved);
    });
}

void CEngineHost::Finished(bool bSaved)
{
    if (!m_pEngine)
        return;
    for (const std::string& strDescription : m_pEngine->TakeAgreedDeletions())
        m_world.Ledger().ConfirmDeletion(strDescription);
    if (!bSaved)
        return;
    for (const Pending& pending : m_pending)
    {
        if (pending.bDelete)
            m_world.Ledger().ConfirmDeletion(pending.strDescription);
        else
            m_world.Ledger().Acknowledge(pending.strDescription);
    }
    m_pending.clear();
}

void CEngineHost::BeginUserStep()
{
    CSimRandom& random = m_world.Random();
    if (!m_pEngine)
    {
        m_nPid = m_world.StartProcess();
        m_pDoor = std::make_unique<CMemoryDoor>(m_world.Disk(m_nMachine), *this, m_nPid);
        // Made on the fiber too: whatever it does with the folder is a step like any other.
        Begin("opens the window", [this] {
            m_pEngine = m_world.Factory()(*m_pDoor, m_bAnswerYes);
            return m_pEngine->Load();
        }, {});
        return;
    }
    std::vector<std::string> shown = m_pEngine->Descriptions();
    uint64_t nPick = random.Below(100);
    if (nPick < 55 || shown.empty())
    {
        EntryRow row = m_world.Ledger().NewEntry(m_strName);
        Begin("adds " + row.strDescription, [this, row] { return m_pEngine->Add(row); },
              {{row.strDescription, false}});
    }
    else if (nPick < 67)
    {
        std::string strGone = shown[random.Below(shown.size())];
        Begin("deletes " + strGone, [this, strGone] { return m_pEngine->Delete(strGone); }, {{strGone, true}});
    }
    else if (nPick < 79)
    {
        std::string strOld = shown[random.Below(shown.size())];
        EntryRow row = m_world.Ledger().NewEntry(m_strName);
        Begin("updates " + strOld + " to " + row.strDescription,
              [this, strOld, row] { return m_pEngine->Update(strOld, row); },
              {{strOld, true}, {row.strDescription, false}});
    }
    else if (nPick < 85)
        BeginTick();
    else if (nPick < 94)
        Begin("follows a change of the folder", [this] { return m_pEngine->FollowFile(); }, {});
    else
        Begin("closes the window", [this] {
            bool bSaved = m_pEngine->Close();
            Finished(bSaved);
            Ended();
            return false;
        }, {});
}

void CEngineHost::BeginTick()
{
    if (m_pEngine)
        Begin("runs its timer", [this] { return m_pEngine->Tick(); }, {});
}

bool CEngineHost::IsTimerDue() const
{
    if (!m_pEngine || IsBusy())
        return false;
    long long nAt = m_pEngine->RunAgainAtNs();
    return nAt != 0 && m_world.Disk(m_nMachine).NowNs() >= nAt;
}

void CEngineHost::Resume()
{
    m_fiber.Resume();
}

void CEngineHost::Kill()
{
    m_world.CountKill();
    if (IsBusy())
    {
        m_world.Trace(m_strName + " is killed in its step");
        m_bKillPending = true;
        m_fiber.Resume();
        return;
    }
    if (!m_pEngine)
        return;
    m_world.Trace(m_strName + " is killed between steps");
    m_pDoor->Kill();
    Ended();
}


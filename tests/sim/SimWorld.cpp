// The scheduler's loop, the engines' hosts, the faults, and the two checks: nothing acknowledged is
// missing from every file at any step, and everything acknowledged is in the log once all settled.
#include "SimWorld.h"

#include <algorithm>

#include "SimWriters.h"
#include "SyncTool.h"

namespace
{
const char* const LOG_NAME = "kvl.dat";
// 2026-12-13 10:00:00 UTC.
const long long START_NS = 1797156000LL * 1000000000LL;

// The copies the engine keeps of the log as it was, and the conflict copies it has taken in and put
// aside: it never reads them back.
bool IsBackupName(const std::string& strName)
{
    return strName == "kvl.dat.bak" || strName.compare(0, 21, "kvl.dat.before-merge-") == 0 ||
           strName.compare(0, 18, "kvl.dat.conflicts/") == 0;
}
}  // namespace

// The world.

CSimWorld::CSimWorld(const SimOptions& options, SimEngineFactory factory)
    : m_options(options), m_factory(std::move(factory)), m_random(options.nSeed)
{
    m_clock.nWorldNs = START_NS;
}

CSimWorld::~CSimWorld()
{
    // Engines first: their fibers may be inside a step that uses the folders.
    for (auto& pHost : m_hosts)
        if (pHost->IsBusy())
            pHost->Kill();
    m_hosts.clear();
}

void CSimWorld::AddMachine(long long nSkewNs)
{
    m_disks.push_back(std::make_unique<CMemoryDisk>(m_clock, m_disks.size() + 1, nSkewNs));
    m_checkedChanges.push_back(~0ULL);
}

void CSimWorld::AddSyncTool(size_t nMachineA, size_t nMachineB)
{
    auto pSync = std::make_unique<CSyncTool>(nMachineA, nMachineB);
    m_pSync = pSync.get();
    AddActor(std::move(pSync));
}

void CSimWorld::AddEngine(size_t nMachine, const std::string& strName, bool bAnswerYes)
{
    m_hosts.push_back(std::make_unique<CEngineHost>(*this, nMachine, strName, bAnswerYes));
}

void CSimWorld::Trace(const std::string& strLine)
{
    m_result.trace.push_back("[" + std::to_string(m_nStep) + " t=" +
                             std::to_string((m_clock.nWorldNs - START_NS) / 1000000) + "ms] " + strLine);
}

void CSimWorld::Fail(const std::string& strWhy)
{
    if (m_bFailed)
        return;
    m_bFailed = true;
    m_result.bOk = false;
    m_result.strFailure = strWhy;
    Trace("FAILED: " + strWhy);
    Trace(DescribeFiles());
}

std::string CSimWorld::DescribeFiles() const
{
    std::string strOut = "files:";
    for (size_t i = 0; i < m_disks.size(); ++i)
        for (const auto& file : m_disks[i]->Files())
        {
            strOut += "\n  machine " + std::to_string(i) + " " + file.first + ":";
            for (const std::string& strDescription : DescriptionsIn(file.second))
                strOut += " [" + strDescription + "]";
        }
    return strOut;
}

void CSimWorld::CheckNothingMissing()
{
    bool bChanged = false;
    for (size_t i = 0; i < m_disks.size(); ++i)
        if (m_disks[i]->GetChangeCount() != m_checkedChanges[i])
        {
            m_checkedChanges[i] = m_disks[i]->GetChangeCount();
            bChanged = true;
        }
    if (!bChanged)
        return;
    std::vector<std::string> files;
    std::vector<std::string> notBackups;
    for (const auto& pDisk : m_disks)
        for (const auto& file : pDisk->Files())
        {
            files.push_back(file.second);
            if (!IsBackupName(file.first))
                notBackups.push_back(file.second);
        }
    // Where a loss begins: an entry kept only in a backup, which nothing takes in again, is lost to the
    // log though not yet to the disk. Said once in the trace, to find the step that lost it.
    for (const std::string& strDescription : m_ledger.Missing(notBackups))
        if (m_onlyInBackups.insert(strDescription).second)
            Trace("NOTE: " + strDescription + " is now only in backups or copies put aside");
    std::vector<std::string> missing = m_ledger.Missing(files);
    if (!missing.empty())
        Fail("acknowledged entry in no file at all: " + missing.front() + " (and " +
             std::to_string(missing.size() - 1) + " more)");
}

void CSimWorld::Crash(size_t nMachine)
{
    Trace("machine " + std::to_string(nMachine) + " loses power");
    for (auto& pHost : m_hosts)
        if (pHost->Machine() == nMachine)
            pHost->Kill();
    m_disks[nMachine]->Crash();
}

void CSimWorld::ScheduledStep()
{
    // Every choice has a weight; the seed picks one.
    struct Choice
    {
        unsigned nWeight;
        std::function<void()> act;
    };
    std::vector<Choice> choices;
    for (auto& pHost : m_hosts)
    {
        CEngineHost* p = pHost.get();
        if (p->IsBusy())
            choices.push_back({40, [p] { p->Resume(); }});
        else
            choices.push_back({6, [p] { p->BeginUserStep(); }});
        if (p->IsTimerDue())
            choices.push_back({20, [p] { p->BeginTick(); }});
        if ((p->IsBusy() || p->IsRunning()) && m_nKillWeight)
            choices.push_back({m_nKillWeight, [p] { p->Kill(); }});
    }
    for (auto& pActor : m_actors)
    {
        ISimActor* p = pActor.get();
        choices.push_back({10, [this, p] {
            std::string strDone = p->Step(*this);
            if (!strDone.empty())
                Trace(p->Name() + " " + strDone);
        }});
    }
    if (m_pSync)
        choices.push_back({1, [this] {
            m_pSync->SetOnline(!m_pSync->IsOnline());
            Trace(m_pSync->IsOnline() ? "the machines are online" : "the machines are offline");
        }});
    choices.push_back({10, [this] { m_clock.nWorldNs += static_cast<long long>(m_random.Below(300)) * 1000000LL; }});
    choices.push_back({2, [this] {
        m_clock.nWorldNs += static_cast<long long>(m_random.Below(30000) + 1000) * 1000000LL;
        Trace("time passes");
    }});
    // The power goes between the other writers' writes: one cut off half-way loses what it held in
    // memory, a loss no engine beside it can prevent, and no real program writes on after it.
    const bool bWritersIdle = std::all_of(m_actors.begin(), m_actors.end(), [](const auto& p) { return p->IsIdle(); });
    if (m_nCrashWeight && bWritersIdle)
        choices.push_back({m_nCrashWeight, [this] { Crash(m_random.Below(m_disks.size())); }});
    if (m_nDiskFullWeight)
        choices.push_back({m_nDiskFullWeight, [this] {
            CMemoryDisk& disk = Disk(m_random.Below(m_disks.size()));
            disk.m_nCapacity = disk.m_nCapacity < 0 ? disk.UsedBytes() + static_cast<long long>(m_random.Below(400)) : -1;
            Trace(disk.m_nCapacity < 0 ? "the disk has room again" : "the disk is full");
        }});
    unsigned nTotal = 0;
    for (const Choice& choice : choices)
        nTotal += choice.nWeight;
    uint64_t nPick = m_random.Below(nTotal);
    for (const Choice& choice : choices)
    {
        if (nPick < choice.nWeight)
        {
            choice.act();
            break;
        }
        nPick -= choice.nWeight;
    }
}

void CSimWorld::RunHostToEnd(CEngineHost& host)
{
    while (host.IsBusy() && !m_bFailed)
    {
        host.Resume();
        if (host.CallsInStep() >= CEngineHost::MAX_CALLS_PER_STEP)
            Fail(host.Name() + " makes calls without end in one step");
        CheckNothingMissing();
    }
}

void CSimWorld::Settle()
{
    Trace("everything settles");
    for (auto& pActor : m_actors)
        pActor->Stop();
    for (auto& pDisk : m_disks)
        pDisk->m_nCapacity = -1;
    CSyncTool* pSync = m_pSync;
    if (pSync)
        pSync->SetOnline(true);
    // Writes under way finish; so do the engines' steps; closed windows open again.
    for (int nRound = 0; nRound < 50 && !m_bFailed; ++nRound)
        for (auto& pActor : m_actors)
            if (!pActor->IsIdle())
                pActor->Step(*this);
    for (auto& pHost : m_hosts)
    {
        RunHostToEnd(*pHost);
        if (!pHost->IsRunning())
        {
            pHost->BeginUserStep();
            RunHostToEnd(*pHost);
        }
    }
    // Time passes; the engines' timers and the sync tool run until nothing changes any more.
    int nQuiet = 0;
    for (int nRound = 0; nRound < 60 && nQuiet < 3 && !m_bFailed; ++nRound)
    {
        std::vector<uint64_t> before;
        for (auto& pDisk : m_disks)
            before.push_back(pDisk->GetChangeCount());
        m_clock.nWorldNs += 3000000000LL;
        if (pSync)
            Trace("sync " + pSync->Step(*this));
        for (auto& pHost : m_hosts)
        {
            pHost->BeginTick();
            RunHostToEnd(*pHost);
        }
        std::vector<uint64_t> after;
        for (auto& pDisk : m_disks)
            after.push_back(pDisk->GetChangeCount());
        nQuiet = before == after ? nQuiet + 1 : 0;
    }
}

void CSimWorld::CheckSettled()
{
    for (size_t i = 0; i < m_disks.size() && !m_bFailed; ++i)
    {
        DiskRead read = m_disks[i]->ReadNow(LOG_NAME, 1LL << 30);
        std::vector<std::string> missing = m_ledger.MissingFrom(read.strBytes);
        if (!missing.empty())
            Fail("after settling, machine " + std::to_string(i) + "'s log lacks " + missing.front() + " (and " +
                 std::to_string(missing.size() - 1) + " more)");
        for (const std::string& strDescription : DescriptionsIn(read.strBytes))
            if (m_ledger.IsDeleted(strDescription))
                m_result.nCameBack++;
    }
    // Once nobody else writes, every window has saved what its user did.
    for (auto& pHost : m_hosts)
    {
        if (!pHost->FirstUnsaved().empty())
            Fail(pHost->Name() + "'s own change of " + pHost->FirstUnsaved() + " is still unsaved after settling");
        // The window follows the file: its list shows what the log holds.
        std::vector<std::string> shown = pHost->Shown();
        std::set<std::string> listed(shown.begin(), shown.end());
        for (const std::string& strDescription : m_ledger.Live())
            if (!listed.count(strDescription))
            {
                Fail("after settling, " + pHost->Name() + "'s list lacks " + strDescription);
                break;
            }
    }
}

SimResult CSimWorld::Run()
{
    for (m_nStep = 0; m_nStep < m_options.nSteps && !m_bFailed; ++m_nStep)
    {
        ScheduledStep();
        CheckNothingMissing();
    }
    if (!m_bFailed)
        Settle();
    if (!m_bFailed && m_options.bEnginesKeepLog)
        CheckSettled();
    m_result.nSteps = m_nStep;
    m_result.nAcknowledged = m_ledger.AcknowledgedCount();
    return m_result;
}

SimResult RunSimulation(const SimOptions& options, const SimEngineFactory& factory)
{
    CSimWorld world(options, factory);
    // The scenario comes from the seed as well, from a stream of its own so that it does not shift
    // the steps' choices.
    CSimRandom scenario(options.nSeed ^ 0x5eed5eed5eedULL);
    std::string strScenario;
    bool bTwoMachines = scenario.OneIn(3);
    if (options.nMachines)
        bTwoMachines = options.nMachines == 2;
    if (bTwoMachines)
    {
        world.AddMachine(0);
        world.AddMachine(static_cast<long long>(scenario.Below(4000)) * 1000000LL - 2000000000LL);
        world.AddEngine(0, "A", false);
        world.AddEngine(1, "B", scenario.OneIn(4));
        world.AddSyncTool(0, 1);
        strScenario = "two machines with a sync tool";
    }
    else
    {
        world.AddMachine(0);
        world.AddEngine(0, "A", scenario.OneIn(4));
        strScenario = "one machine";
        if (scenario.OneIn(3))
        {
            world.AddEngine(0, "A2", false);
            strScenario += ", a second engine";
        }
    }
    const ESimWriter kinds[] = {ESimWriter::Appender, ESimWriter::CarefulRenamer, ESimWriter::ChunkedRewriter,
                                ESimWriter::Holder, ESimWriter::Truncater, ESimWriter::CopyWriter,
                                ESimWriter::HugeCopy};
    for (ESimWriter eKind : kinds)
        if (scenario.OneIn(3))
        {
            size_t nMachine = scenario.Below(world.MachineCount());
            world.AddActor(MakeSimWriter(eKind, nMachine, SimWriterName(eKind)));
            strScenario += std::string(", ") + SimWriterName(eKind);
        }
    for (size_t i = 0; i < world.MachineCount(); ++i)
    {
        if (scenario.OneIn(6))
        {
            world.Disk(i).m_bCoarseStamps = true;
            strScenario += ", FAT stamps";
        }
        if (scenario.OneIn(6))
        {
            world.Disk(i).m_bNoExchange = true;
            strScenario += ", no exchange";
        }
    }
    unsigned nKill = scenario.OneIn(2) ? 1 : 0;
    unsigned nCrash = scenario.OneIn(4) ? 1 : 0;
    unsigned nFull = scenario.OneIn(5) ? 1 : 0;
    world.SetFaults(nKill, nCrash, nFull);
    if (nKill)
        strScenario += ", kills";
    if (nCrash)
        strScenario += ", crashes";
    if (nFull)
        strScenario += ", full disks";
    // Drawn last, so that the seeds before it keep their worlds.
    for (size_t i = 0; i < world.MachineCount(); ++i)
        if (scenario.OneIn(8))
        {
            world.Disk(i).m_bNoLinkCounts = true;
            strScenario += ", no link counts";
        }
    SimResult result = world.Run();
    result.strScenario = strScenario;
    return result;
}

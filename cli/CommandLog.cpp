// The commands' door to the data file: the log engine on the real folder, as the window has it.
#include "cli/CommandLog.h"

#include "app/FileRefusalText.h"
#include "cli/CommandTexts.h"
#include "cli/SignalsHeld.h"
#include "storage/DataFileLock.h"
#include "storage/FolderDisk.h"
#include "storage/LogEngine.h"
#include "storage/LogTiming.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

namespace
{
std::string Quoted(const std::string& strName)
{
    return "\"" + strName + "\"";
}

// A conflict copy the cycle found, in one line: what came in, and where the copy is now.
std::string CopyLine(const LogCopyNote& note)
{
    const std::string strName = Quoted(note.strName);
    const char* pszError = std::strerror(note.nError ? note.nError : EIO);
    if (note.eFate == ECopyFate::Unreadable)
        return Format(Tr("%s could not be read (%s) and stays where it is."), strName, pszError);
    std::string strLine =
        note.nCameIn == 0
            ? Format(Tr("%s: no entry came in, the list holds all of its entries."), strName)
            : Format(TrPlural("%s: %zu entry came in.", "%s: %zu entries came in.", note.nCameIn), strName,
                     note.nCameIn);
    switch (note.eFate)
    {
    case ECopyFate::MovedAside:
        strLine += " " + Format(Tr("It has been moved to %s."), Quoted(note.strMovedTo));
        break;
    case ECopyFate::Lossy:
        strLine += " " + Tr("Part of it could not be read as entries, so it stays where it is, unchanged. "
                            "Please look at it.");
        break;
    case ECopyFate::Waiting:
        strLine += " " + Tr("It stays where it is until the entries have been saved.");
        break;
    case ECopyFate::FolderUnavailable:
        strLine += " " + Format(Tr("It stays where it is: the folder %s could not be created (%s)."),
                                Quoted(note.strFolder), pszError);
        break;
    case ECopyFate::FolderRefused:
        strLine += " " + Format(Tr("It stays where it is: %s is not a folder of yours."), Quoted(note.strFolder));
        break;
    case ECopyFate::NotMoved:
        strLine += " " + Format(Tr("It stays where it is: it could not be moved (%s)."), pszError);
        break;
    case ECopyFate::Unreadable:
        break;
    }
    return strLine;
}
}  // namespace

struct CCommandLog::SImpl
{
    explicit SImpl(const std::string& strFileName) : disk(strFileName) {}
    CFolderDisk disk;
    std::unique_ptr<CLogEngine> pEngine;
    CDataFileLock turn;
};

CCommandLog::CCommandLog(std::string strFileName)
    : m_strFileName(std::move(strFileName)), m_pImpl(std::make_unique<SImpl>(m_strFileName))
{
}

CCommandLog::~CCommandLog() = default;

void CCommandLog::NoteWhy(const std::string& strFormat, int nError)
{
    // A planted link or a pipe is told as the window tells it; anything else by the system's reason.
    const std::string strRefusal = FileRefusalText(m_strFileName);
    if (!strRefusal.empty())
        m_strFailure = strRefusal;
    else
        m_strFailure = Format(strFormat, m_strFileName, std::strerror(nError ? nError : EIO));
}

void CCommandLog::TakeTurn()
{
    // Beside the file the name reaches, under a name of its own: ".kvl.dat.commands.lock".
    const std::string strDataPath = ResolveDataPath(m_strFileName);
    if (strDataPath.empty())
        return;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::nanoseconds(kCommandTurnWaitNs);
    while (m_pImpl->turn.Acquire(strDataPath + ".commands") == ELockResult::HeldElsewhere &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::nanoseconds(kCommandTurnPollNs));
}

bool CCommandLog::Load(EUse eUse)
{
    m_rows.clear();
    if (!m_pImpl->disk.IsOpen())
    {
        NoteWhy(Tr("%s could not be read: %s"), ENOENT);
        return false;
    }
    DiskFileId id;
    if (eUse == EUse::Read && m_pImpl->disk.Stat(m_pImpl->disk.GetDataName(), id) == EDiskResult::Missing)
        return true;
    // A file another program is still writing loads without its last record; the engine says when it
    // will stand still, and the command, which nobody runs again later, waits for that, for a while.
    const long long nLimitNs = m_pImpl->disk.NowNs() + kCommandSettleLimitNs;
    LogLoad load;
    for (;;)
    {
        m_pImpl->pEngine = std::make_unique<CLogEngine>(m_pImpl->disk, m_pImpl->disk.GetDataName());
        load = m_pImpl->pEngine->Load();
        const long long nNow = m_pImpl->disk.NowNs();
        if (load.eResult != EDiskResult::Ok || load.nRunAgainAtNs == 0 || load.nRunAgainAtNs > nLimitNs)
            break;
        if (load.nRunAgainAtNs > nNow)
            std::this_thread::sleep_for(std::chrono::nanoseconds(load.nRunAgainAtNs - nNow));
    }
    if (load.eResult != EDiskResult::Ok)
    {
        NoteWhy(Tr("%s could not be read: %s"), load.nErrno);
        return false;
    }
    m_rows = std::move(load.rows);
    return true;
}

bool CCommandLog::AddTop(const EntryRow& row)
{
    m_rows.insert(m_rows.begin(), row);
    CLogEngine& engine = *m_pImpl->pEngine;
    const long long nLimitNs = m_pImpl->disk.NowNs() + kCommandSettleLimitNs;
    bool bSavedOnce = false;
    for (;;)
    {
        LogOutcome out;
        {
            // The engine's files are whole at every step; a signal waits for the cycle's end all the same.
            const CSignalsHeld held;
            out = engine.Cycle(m_rows);
        }
        if (out.bTableChanged)
            m_rows = out.rows;
        for (const LogCopyNote& note : out.copies)
            m_notes.push_back(CopyLine(note));
        if (!out.strKeptCopy.empty())
            m_notes.push_back(Format(Tr("Some of the text in \"%s\" could not be read as entries. The file as it "
                                        "was has been kept as \"%s\"."),
                                     m_strFileName, out.strKeptCopy));
        if (!out.strBackupNotKept.empty())
            m_notes.push_back(Format(Tr("No backup could be kept as \"%s\". The entries were saved without one."),
                                     out.strBackupNotKept));
        bSavedOnce = bSavedOnce || out.bSaved;
        // The engine never waits; where it asks to be run again (another program still writing, a
        // copy still settling), the command does, for a while, since nobody runs it later.
        const long long nNow = m_pImpl->disk.NowNs();
        if (out.nRunAgainAtNs == 0 || out.nRunAgainAtNs > nLimitNs || (!out.bSaved && !out.bPending && bSavedOnce))
        {
            if (out.bSaved || bSavedOnce)
                return true;
            NoteWhy(Tr("%s could not be saved: %s"), out.nErrno);
            return false;
        }
        if (out.nRunAgainAtNs > nNow)
            std::this_thread::sleep_for(std::chrono::nanoseconds(out.nRunAgainAtNs - nNow));
    }
}

std::vector<std::string> CCommandLog::TakeNotes()
{
    std::vector<std::string> taken;
    taken.swap(m_notes);
    return taken;
}

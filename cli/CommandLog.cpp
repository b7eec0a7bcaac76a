// The commands' door to the data file, over the window's own load and save.
#include "cli/CommandLog.h"

#include "app/FileRefusalText.h"
#include "cli/CommandTexts.h"
#include "storage/DataFileLock.h"
#include "storage/EntryFile.h"

#include <cerrno>
#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

namespace
{
// Longer than any save takes; a command that waited this long goes on as another writer would.
const auto kTurnWait = std::chrono::seconds(10);
const auto kTurnPoll = std::chrono::milliseconds(5);
}  // namespace

struct CCommandLog::SImpl
{
    explicit SImpl(const std::string& strFileName) : file(strFileName) {}
    CEntryFile file;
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
    const auto deadline = std::chrono::steady_clock::now() + kTurnWait;
    while (m_pImpl->turn.Acquire(strDataPath + ".commands") == ELockResult::HeldElsewhere &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(kTurnPoll);
}

bool CCommandLog::Load()
{
    m_rows.clear();
    errno = 0;
    const bool bLoaded = m_pImpl->file.Load([this](EntryRow&& row) { m_rows.push_back(std::move(row)); });
    if (!bLoaded)
    {
        const int nError = errno;
        NoteWhy(Tr("%s could not be read: %s"), nError);
        m_rows.clear();
        return false;
    }
    // The loader hands the rows on oldest first; the window puts each at its top.
    std::reverse(m_rows.begin(), m_rows.end());
    return true;
}

bool CCommandLog::AddTop(const EntryRow& row)
{
    m_rows.insert(m_rows.begin(), row);
    EntrySaveReport report;
    errno = 0;
    const bool bSaved =
        m_pImpl->file.Save(m_rows.size(), [this](size_t i) -> const EntryRow& { return m_rows[i]; }, &report);
    if (!bSaved)
    {
        const int nError = errno;
        NoteWhy(Tr("%s could not be saved: %s"), nError);
        m_rows.erase(m_rows.begin());
        return false;
    }
    if (report.bMerged)
        m_rows = report.merge.rows;
    return true;
}

std::vector<std::string> CCommandLog::TakeNotes()
{
    const CEntryFile::SSaveNotes notes = m_pImpl->file.TakeSaveNotes();
    if (!notes.strKeptCopy.empty())
        m_notes.push_back(Format(Tr("Some of the text in \"%s\" could not be read as entries. The file as it "
                                    "was has been kept as \"%s\"."),
                                 m_strFileName, notes.strKeptCopy));
    if (!notes.strBackupNotKept.empty())
        m_notes.push_back(Format(Tr("No backup could be kept as \"%s\". The entries were saved without one."),
                                 notes.strBackupNotKept));
    std::vector<std::string> taken;
    taken.swap(m_notes);
    return taken;
}

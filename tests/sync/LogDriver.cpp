// The log engine on a real folder, driven line by line from standard input as a window would drive
// it, for the tests with real sync tools. One process is one open window: it keeps the engine (and so
// what it knows of its own saves) from command to command, and it follows the folder as the window
// does: a change there (inotify, as the toolkit's file monitor uses) runs the cycle after the same
// short delay, and a cycle that asks to be run again is run again at that time, with no command.
//
// Commands, one a line:  add DESCRIPTION | delete DESCRIPTION | update OLD<TAB>NEW | list | quit
// Replies, one line each: "done saved=0|1 in=N out=N ask=N rows=N" after a change, "rows" and the
// descriptions (top first) each after a tab for list, "bye" after quit, which saves as closing does.
// A question about deletions comes unasked as "ask" and the descriptions each after a tab; the window
// waits, as it would behind the message box, for "answer yes" or "answer no".
// Standard error gets one line per cycle with the time, for the sequence of a failed run.
#include <poll.h>
#include <sys/stat.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <deque>
#include <string>
#include <vector>

#include "storage/FolderDisk.h"
#include "storage/LogEngine.h"
#include "storage/LogTiming.h"

namespace
{
long long MonotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000000000LL + now.tv_nsec;
}

std::string WallClock()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm parts{};
    gmtime_r(&now.tv_sec, &parts);
    char szTime[32];
    std::snprintf(szTime, sizeof szTime, "%02d:%02d:%02d.%03ld", parts.tm_hour, parts.tm_min, parts.tm_sec,
                  now.tv_nsec / 1000000);
    return szTime;
}

std::string Joined(const std::vector<EntryRow>& rows)
{
    std::string strText;
    for (const EntryRow& row : rows)
        strText += (strText.empty() ? "" : "|") + row.strDescription;
    return "[" + strText + "]";
}

void Say(const std::string& strLine)
{
    std::fputs((strLine + "\n").c_str(), stdout);
    std::fflush(stdout);
}

std::string g_strInput;
bool g_bInputEnded = false;

// Reads what standard input has (blocking until something comes) into whole lines; false at its end.
bool ReadLines(std::deque<std::string>& lines)
{
    if (g_bInputEnded)
        return false;
    char buffer[4096];
    const ssize_t nRead = read(STDIN_FILENO, buffer, sizeof buffer);
    if (nRead <= 0)
    {
        if (nRead < 0 && errno == EINTR)
            return true;
        g_bInputEnded = true;
        return false;
    }
    g_strInput.append(buffer, static_cast<size_t>(nRead));
    for (size_t nEnd; (nEnd = g_strInput.find('\n')) != std::string::npos;)
    {
        lines.push_back(g_strInput.substr(0, nEnd));
        g_strInput.erase(0, nEnd + 1);
    }
    return true;
}
class CWindow
{
public:
    CWindow(const std::string& strPath, std::deque<std::string>& pending)
        : m_strPath(strPath), m_disk(strPath), m_engine(m_disk, m_disk.GetDataName()), m_pending(pending)
    {
    }

    bool Open()
    {
        if (!m_disk.IsOpen())
            return false;
        LogLoad load = m_engine.Load();
        m_table = load.rows;
        Log("load result=" + std::to_string(static_cast<int>(load.eResult)) +
            " rows=" + std::to_string(m_table.size()) + " recovered=" + std::to_string(load.nRecovered));
        if (load.nRunAgainAtNs > 0)
            RunAt(load.nRunAgainAtNs);
        if (load.bNeedsSave || m_engine.LooksChanged())
            Cycle("open");
        return true;
    }

    // When the window has something to do next without being told: the monitor's delay, or a
    // run the engine asked for. -1: nothing.
    int TimeoutMs() const
    {
        long long nNext = 0;
        if (m_nFollowAtNs > 0)
            nNext = m_nFollowAtNs;
        if (m_nRunAtNs > 0)
            nNext = nNext == 0 ? m_nRunAtNs : std::min(nNext, m_nRunAtNs);
        if (nNext == 0)
            return -1;
        return static_cast<int>(std::max(0LL, (nNext - MonotonicNs()) / 1000000 + 1));
    }

    void FolderChanged(const std::string& strName, bool bMovedHere)
    {
        // Temporary files (ours and the sync tool's) start with a dot; their renames show on the log.
        if (strName.empty() || (strName[0] == '.' && !(bMovedHere && strName == m_engine.GetDataName())))
            return;
        if (m_nFollowAtNs == 0)
            m_nFollowAtNs = MonotonicNs() + kLogFollowDelayNs;
    }

    void RunDue()
    {
        const long long nNow = MonotonicNs();
        const bool bFollow = m_nFollowAtNs > 0 && nNow >= m_nFollowAtNs;
        const bool bAsked = m_nRunAtNs > 0 && nNow >= m_nRunAtNs;
        if (!bFollow && !bAsked)
            return;
        m_nFollowAtNs = 0;
        if (bAsked)
            m_nRunAtNs = 0;
        // A look at the stamp is enough to see that nothing changed.
        if (bAsked || m_engine.LooksChanged())
            Cycle(bAsked ? "asked" : "follow");
    }

    // One command; false: the window is closed.
    bool Command(const std::string& strLine)
    {
        const std::string strCommand = strLine.substr(0, strLine.find(' '));
        const std::string strArg = strLine.size() > strCommand.size() ? strLine.substr(strCommand.size() + 1) : "";
        if (strCommand == "quit")
        {
            // Closing the window saves, as the window's close does.
            Cycle("close");
            Say("bye");
            return false;
        }
        if (strCommand == "list")
        {
            std::string strReply = "rows";
            for (const EntryRow& row : m_table)
                strReply += "\t" + row.strDescription;
            Say(strReply);
            return true;
        }
        if (strCommand == "add")
            m_table.insert(m_table.begin(), EntryRow{strArg, "2026-12-13", "1:00"});
        else if (strCommand == "delete")
            Erase(strArg);
        else if (strCommand == "update")
        {
            const size_t nTab = strArg.find('\t');
            for (EntryRow& row : m_table)
                if (row.strDescription == strArg.substr(0, nTab))
                {
                    row.strDescription = strArg.substr(nTab + 1);
                    break;
                }
        }
        else
        {
            Say("unknown command " + strCommand);
            return true;
        }
        const LogOutcome out = Cycle(strLine);
        Say("done saved=" + std::to_string(out.bSaved) + " in=" + std::to_string(out.cameIn.size() + out.nCopyCameIn) +
            " out=" + std::to_string(out.wentOut.size()) + " ask=" + std::to_string(out.deletionsToAsk.size()) +
            " rows=" + std::to_string(m_table.size()));
        return true;
    }

private:
    void Log(const std::string& strText)
    {
        std::fprintf(stderr, "%s %s\n", WallClock().c_str(), strText.c_str());
        std::fflush(stderr);
    }

    void RunAt(long long nAtDiskNs)
    {
        // The engine's times are on the disk's clock; the loop's on the monotonic one.
        const long long nAt = MonotonicNs() + std::max(0LL, nAtDiskNs - m_disk.NowNs());
        m_nRunAtNs = m_nRunAtNs == 0 ? nAt : std::min(m_nRunAtNs, nAt);
    }

    void Erase(const std::string& strDescription)
    {
        auto it = std::find_if(m_table.begin(), m_table.end(),
                               [&](const EntryRow& row) { return row.strDescription == strDescription; });
        if (it != m_table.end())
            m_table.erase(it);
    }

    // One cycle's outcome in one line of the sequence.
    std::string Told(const LogOutcome& out)
    {
        std::string strText = " saved=" + std::to_string(out.bSaved) + " in=" + Joined(out.cameIn) +
                              " out=" + Joined(out.wentOut) + " ask=" + Joined(out.deletionsToAsk);
        for (const LogCopyNote& note : out.copies)
            strText += " copy=" + note.strName + ":fate" + std::to_string(static_cast<int>(note.eFate)) +
                       ":in" + std::to_string(note.nCameIn) + ":out" + std::to_string(note.nWentOut) +
                       (note.bOwnSave ? ":own" : "");
        if (out.bWriterBusy)
            strText += " writer-busy";
        if (out.bPending)
            strText += " pending";
        if (!out.strMergeCopy.empty())
            strText += " kept=" + out.strMergeCopy;
        strText += " rows=" + std::to_string(m_table.size());
        if (out.nRunAgainAtNs > 0)
            strText += " again-in-ms=" + std::to_string((out.nRunAgainAtNs - m_disk.NowNs()) / 1000000);
        return strText;
    }

    // The log's inode and modification time: whether a cycle wrote it shows in the sequence.
    std::string FileStamp() const
    {
        struct stat st{};
        if (stat(m_strPath.c_str(), &st) != 0)
            return "none";
        return std::to_string(st.st_ino) + "/" + std::to_string(st.st_mtim.tv_sec) + "." +
               std::to_string(st.st_mtim.tv_nsec);
    }

    LogOutcome Cycle(const std::string& strWhy)
    {
        const std::string strBefore = FileStamp();
        LogOutcome out = m_engine.Cycle(m_table);
        const bool bWrote = FileStamp() != strBefore;
        if (out.bTableChanged)
            m_table = out.rows;
        Log("cycle (" + strWhy + ")" + (bWrote ? " wrote" : "") + Told(out));
        if (out.nRunAgainAtNs > 0)
            RunAt(out.nRunAgainAtNs);
        if (!out.deletionsToAsk.empty() && out.bSaved && Ask(out.deletionsToAsk))
        {
            for (const EntryRow& row : out.deletionsToAsk)
                Erase(row.strDescription);
            Cycle("deletions agreed");
        }
        return out;
    }

    // The answer the question waits for: lines before it wait their turn, as keys behind a message box.
    bool Ask(const std::vector<EntryRow>& rows)
    {
        std::string strQuestion = "ask";
        for (const EntryRow& row : rows)
            strQuestion += "\t" + row.strDescription;
        Say(strQuestion);
        std::deque<std::string> held;
        for (;;)
        {
            std::string strLine;
            while (m_pending.empty())
                if (!ReadLines(m_pending))
                    return false;  // nobody is there: Enter's answer
            strLine = m_pending.front();
            m_pending.pop_front();
            if (strLine.rfind("answer ", 0) == 0)
            {
                m_pending.insert(m_pending.begin(), held.begin(), held.end());
                Log("answered " + strLine);
                return strLine == "answer yes";
            }
            held.push_back(strLine);
        }
    }

    std::string m_strPath;
    CFolderDisk m_disk;
    CLogEngine m_engine;
    std::vector<EntryRow> m_table;
    long long m_nFollowAtNs = 0;
    long long m_nRunAtNs = 0;
    std::deque<std::string>& m_pending;
};

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s FOLDER/kvl.dat\n", argv[0]);
        return 2;
    }
    const std::string strPath = argv[1];
    const std::string strFolder = strPath.find('/') == std::string::npos ? "." : strPath.substr(0, strPath.rfind('/'));
    const uint32_t nEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_MODIFY | IN_CLOSE_WRITE;
    const int nWatch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (nWatch < 0 || inotify_add_watch(nWatch, strFolder.c_str(), nEvents) < 0)
    {
        std::perror("inotify");
        return 1;
    }
    std::deque<std::string> pending;
    CWindow window(strPath, pending);
    if (!window.Open())
    {
        std::fprintf(stderr, "cannot open the folder of %s\n", argv[1]);
        return 1;
    }
    for (;;)
    {
        while (!pending.empty())
        {
            const std::string strLine = pending.front();
            pending.pop_front();
            if (!window.Command(strLine))
                return 0;
        }
        if (g_bInputEnded)
            return 0;
        pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {nWatch, POLLIN, 0}};
        if (poll(fds, 2, window.TimeoutMs()) < 0 && errno != EINTR)
            return 1;
        if (fds[1].revents & POLLIN)
        {
            alignas(inotify_event) char buffer[8192];
            ssize_t nRead;
            while ((nRead = read(nWatch, buffer, sizeof buffer)) > 0)
                for (char* p = buffer; p < buffer + nRead;)
                {
                    const inotify_event* pEvent = reinterpret_cast<const inotify_event*>(p);
                    window.FolderChanged(pEvent->len > 0 ? pEvent->name : "", (pEvent->mask & IN_MOVED_TO) != 0);
                    p += sizeof(inotify_event) + pEvent->len;
                }
        }
        if (fds[0].revents & (POLLIN | POLLHUP))
            ReadLines(pending);
        window.RunDue();
    }
}

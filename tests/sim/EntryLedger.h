// Who added and who deleted which entry, and the check that nothing added and not deleted is lost.
// Every entry has a description of its own, so it can be followed through every file.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "entries/EntryRow.h"

class CEntryLedger
{
public:
    // A new entry with a description nobody else uses; sWho names the writer in the trace.
    EntryRow NewEntry(const std::string& strWho);

    // The add was acknowledged: the save returned, or the writer's write completed.
    void Acknowledge(const std::string& strDescription);
    // Someone is deleting it on purpose: from now on it may go.
    void Delete(const std::string& strDescription);
    // The deletion is acknowledged: the entry must not come back.
    void ConfirmDeletion(const std::string& strDescription);
    // A writer holds these in memory only, between taking a file apart and writing it back.
    void Hold(const std::string& strHolder, std::set<std::string> descriptions);
    void Release(const std::string& strHolder);

    bool IsLive(const std::string& strDescription) const { return m_live.count(strDescription) != 0; }
    bool IsDeleted(const std::string& strDescription) const { return m_confirmed.count(strDescription) != 0; }
    const std::set<std::string>& Live() const { return m_live; }
    size_t AcknowledgedCount() const { return m_nAcknowledged; }

    // Live entries found nowhere: in none of the files' bytes, and held by no writer.
    std::vector<std::string> Missing(const std::vector<std::string>& fileBytes) const;
    // Live entries a file lacks.
    std::vector<std::string> MissingFrom(const std::string& strFileBytes) const;

private:
    int m_nNext = 0;
    size_t m_nAcknowledged = 0;
    std::set<std::string> m_live;
    std::set<std::string> m_deleted;
    std::set<std::string> m_confirmed;
    std::map<std::string, std::set<std::string>> m_held;
};

// The descriptions a file's bytes load as.
std::set<std::string> DescriptionsIn(const std::string& strFileBytes);

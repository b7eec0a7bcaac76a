// The ledger of acknowledged entries and the loss check.
#include "EntryLedger.h"

#include "storage/EntryParser.h"

EntryRow CEntryLedger::NewEntry(const std::string& strWho)
{
    EntryRow row;
    row.strDescription = strWho + " #" + std::to_string(++m_nNext);
    row.strDate = "2026-12-" + std::to_string(10 + m_nNext % 20);
    row.strOvertime = std::to_string(m_nNext % 9) + ":" + (m_nNext % 2 ? "15" : "30");
    return row;
}

void CEntryLedger::Acknowledge(const std::string& strDescription)
{
    if (m_deleted.count(strDescription) || !m_live.insert(strDescription).second)
        return;
    m_nAcknowledged++;
}

void CEntryLedger::Delete(const std::string& strDescription)
{
    m_live.erase(strDescription);
    m_deleted.insert(strDescription);
}

void CEntryLedger::ConfirmDeletion(const std::string& strDescription)
{
    Delete(strDescription);
    m_confirmed.insert(strDescription);
}

void CEntryLedger::Hold(const std::string& strHolder, std::set<std::string> descriptions)
{
    m_held[strHolder] = std::move(descriptions);
}

void CEntryLedger::Release(const std::string& strHolder)
{
    m_held.erase(strHolder);
}

std::set<std::string> DescriptionsIn(const std::string& strFileBytes)
{
    std::set<std::string> found;
    ParseEntryBytes(strFileBytes, [&](EntryRow&& row) { found.insert(std::move(row.strDescription)); });
    return found;
}

std::vector<std::string> CEntryLedger::Missing(const std::vector<std::string>& fileBytes) const
{
    std::set<std::string> found;
    for (const std::string& strBytes : fileBytes)
    {
        std::set<std::string> in = DescriptionsIn(strBytes);
        found.insert(in.begin(), in.end());
    }
    for (const auto& held : m_held)
        found.insert(held.second.begin(), held.second.end());
    std::vector<std::string> missing;
    for (const std::string& strDescription : m_live)
        if (!found.count(strDescription))
            missing.push_back(strDescription);
    return missing;
}

std::vector<std::string> CEntryLedger::MissingFrom(const std::string& strFileBytes) const
{
    std::set<std::string> found = DescriptionsIn(strFileBytes);
    std::vector<std::string> missing;
    for (const std::string& strDescription : m_live)
        if (!found.count(strDescription))
            missing.push_back(strDescription);
    return missing;
}

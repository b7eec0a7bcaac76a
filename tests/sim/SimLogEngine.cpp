// The window's side of the engine, without a window.
#include "SimLogEngine.h"

#include <algorithm>

#include "storage/LogEngine.h"

namespace
{
class CSimLogEngine : public ISimEngine
{
public:
    // The engine works on the file named "kvl.dat" in the door's folder.
    CSimLogEngine(ILogDisk& disk, bool bAnswerYes) : m_engine(disk, "kvl.dat"), m_bAnswerYes(bAnswerYes) {}

    bool Load() override
    {
        LogLoad load = m_engine.Load();
        if (load.eResult != EDiskResult::Ok)
            return false;
        m_table = std::move(load.rows);
        m_nRunAgainAtNs = load.nRunAgainAtNs;
        // When the loaded file needs rewriting, a save cycle runs at once and its result is
        // returned.
        return load.bNeedsSave ? Cycle() : true;
    }
    bool Add(const EntryRow& row) override
    {
        // New rows go to the top, matching the top-first order Descriptions reports.
        m_table.insert(m_table.begin(), row);
        return Cycle();
    }
    bool Delete(const std::string& strDescription) override
    {
        Erase(strDescription);
        return Cycle();
    }
    bool Update(const std::string& strDescription, const EntryRow& row) override
    {
        // Only the first row with that description is replaced; with no match the table is
        // unchanged, yet a cycle still runs.
        for (EntryRow& ours : m_table)
            if (ours.strDescription == strDescription)
            {
                ours = row;
                break;
            }
        return Cycle();
    }
    bool Tick() override { return Cycle(); }
    // Without a change in the file, no cycle runs and the last cycle's saved state is reported.
    bool FollowFile() override { return m_engine.LooksChanged() ? Cycle() : m_bAllSaved; }
    long long RunAgainAtNs() const override { return m_nRunAgainAtNs; }
    bool Close() override { return Cycle(); }
    std::vector<std::string> Descriptions() const override
    {
        std::vector<std::string> shown;
        for (const EntryRow& row : m_table)
            shown.push_back(row.strDescription);
        return shown;
    }
    // The vector's move leaves m_agreed empty, so each agreed deletion is handed out once.
    std::vector<std::string> TakeAgreedDeletions() override { return std::move(m_agreed); }

private:
    void Erase(const std::string& strDescription)
    {
        auto it = std::find_if(m_table.begin(), m_table.end(),
                               [&](const EntryRow& row) { return row.strDescription == strDescription; });
        if (it != m_table.end())
            m_table.erase(it);
    }
    bool Cycle()
    {
        LogOutcome out = m_engine.Cycle(m_table);
        if (out.bTableChanged)
            m_table = std::move(out.rows);
        m_nRunAgainAtNs = out.nRunAgainAtNs;
        m_bAllSaved = out.bSaved;
        // Deletions are applied only after a saved cycle with a yes-answering user; otherwise the
        // table keeps those rows and the saved flag is returned.
        if (out.deletionsToAsk.empty() || !out.bSaved || !m_bAnswerYes)
            return out.bSaved;
        // The user agrees that the deletions there go: a change of the user's own, saved like any.
        for (const EntryRow& row : out.deletionsToAsk)
        {
            Erase(row.strDescription);
            m_agreed.push_back(row.strDescription);
        }
        // Saving the agreed deletions is a further cycle, which may ask again and recurse in the
        // same way.
        return Cycle();
    }

    CLogEngine m_engine;
    bool m_bAnswerYes;
    std::vector<EntryRow> m_table;
    std::vector<std::string> m_agreed;
    long long m_nRunAgainAtNs = 0;
    bool m_bAllSaved = true;
};
}  // namespace

SimEngineFactory LogEngineFactory()
{
    return [](ILogDisk& disk, bool bAnswerYes) { return std::make_unique<CSimLogEngine>(disk, bAnswerYes); };
}

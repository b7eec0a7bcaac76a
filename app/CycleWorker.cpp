// The save cycle on a thread of its own, and the one call of the engine's cycle both threads share.
#include "app/CycleWorker.h"

#include <cerrno>
#include <new>
#include <utility>

LogOutcome RunCycle(CLogEngine& engine, size_t nRows, const CLogEngine::RowAt& rowAt)
{
    try
    {
        return engine.Cycle(nRows, rowAt);
    }
    catch (const std::bad_alloc&)
    {
        LogOutcome out;
        out.bSaved = false;
        out.eFailure = EDiskResult::Failed;
        out.nErrno = ENOMEM;
        return out;
    }
}

CCycleWorker::~CCycleWorker()
{
    if (m_thread.joinable())
        m_thread.join();
}

void CCycleWorker::Start(CLogEngine& engine, std::shared_ptr<const std::vector<EntryRow>> pRows,
                         std::function<void()> ended)
{
    m_pRows = std::move(pRows);
    m_thread = std::thread([this, &engine, ended = std::move(ended)] {
        const std::vector<EntryRow>& rows = *m_pRows;
        m_outcome = RunCycle(engine, rows.size(), [&rows](size_t i) -> const EntryRow& { return rows[i]; });
        ended();
    });
}

LogOutcome CCycleWorker::Take()
{
    m_thread.join();
    LogOutcome out = std::move(m_outcome);
    m_outcome = LogOutcome();
    return out;
}

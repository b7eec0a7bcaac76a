// The save cycle on a thread of its own: the log engine works on a copy of the table there, so the
// window keeps drawing and answering the desktop however long a cycle takes with a large log and a
// busy writer. One cycle at a time; its outcome is taken back on the window's thread.
#pragma once

#include "entries/EntryRow.h"
#include "storage/LogEngine.h"

#include <functional>
#include <memory>
#include <thread>
#include <vector>

class CCycleWorker
{
public:
    CCycleWorker() = default;
    ~CCycleWorker();
    CCycleWorker(const CCycleWorker&) = delete;
    CCycleWorker& operator=(const CCycleWorker&) = delete;

    // Runs engine.Cycle(*pRows); ended() is called on the worker's thread once the outcome is ready.
    // Nobody else touches the engine until the outcome is taken.
    void Start(CLogEngine& engine, std::shared_ptr<const std::vector<EntryRow>> pRows, std::function<void()> ended);
    // A cycle was started and its outcome is not taken yet.
    bool IsBusy() const { return m_thread.joinable(); }
    // The table the running cycle was given.
    const std::vector<EntryRow>& GetGivenRows() const { return *m_pRows; }
    // Waits for the cycle's end, and hands its outcome over.
    LogOutcome Take();

private:
    std::thread m_thread;
    std::shared_ptr<const std::vector<EntryRow>> m_pRows;
    LogOutcome m_outcome;
};

// One cycle where it is called; a failed allocation ends in an outcome that says so.
LogOutcome RunCycle(CLogEngine& engine, size_t nRows, const CLogEngine::RowAt& rowAt);

// A task that runs on a thread of its own but never at the same time as the scheduler: control goes
// back and forth at Yield and Resume, so the run stays as deterministic as a single thread.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

class CSimFiber
{
public:
    CSimFiber();
    ~CSimFiber();
    CSimFiber(const CSimFiber&) = delete;
    CSimFiber& operator=(const CSimFiber&) = delete;

    // Scheduler side: gives the fiber a task and runs it up to its first Yield (or its end).
    void Start(std::function<void()> task);
    // Runs the task on, up to its next Yield or its end.
    void Resume();
    bool IsBusy() const { return m_bBusy; }

    // Fiber side: hands control back and waits for the next Resume. Throws Quit when the fiber is
    // destroyed with its task unfinished.
    void Yield();
    struct Quit
    {
    };

private:
    void Loop();
    void RunUntilYield();

    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::function<void()> m_task;
    bool m_bFiberTurn = false;
    bool m_bBusy = false;
    bool m_bQuit = false;
    std::thread m_thread;
};

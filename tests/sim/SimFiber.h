// A task with a stack of its own that runs only when the scheduler hands it control: control goes back
// and forth at Yield and Resume on one thread, so a run is as deterministic as plain code, and a switch
// costs no trip through the kernel's scheduler.
#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <ucontext.h>

class CSimFiber
{
public:
    CSimFiber();
    ~CSimFiber();
    CSimFiber(const CSimFiber&) = delete;
    CSimFiber& operator=(const CSimFiber&) = delete;

    // Scheduler side: gives the fiber a task and runs it up to its first Yield (or its end).
    void Start(std::function<void()> task);
    // Runs the task on, up to its next Yield or its end. An exception the task let out comes out here.
    void Resume();
    bool IsBusy() const { return m_bBusy; }

    // Fiber side: hands control back and waits for the next Resume. Throws Quit when the fiber is
    // destroyed with its task unfinished.
    void Yield();
    struct Quit
    {
    };

private:
    static void Entry(unsigned nLow, unsigned nHigh);
    void Loop();
    void SwitchIn();
    void SwitchOut();

    std::unique_ptr<char[]> m_pStack;  // not cleared: only the pages the task touches are ever made
    ucontext_t m_scheduler;
    ucontext_t m_fiber;
    std::function<void()> m_task;
    std::exception_ptr m_error;
    bool m_bBusy = false;
    bool m_bQuit = false;
    // The scheduler's stack, for the address sanitizer's view of the switches.
    const void* m_pSchedulerStack = nullptr;
    size_t m_nSchedulerStackSize = 0;
};

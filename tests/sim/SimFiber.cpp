// The hand-over between the scheduler and a fiber: exactly one of them runs at any time.
#include "SimFiber.h"

CSimFiber::CSimFiber() : m_thread([this] { Loop(); }) {}

CSimFiber::~CSimFiber()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bQuit = true;
        m_bFiberTurn = true;
    }
    m_cv.notify_all();
    m_thread.join();
}

void CSimFiber::Start(std::function<void()> task)
{
    m_task = std::move(task);
    m_bBusy = true;
    RunUntilYield();
}

void CSimFiber::Resume()
{
    if (m_bBusy)
        RunUntilYield();
}

void CSimFiber::RunUntilYield()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_bFiberTurn = true;
    m_cv.notify_all();
    m_cv.wait(lock, [this] { return !m_bFiberTurn; });
}

void CSimFiber::Yield()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_bFiberTurn = false;
    m_cv.notify_all();
    m_cv.wait(lock, [this] { return m_bFiberTurn; });
    if (m_bQuit)
        throw Quit();
}

void CSimFiber::Loop()
{
    for (;;)
    {
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_cv.wait(lock, [this] { return m_bFiberTurn; });
            if (m_bQuit)
                return;
        }
        try
        {
            m_task();
        }
        catch (const Quit&)
        {
            return;
        }
        m_task = nullptr;
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bBusy = false;
        m_bFiberTurn = false;
        m_cv.notify_all();
    }
}

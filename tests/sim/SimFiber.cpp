// The switches between the scheduler and a fiber (swapcontext), told to the address sanitizer where it
// watches, so that it follows the stacks.
#include "SimFiber.h"

#include <cstdint>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/common_interface_defs.h>
#define SIM_FIBER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/common_interface_defs.h>
#define SIM_FIBER_ASAN 1
#endif
#endif

namespace
{
// The engine's steps with the sanitizers' larger frames fit with room to spare.
const size_t STACK_BYTES = 4 * 1024 * 1024;
}  // namespace

CSimFiber::CSimFiber() : m_pStack(new char[STACK_BYTES])
{
    getcontext(&m_fiber);
    m_fiber.uc_stack.ss_sp = m_pStack.get();
    m_fiber.uc_stack.ss_size = STACK_BYTES;
    m_fiber.uc_link = nullptr;
    const uintptr_t nThis = reinterpret_cast<uintptr_t>(this);
    makecontext(&m_fiber, reinterpret_cast<void (*)()>(&CSimFiber::Entry), 2, static_cast<unsigned>(nThis),
                static_cast<unsigned>(static_cast<uint64_t>(nThis) >> 32));
}

CSimFiber::~CSimFiber()
{
    // A task still under way unwinds on its own stack, its destructors run, and it hands back.
    if (m_bBusy)
    {
        m_bQuit = true;
        SwitchIn();
    }
}

void CSimFiber::Entry(unsigned nLow, unsigned nHigh)
{
    const uintptr_t nThis = static_cast<uintptr_t>(nLow) | (static_cast<uintptr_t>(nHigh) << 32);
    reinterpret_cast<CSimFiber*>(nThis)->Loop();
}

void CSimFiber::Loop()
{
#ifdef SIM_FIBER_ASAN
    __sanitizer_finish_switch_fiber(nullptr, &m_pSchedulerStack, &m_nSchedulerStackSize);
#endif
    for (;;)
    {
        try
        {
            m_task();
        }
        catch (const Quit&)
        {
        }
        catch (...)
        {
            m_error = std::current_exception();
        }
        m_task = nullptr;
        m_bBusy = false;
        SwitchOut();
    }
}

void CSimFiber::SwitchIn()
{
#ifdef SIM_FIBER_ASAN
    void* pFakeStack = nullptr;
    __sanitizer_start_switch_fiber(&pFakeStack, m_pStack.get(), STACK_BYTES);
    swapcontext(&m_scheduler, &m_fiber);
    __sanitizer_finish_switch_fiber(pFakeStack, nullptr, nullptr);
#else
    swapcontext(&m_scheduler, &m_fiber);
#endif
    if (m_error)
    {
        std::exception_ptr error = m_error;
        m_error = nullptr;
        std::rethrow_exception(error);
    }
}

void CSimFiber::SwitchOut()
{
#ifdef SIM_FIBER_ASAN
    void* pFakeStack = nullptr;
    __sanitizer_start_switch_fiber(&pFakeStack, m_pSchedulerStack, m_nSchedulerStackSize);
    swapcontext(&m_fiber, &m_scheduler);
    __sanitizer_finish_switch_fiber(pFakeStack, &m_pSchedulerStack, &m_nSchedulerStackSize);
#else
    swapcontext(&m_fiber, &m_scheduler);
#endif
}

void CSimFiber::Start(std::function<void()> task)
{
    m_task = std::move(task);
    m_bBusy = true;
    SwitchIn();
}

void CSimFiber::Resume()
{
    if (m_bBusy)
        SwitchIn();
}

void CSimFiber::Yield()
{
    SwitchOut();
    if (m_bQuit)
        throw Quit();
}

// Ctrl+C and a session's end held back while a file is being replaced.
#pragma once

#include <csignal>

// While it lives, SIGINT, SIGTERM, SIGHUP and SIGQUIT wait; one that came meanwhile ends the command
// when it goes, with the file as it was or as it will be, never between.
class CSignalsHeld
{
public:
    CSignalsHeld()
    {
        sigset_t held;
        sigemptyset(&held);
        for (int nSignal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT})
            sigaddset(&held, nSignal);
        sigprocmask(SIG_BLOCK, &held, &m_former);
    }
    ~CSignalsHeld() { sigprocmask(SIG_SETMASK, &m_former, nullptr); }
    CSignalsHeld(const CSignalsHeld&) = delete;
    CSignalsHeld& operator=(const CSignalsHeld&) = delete;

private:
    sigset_t m_former;
};

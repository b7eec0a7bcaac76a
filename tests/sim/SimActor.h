// Another program that writes the log beside the engine, as the scheduler steps it.
#pragma once

#include <string>

class CSimWorld;

// Another program writing the log: each step is one of its system calls, or a few done at once
// where the program itself makes them one (a check and a rename).
class ISimActor
{
public:
    virtual ~ISimActor() = default;
    virtual std::string Name() const = 0;
    // One step; what it did, for the trace (empty when it had nothing to do).
    virtual std::string Step(CSimWorld& world) = 0;
    // Nothing half written, nothing held.
    virtual bool IsIdle() const = 0;
    // After Stop no new write begins; one under way finishes.
    void Stop() { m_bStopped = true; }

protected:
    bool m_bStopped = false;
};

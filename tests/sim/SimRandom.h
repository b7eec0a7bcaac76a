// The simulation's one source of choices: a seed gives the same sequence on every machine and library
// (std's distributions may differ between libraries, so none is used).
#pragma once

#include <cstdint>

class CSimRandom
{
public:
    explicit CSimRandom(uint64_t nSeed) : m_nState(nSeed) {}

    uint64_t Next()
    {
        // splitmix64
        uint64_t z = (m_nState += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }
    // 0 .. nCount - 1; the bias of a modulo is far below anything a test could see.
    uint64_t Below(uint64_t nCount) { return nCount == 0 ? 0 : Next() % nCount; }
    bool OneIn(uint64_t nCount) { return Below(nCount) == 0; }
    bool Percent(unsigned nPercent) { return Below(100) < nPercent; }

private:
    uint64_t m_nState;
};

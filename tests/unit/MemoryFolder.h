// The simulation's folder in memory for the engine's own tests: a clock that moves only when a test
// says so, and a hook that lets another writer act right before any of the engine's calls.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "tests/sim/MemoryDisk.h"

class CMemoryFolder : public ISimHook
{
public:
    SimClock clock{1700000000LL * 1000000000LL};
    CMemoryDisk disk{clock, 1};
    CMemoryDoor door{disk, *this, 100};
    int nReads = 0;
    // Called with the call's name ("Exchange", "Link", ...) before the engine's call runs.
    std::function<void(const std::string&)> before;

    void Wait(long long nNs = 1000000000LL) { clock.nWorldNs += nNs; }
    // Another writer: a new file at the name (as a careful save renames one in), or bytes added to the
    // file that stands there.
    void Put(const std::string& strName, const std::string& strBytes)
    {
        if (disk.InodeOf(strName) == 0)
        {
            disk.WriteNew(strName, strBytes, true);
            return;
        }
        disk.WriteNew(".put", strBytes, true);
        disk.Rename(".put", strName, true, true);
    }
    void Append(const std::string& strName, const std::string& strBytes) { disk.Append(strName, strBytes); }
    void RenameOver(const std::string& strFrom, const std::string& strTo) { disk.Rename(strFrom, strTo, true, true); }
    bool Has(const std::string& strName) const { return disk.InodeOf(strName) != 0; }
    std::string Bytes(const std::string& strName) const
    {
        const DiskRead read = disk.ReadNow(strName, 1LL << 40);
        return read.eResult == EDiskResult::Ok ? read.strBytes : "<missing>";
    }
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const auto& file : disk.Files())
            names.push_back(file.first);
        return names;
    }

    void OnDiskCall(const char* pszOp, const std::string&) override
    {
        const std::string strOp = pszOp;
        if (strOp == "Read")
            ++nReads;
        // A hook that writes through the disk does not run itself again.
        if (!before || m_bInHook)
            return;
        m_bInHook = true;
        auto hook = before;
        hook(strOp);
        m_bInHook = false;
    }
    uint64_t Choose(uint64_t) override { return 0; }
    bool IsProcessAlive(long nPid) override { return nPid == 100; }

private:
    bool m_bInHook = false;
};

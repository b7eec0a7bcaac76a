// A sync tool between two machines' folders, as Syncthing behaves: a file changed on one side only is
// copied to the other (a new file renamed over the old, the source's modification time kept); a file
// changed on both sides keeps the newer one, and the older one is renamed to a conflict copy
// "kvl.sync-conflict-YYYYMMDD-HHMMSS-DEVICE.dat" beside it, which then syncs like any file.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "SimWorld.h"

class CSyncTool : public ISimActor
{
public:
    CSyncTool(size_t nMachineA, size_t nMachineB) : m_nMachines{nMachineA, nMachineB} {}

    std::string Name() const override { return "sync"; }
    // One pass over the files: each one that differs is brought across, or made a conflict.
    std::string Step(CSimWorld& world) override;
    bool IsIdle() const override { return true; }

    void SetOnline(bool bOnline) { m_bOnline = bOnline; }
    bool IsOnline() const { return m_bOnline; }
    // Whether the two folders hold the same synced files.
    bool IsInStep(CSimWorld& world) const;

private:
    static bool IsSynced(const std::string& strName);
    std::string SyncOne(CSimWorld& world, const std::string& strName);
    // The entries a file that a power cut took back drops from what this tool last synced: deleted by
    // the cut. Says which, for the trace.
    std::string TakeRollback(CSimWorld& world, size_t nFrom, const std::string& strName,
                             const std::optional<std::string>& base, const std::optional<std::string>& source);
    // False when the copy could not be written (a full disk): the sync tries again later.
    bool CopyAcross(CSimWorld& world, size_t nFrom, size_t nTo, const std::string& strName);

    size_t m_nMachines[2];
    std::map<std::string, std::optional<std::string>> m_base;  // what both sides held at the last sync
    bool m_bOnline = true;
};

// The name the sync tool gives the losing side's file, from that machine's clock.
std::string SyncConflictName(long long nNowNs, const char* pszDevice);

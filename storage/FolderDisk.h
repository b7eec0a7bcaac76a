// The real folder behind the log engine's door: every call works through the log's folder held open
// (openat, renameat2, fstat of the open file), never follows a link at a name, and opens nothing but
// regular files.
#pragma once

#include <string>

#include "storage/FilePath.h"
#include "storage/LogDisk.h"

class CFolderDisk : public ILogDisk
{
public:
    // The log's name as the user gives it: a link to it is followed once, here, where the link rules
    // allow (MayFollowLink); from then on the folder that holds the file is the disk's folder.
    explicit CFolderDisk(const std::string& strDataFile);
    ~CFolderDisk() override;
    CFolderDisk(const CFolderDisk&) = delete;
    CFolderDisk& operator=(const CFolderDisk&) = delete;

    // False, with GetRefusal() telling why, when the name could not be resolved.
    bool IsOpen() const { return m_where.GetFolder() >= 0; }
    ENameRefusal GetRefusal() const { return m_where.GetRefusal(); }
    // The log's name in the folder, and the folder's path (for the file monitor and messages).
    const std::string& GetDataName() const { return m_where.GetBaseName(); }
    std::string GetFolderPath() const { return m_where.GetFolderPath(); }

    DiskRead Read(const std::string& strName, long long nMaxBytes) override;
    EDiskResult Stat(const std::string& strName, DiskFileId& id) override;
    bool IsHeldForWriting(const std::string& strName) override;
    void Follow(const std::string& strName, const DiskFileId& id) override;
    EFollowedFile FollowedFile() override;
    EDiskResult WriteNew(const std::string& strName, const std::string& strBytes,
                         const std::string& strModeLike = std::string()) override;
    EDiskResult WriteInPlace(const std::string& strName, const std::string& strBytes) override;
    EDiskResult Exchange(const std::string& strA, const std::string& strB) override;
    EDiskResult Rename(const std::string& strFrom, const std::string& strTo) override;
    EDiskResult Link(const std::string& strFrom, const std::string& strTo) override;
    EDiskResult Remove(const std::string& strName) override;
    EDiskResult SyncFolder() override;
    std::vector<std::string> List(const std::string& strSubfolder) override;
    EDiskResult MakeFolder(const std::string& strName) override;
    long long NowNs() override;
    long ProcessId() override;
    bool IsProcessAlive(long nPid) override;

private:
    // The folder a name lives in (the log's, or one subfolder opened without following a link) and
    // the name's last part; the folder descriptor is closed when it is not the log's own.
    class CPlace;

    CResolvedName m_where;
    int m_nFollowed = -1;
};

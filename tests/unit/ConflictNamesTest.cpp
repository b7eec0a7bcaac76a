// The names that sync tools give a conflict copy of the log, and the names that only look alike.
#include <gtest/gtest.h>

#include <vector>

#include "storage/ConflictNames.h"

TEST(ConflictCopyNameTest, EachToolsNamesAndTheLookAlikes)
{
    struct SCase
    {
        const char* pszData;
        const char* pszName;
        bool bCopy;
    };
    const std::vector<SCase> cases = {
        // Syncthing: the device id is the short one, of any length, or missing in old versions.
        {"kvl.dat", "kvl.sync-conflict-20261213-101010-ABCDEFG.dat", true},
        {"kvl.dat", "kvl.sync-conflict-20261213-101010-ABCDEFGHIJ.dat", true},
        {"kvl.dat", "kvl.sync-conflict-20261213-101010.dat", true},
        {"kvl", "kvl.sync-conflict-20261213-101010-ABCDEFG", true},
        {"kvl.dat", "kvl.sync-conflict-2026121-101010-ABCDEFG.dat", false},
        {"kvl.dat", "kvl.sync-conflict-20261213-101010-ABCDEFG.dat.tmp", false},
        {"kvl.dat", "kvl.dat.sync-conflict-20261213-101010-ABCDEFG", false},
        {"kvl.dat", "~syncthing~kvl.dat.tmp", false},
        {"kvl.dat", ".syncthing.kvl.dat.tmp", false},
        // Nextcloud and ownCloud: with or without the time, with the user's name, the older form.
        {"kvl.dat", "kvl (conflicted copy 2026-12-13 101010).dat", true},
        {"kvl.dat", "kvl (conflicted copy 2026-12-13).dat", true},
        {"kvl.dat", "kvl (conflicted copy anna 2026-12-13 101010).dat", true},
        {"kvl.dat", "kvl (Conflicted Copy 2026-12-13 10-10-10).dat", true},
        {"kvl.dat", "kvl_conflict-20261213-101010.dat", true},
        {"kvl.dat", "kvl (conflicted copy).dat", false},
        {"kvl.dat", "kvl (conflicted copy 2026-12-13 101010).txt", false},
        {"kvl.dat", "kvl (conflicted copy 2026-12-13 101010) notes.dat", false},
        {"kvl.dat", "kvl_conflict-20261213.dat", false},
        // Dropbox: any name, the date, a number inside or after, a typographic apostrophe.
        {"kvl.dat", "kvl (Anna's conflicted copy 2026-12-13).dat", true},
        {"kvl.dat", "kvl (Anna's conflicted copy 2026-12-13) (1).dat", true},
        {"kvl.dat", "kvl (Anna's conflicted copy 2026-12-13 (2)).dat", true},
        {"kvl.dat", "kvl (Anna\xE2\x80\x99s conflicted copy 2026-12-13).dat", true},
        {"kvl.dat", "kvl (James' conflicted copy 2026-12-13).dat", true},
        {"kvl.dat", "kvl (Anna-Laptop's conflicted copy).dat", true},
        {"kvl.dat", "kvl (Case Conflict).dat", false},
        {"kvl.dat", "kvl (Anna's conflicted copy 2026-12-13).dat.bak", false},
        {"kvl.dat", "kvl (Anna conflicted copy 2026-12-13).dat", false},
        // The data file's own name, exactly; and the tool's own files.
        {"kvl.dat", "kvl.dat", false},
        {"kvl.dat", "kvl.dat.bak", false},
        {"kvl.dat", "kvl.dat.unread-20261213-101010", false},
        {"kvl.dat", ".kvl.dat.lock", false},
        {"kvl.dat", "Kvl.sync-conflict-20261213-101010-ABCDEFG.dat", false},
        {"kvl.dat", "kvlx.sync-conflict-20261213-101010-ABCDEFG.dat", false},
        {"kvl.dat", "other (conflicted copy 2026-12-13 101010).dat", false},
        {"kvl.dat", "kvl (1).dat", false},
        {"kvl.dat", "kvl (copy).dat", false},
        {"kvl.dat", "kvl copy.dat", false},
        {"log.v2.dat", "log.v2.sync-conflict-20261213-101010-ABCDEFG.dat", true},
        {"log.v2.dat", "log.sync-conflict-20261213-101010-ABCDEFG.v2.dat", false},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(std::string(c.pszData) + " / " + c.pszName);
        EXPECT_EQ(CConflictNamePattern(c.pszData).Matches(c.pszName), c.bCopy);
    }
}

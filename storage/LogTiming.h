// Every timing rule and limit of the log engine, in one place. The engine never waits: where a rule
// says "wait", it hands its caller the time at which to run it again.
#pragma once

#include <cstddef>

// A file changed more recently than this may still be in the middle of being written.
constexpr long long LOG_SETTLE_NS = 300000000LL;
// A stamp taken this soon after the change it shows may miss a second change in the same tick of the
// kernel's coarse clock; where stamps are coarse (FAT, network shares) the tick is two seconds.
constexpr long long LOG_STAMP_TICK_NS = 20000000LL;
constexpr long long LOG_COARSE_STAMP_TICK_NS = 2000000000LL;
// How soon the window looks at the folder after the file monitor tells of a change: a burst of
// changes (a sync tool's temporary file and rename) is taken as one.
constexpr long long LOG_FOLLOW_DELAY_NS = 200000000LL;
// Commits one cycle makes while other writers keep coming between; past that it hands back and
// asks to be run again at once, so that the window stays responsive.
constexpr int LOG_MAX_COMMITS_PER_CYCLE = 5;
// A data file or a copy larger than this is refused, never read: 100,000 entries are 9 MB.
constexpr long long LOG_MAX_FILE_BYTES = 64LL * 1024 * 1024;
// Copies of the file kept before a merge that others' deletions would shrink: the newest few stay.
constexpr size_t LOG_MERGE_COPIES_KEPT = 3;

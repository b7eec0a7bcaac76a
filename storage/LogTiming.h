// Every timing rule and limit of the log engine, in one place. The engine never waits: where a rule
// says "wait", it hands its caller the time at which to run it again.
#pragma once

#include <cstddef>

// A file changed more recently than this may still be in the middle of being written.
constexpr long long kLogSettleNs = 300000000LL;
// A stamp taken this soon after the change it shows may miss a second change in the same tick of the
// kernel's coarse clock; where stamps are coarse (FAT, network shares) the tick is two seconds.
constexpr long long kLogStampTickNs = 20000000LL;
constexpr long long kLogCoarseStampTickNs = 2000000000LL;
constexpr long long StampTick(bool bCoarse)
{
    return bCoarse ? kLogCoarseStampTickNs : kLogStampTickNs;
}
// How soon the window looks at the folder after the file monitor tells of a change: a burst of
// changes (a sync tool's temporary file and rename) is taken as one.
constexpr long long kLogFollowDelayNs = 200000000LL;
// The longest the window's timer is set for a run the engine asked for: a later run is asked for
// again then.
constexpr long long kLogLongestTimerNs = 60000000000LL;
// Commits one cycle makes while other writers keep coming between; past that it hands back and
// asks to be run again at once, so that the window stays responsive.
constexpr int kLogMaxCommitsPerCycle = 5;
// Names tried for a file of the engine's own (a temporary file, a kept copy, a copy moved aside)
// while others hold the ones before.
constexpr int kLogNameTries = 100;
// A data file or a copy larger than this is refused, never read: 100,000 entries are 9 MB.
constexpr long long kLogMaxFileBytes = 64LL * 1024 * 1024;
// Copies of the file kept before a merge that others' deletions would shrink: the newest few stay.
constexpr size_t kLogMergeCopiesKept = 3;
// The engine's own recent saves, known again when a sync tool turns one into a conflict copy.
constexpr size_t kLogOwnSavesKept = 16;
// Texts whose entries the engine keeps parsed: the file as known and the one just read.
constexpr size_t kLogParsedKept = 2;

// A command has nobody to run it again later, so it waits where the window would be called back.
// How long an add runs the cycle again where the engine asks (another program still writing the
// file, a copy still settling) before it ends with its own entry saved.
constexpr long long kCommandSettleLimitNs = 3000000000LL;
// How long a command waits for its turn behind another command's save (longer than any save
// takes; past that it goes on as another writer would), and how often it looks.
constexpr long long kCommandTurnWaitNs = 10000000000LL;
constexpr long long kCommandTurnPollNs = 5000000LL;

// What the simulation asks of a log engine: a user's steps, each answering whether everything the
// user did so far is saved (on disk, durable). The adapter over the real engine and the test's toy
// engines stand behind it.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "entries/EntryRow.h"
#include "storage/LogDisk.h"

class ISimEngine
{
public:
    virtual ~ISimEngine() = default;

    // The window opens.
    virtual bool Load() = 0;
    virtual bool Add(const EntryRow& row) = 0;
    virtual bool Delete(const std::string& strDescription) = 0;
    virtual bool Update(const std::string& strDescription, const EntryRow& row) = 0;
    // The engine's own timer: a cycle it runs without the user (a record carried over, a file that
    // changed, a save that waited).
    virtual bool Tick() = 0;
    // The file monitor saw the folder change: a cycle if the engine finds the log changed.
    virtual bool FollowFile() { return Tick(); }
    // When the engine asked to be run again (NowNs of its door); 0: not at all.
    virtual long long RunAgainAtNs() const { return 0; }
    // The window closes normally.
    virtual bool Close() = 0;
    // What the list shows, top first.
    virtual std::vector<std::string> Descriptions() const = 0;
    // Deletions the user agreed to when the engine asked (the many-deletions question), since the last
    // call: those entries may go.
    virtual std::vector<std::string> TakeAgreedDeletions() { return {}; }
};

// Makes an engine on a door; bAnswerYes: how this user answers a question that could remove entries.
using SimEngineFactory = std::function<std::unique_ptr<ISimEngine>(ILogDisk& disk, bool bAnswerYes)>;

// Models of the other programs that write the log beside the engine. Each acknowledges its entry
// when its write has completed, and none of them loses another's entry on its own: what they do is
// what a careful program does, so any loss is the engine's.
#pragma once

#include <memory>
#include <string>

#include "SimWorld.h"

enum class ESimWriter
{
    Appender,         // appends a record, sometimes in two writes with the file held open between them
    CarefulRenamer,   // writes a new file and renames it over the log if the log is unchanged (Syncthing)
    ChunkedRewriter,  // truncates the log and writes it back with its record, in two writes
    Holder,           // holds the log open for writing for a while, then appends its record
    Truncater,        // truncates the log and writes it back without one entry, which it deletes
    CopyWriter,       // writes a sync tool's conflict copy (the log and its record) in two writes, held open
    HugeCopy,         // leaves a sparse conflict copy far larger than memory, once
};

std::unique_ptr<ISimActor> MakeSimWriter(ESimWriter eKind, size_t nMachine, const std::string& strName);
const char* SimWriterName(ESimWriter eKind);

// The log's bytes with one more record at the end, as an appending program writes it.
std::string WithRecordAppended(const std::string& strBytes, const EntryRow& row);

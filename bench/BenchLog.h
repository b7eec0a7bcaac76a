// The generated logs of the benchmarks.
#pragma once

#include "entries/EntryRow.h"

#include <string>
#include <vector>

// What the descriptions look like: "words" (everyday words of varied lengths, some long, a few with
// non-ASCII text), "numbered" (one sentence with a number in it), "equal" (all of one length), "long"
// (1,000 characters each) and "scripts" (non-Latin scripts, wide glyphs, combining marks and emoji).
bool IsLogShape(const std::string& strShape);

// nRows entries of the shape; element 0 is the top row.
std::vector<EntryRow> MakeLog(int nRows, const std::string& strShape = "words");

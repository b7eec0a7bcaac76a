// The period a command is given: a month "2024-03", a range of days "2024-02-29..2024-03-15", or one
// day "2024-03-05".
#pragma once

#include "report/ReportPeriod.h"

#include <optional>
#include <string>

// Nothing when the text is none of those or names a day the calendar lacks. A range may be given
// either way round, as the window's two picked days may.
std::optional<ReportPeriod> ParsePeriodArgument(const std::string& strText);

// A day given as the date of an entry, written as the window writes it: "2024-03-05" for "2024-3-5".
std::optional<std::string> NormalizedDay(const std::string& strText);

// Minutes as decimal hours, as payroll enters them: "1.50" for 90 minutes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Two decimals, rounded half away from zero, with the given decimal separator ("." or "," as the
// user's language writes it); a leading minus below zero, never "-0.00".
std::string FormatDecimalHours(int32_t nMinutes, std::string_view strDecimalPoint);

// The hours of a row (or a month) that moves the balance from nBefore to nAfter minutes: the change
// of the rounded balance, not the row's own minutes rounded. So the rows of a sheet add up to every
// balance it shows and to its total, to the hundredth; a row whose minutes are a multiple of 3 (an
// exact hundredth of an hour) shows exactly its own hours.
std::string FormatDecimalHoursStep(int32_t nBefore, int32_t nAfter, std::string_view strDecimalPoint);

// Text helpers of the report: placeholder replacement and HTML escaping.
#pragma once

#include <string>
#include <string_view>

// Both write into a buffer of the caller's, so a long report reuses its memory instead of allocating
// a fresh text for every step.

// strResult becomes strText with every occurrence of strPlaceholder replaced by strValue, scanning
// left to right in one pass and going on after each inserted value: a value is never rescanned, and
// of two overlapping occurrences only the left one counts. An empty placeholder leaves the text as
// it is.
void ReplacePlaceholderInto(std::string& strResult, std::string_view strText,
                            std::string_view strPlaceholder, std::string_view strValue);
// strResult becomes strText with & < > " ' escaped, so that an entry's text shows as typed and
// cannot add markup to the page.
void EscapeHtmlInto(std::string& strResult, std::string_view strText);

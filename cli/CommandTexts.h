// The commands' texts in the user's language, from the tool's message catalogs.
#pragma once

#include <cstdio>
#include <string>
#include <type_traits>

// Starts the toolkit's base library (no window, no display) and loads the catalogs for the language
// the environment asks for; before any Tr.
void SetUpCommandTranslations(int argc, char** argv);

std::string Tr(const char* pszText);
std::string TrPlural(const char* pszOne, const char* pszMany, unsigned long nCount);

namespace CommandTextsDetail
{
inline const char* Arg(const std::string& str) { return str.c_str(); }
template <typename T>
T Arg(T value)
{
    static_assert(std::is_arithmetic_v<T> || std::is_convertible_v<T, const char*>, "a number or a C string");
    return value;
}
}  // namespace CommandTextsDetail

// printf's form, with std::string arguments taken as they are; translations may number them ("%1$s").
template <typename... Args>
std::string Format(const std::string& strFormat, const Args&... args)
{
    const int nLength = std::snprintf(nullptr, 0, strFormat.c_str(), CommandTextsDetail::Arg(args)...);
    if (nLength <= 0)
        return nLength == 0 ? std::string() : strFormat;
    std::string strOut(static_cast<size_t>(nLength) + 1, '\0');
    std::snprintf(&strOut[0], strOut.size(), strFormat.c_str(), CommandTextsDetail::Arg(args)...);
    strOut.pop_back();
    return strOut;
}

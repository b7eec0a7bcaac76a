// The conflict copies' names, by pattern.
#include "storage/ConflictNames.h"

CConflictNamePattern::CConflictNamePattern(const std::string& strDataName)
{
    const size_t nDot = strDataName.rfind('.');
    const bool bExtension = nDot != std::string::npos && nDot > 0;
    m_strStem = bExtension ? strDataName.substr(0, nDot) : strDataName;
    m_strExtension = bExtension ? strDataName.substr(nDot) : std::string();
    const std::string strDate = "[0-9]{4}-[0-9]{2}-[0-9]{2}";
    const std::string strTime = "[0-9]{2}[-:.]?[0-9]{2}(?:[-:.]?[0-9]{2})?";
    const std::string strNumber = "(?: \\([0-9]+\\))?";
    const std::string strSyncthing = "\\.sync-conflict-[0-9]{8}-[0-9]{6}(?:-[a-z0-9]+)?";
    const std::string strNextcloud =
        " \\(conflicted copy (?:[^()/]+ )?" + strDate + "(?: " + strTime + ")?\\)" + strNumber;
    const std::string strOwnCloud = "_conflict-[0-9]{8}-[0-9]{6}";
    const std::string strDropbox =
        " \\([^()/]+(?:'s?|\xE2\x80\x99s?) conflicted copy(?: " + strDate + ")?" + strNumber + "\\)" + strNumber;
    m_pattern = std::regex(strSyncthing + "|" + strNextcloud + "|" + strOwnCloud + "|" + strDropbox,
                           std::regex::ECMAScript | std::regex::icase | std::regex::optimize);
}

bool CConflictNamePattern::Matches(const std::string& strName) const
{
    // The stem and the extension byte for byte; only the tools' part in between by pattern.
    if (m_strStem.empty() || strName.size() <= m_strStem.size() + m_strExtension.size() ||
        strName.compare(0, m_strStem.size(), m_strStem) != 0 ||
        strName.compare(strName.size() - m_strExtension.size(), m_strExtension.size(), m_strExtension) != 0)
        return false;
    const auto itBegin = strName.begin() + static_cast<std::ptrdiff_t>(m_strStem.size());
    const auto itEnd = strName.end() - static_cast<std::ptrdiff_t>(m_strExtension.size());
    return std::regex_match(itBegin, itEnd, m_pattern);
}

std::string NumberedCopyName(const std::string& strName, int nTry)
{
    if (nTry == 1)
        return strName;
    const size_t nDot = strName.rfind('.');
    const size_t nAt = nDot == std::string::npos || nDot == 0 ? strName.size() : nDot;
    return strName.substr(0, nAt) + " (" + std::to_string(nTry) + ")" + strName.substr(nAt);
}

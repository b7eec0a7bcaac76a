// Finding and copying the shipped report templates.
#include "report/ShippedTemplates.h"

#include "storage/SafeFile.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{
std::string Parent(const std::string& strPath)
{
    const size_t nSlash = strPath.find_last_of('/');
    if (nSlash == std::string::npos)
        return ".";
    return nSlash == 0 ? "/" : strPath.substr(0, nSlash);
}

std::string RealPath(const std::string& strPath)
{
    char szReal[PATH_MAX];
    return realpath(strPath.c_str(), szReal) ? std::string(szReal) : std::string();
}

bool IsRegularFile(const std::string& strPath)
{
    struct stat st;
    return stat(strPath.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool IsInside(const std::string& strPath, const std::string& strFolder)
{
    return !strFolder.empty() && strPath.size() > strFolder.size() &&
           strPath.compare(0, strFolder.size(), strFolder) == 0 && strPath[strFolder.size()] == '/';
}

bool WriteAll(int nFd, const char* pData, size_t nSize)
{
    while (nSize > 0)
    {
        const ssize_t nWritten = write(nFd, pData, nSize);
        if (nWritten < 0 && errno == EINTR)
            continue;
        if (nWritten <= 0)
            return false;
        pData += nWritten;
        nSize -= static_cast<size_t>(nWritten);
    }
    return true;
}
}  // namespace

ShippedTemplatePlaces ProgramTemplatePlaces(const std::string& strExecutable, const std::string& strLanguage)
{
    ShippedTemplatePlaces places;
    places.strExecutable = strExecutable;
    places.strBuildDir = VANTRELL_BUILD_DIR;
    places.strSourceDir = VANTRELL_SOURCE_TEMPLATES_DIR;
    places.strLanguage = strLanguage;
    return places;
}

std::string FindShippedTemplate(const ShippedTemplatePlaces& places, const std::string& strName)
{
    const std::string strProgram = RealPath(places.strExecutable);
    if (strProgram.empty())
        return {};
    const std::string strPrefix = Parent(Parent(Parent(strProgram)));
    std::vector<std::string> folders = {strPrefix + "/share/vantrell/templates"};
    if (IsInside(strProgram, RealPath(places.strBuildDir)))
        folders.push_back(places.strSourceDir);
    // Only a plain language code names a subfolder.
    const bool bLanguage = !places.strLanguage.empty() &&
                           places.strLanguage.find_first_not_of("abcdefghijklmnopqrstuvwxyz") == std::string::npos;
    for (const std::string& strFolder : folders)
    {
        if (bLanguage && IsRegularFile(strFolder + "/" + places.strLanguage + "/" + strName))
            return strFolder + "/" + places.strLanguage + "/" + strName;
        if (IsRegularFile(strFolder + "/" + strName))
            return strFolder + "/" + strName;
    }
    return {};
}

std::string PageLanguage(const std::string& strPage)
{
    const size_t nHtml = strPage.find("<html");
    if (nHtml == std::string::npos)
        return {};
    const size_t nEnd = strPage.find('>', nHtml);
    const size_t nLang = strPage.find(" lang=\"", nHtml);
    if (nLang == std::string::npos || nLang > nEnd)
        return {};
    const size_t nStart = nLang + 7;
    const size_t nStop = strPage.find_first_of("-_\"", nStart);
    return nStop == std::string::npos || nStop > nEnd ? std::string() : strPage.substr(nStart, nStop - nStart);
}

bool IsMissingFile(const std::string& strName)
{
    struct stat st;
    return lstat(strName.c_str(), &st) != 0 && errno == ENOENT;
}

bool CopyToNewFile(const std::string& strSource, const std::string& strName)
{
    const int nIn = open(strSource.c_str(), O_RDONLY | O_CLOEXEC);
    if (nIn < 0)
        return false;
    struct stat st;
    if (fstat(nIn, &st) != 0 || !S_ISREG(st.st_mode))
    {
        close(nIn);
        return false;
    }
    // O_EXCL: never through a dangling link, never over a file someone made just now.
    const int nOut = open(strName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (nOut < 0)
    {
        close(nIn);
        return false;
    }
    bool bCopied = true;
    char buffer[16 * 1024];
    for (;;)
    {
        const ssize_t nRead = read(nIn, buffer, sizeof buffer);
        if (nRead < 0 && errno == EINTR)
            continue;
        if (nRead <= 0)
        {
            bCopied = nRead == 0;
            break;
        }
        if (!WriteAll(nOut, buffer, static_cast<size_t>(nRead)))
        {
            bCopied = false;
            break;
        }
    }
    close(nIn);
    if (close(nOut) != 0)
        bCopied = false;
    // A half copy would pass for the user's own template: it goes, and the caller falls back.
    if (!bCopied)
        unlink(strName.c_str());
    return bCopied;
}

std::string CurrentFolder()
{
    char szCwd[PATH_MAX];
    return getcwd(szCwd, sizeof szCwd) ? std::string(szCwd) : std::string(".");
}

bool CreateMissingTemplate(const ShippedTemplatePlaces& places, const std::string& strName)
{
    if (!IsMissingFile(strName))
        return false;
    ShippedTemplatePlaces here = places;
    std::string strPage;
    if (strName != "ReportOutside.htm" && ReadFileBytes("ReportOutside.htm", strPage) == EReadResult::Read)
        here.strLanguage = PageLanguage(strPage);
    const std::string strShipped = FindShippedTemplate(here, strName);
    return strShipped.empty() || !CopyToNewFile(strShipped, strName);
}

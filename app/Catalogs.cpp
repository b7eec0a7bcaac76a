// The message catalogs.
#include "app/Catalogs.h"

#include <wx/filename.h>
#include <wx/stdpaths.h>
#include <wx/translation.h>

namespace
{
const char kCatalog[] = "vantrell";

// The catalogs lie in share/locale of the install prefix, two levels above the program
// (lib/vantrell/vantrell), or in the build tree's share/locale, one level above it.
void AddCatalogFolders()
{
    const wxFileName exe(wxStandardPaths::Get().GetExecutablePath());
    for (const char* pszUp : {"../share/locale", "../../share/locale"})
    {
        wxFileName folder(exe.GetPath() + "/" + pszUp, "");
        folder.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_ABSOLUTE);
        if (folder.DirExists())
            wxFileTranslationsLoader::AddCatalogLookupPathPrefix(folder.GetPath());
    }
}
}  // namespace

void LoadMessageCatalogs()
{
    AddCatalogFolders();
    auto* pTranslations = new wxTranslations();
    wxTranslations::Set(pTranslations);
    pTranslations->AddStdCatalog();
    pTranslations->AddCatalog(kCatalog, wxLANGUAGE_ENGLISH_US);
}

std::string UserLanguage()
{
    wxTranslations* pTranslations = wxTranslations::Get();
    if (!pTranslations)
        return {};
    const wxString language = pTranslations->GetBestTranslation(kCatalog, wxLANGUAGE_ENGLISH_US);
    if (language.empty() || language.StartsWith("en"))
        return {};
    return language.BeforeFirst('_').BeforeFirst('@').utf8_string();
}

// The commands' texts through the toolkit's base library, which reads the same catalogs as the window.
#include "cli/CommandTexts.h"

#include "app/Catalogs.h"

#include <wx/app.h>
#include <wx/init.h>
#include <wx/translation.h>

#include <memory>

void SetUpCommandTranslations(int argc, char** argv)
{
    // A console application object of its own: the program's own application would start the
    // window toolkit, which needs a display.
    wxApp::SetInstance(new wxAppConsole());
    static std::unique_ptr<wxInitializer> s_pInitializer;
    s_pInitializer = std::make_unique<wxInitializer>(argc, argv);
    LoadMessageCatalogs();
}

std::string Tr(const char* pszText)
{
    return wxGetTranslation(wxString::FromUTF8(pszText)).utf8_string();
}

std::string TrPlural(const char* pszOne, const char* pszMany, unsigned long nCount)
{
    return wxGetTranslation(wxString::FromUTF8(pszOne), wxString::FromUTF8(pszMany), static_cast<unsigned>(nCount))
        .utf8_string();
}

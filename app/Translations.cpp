// The user's language: the locale, the message catalogs and the translated help file.
#include "app/Translations.h"

#include "app/Catalogs.h"

#include <wx/button.h>
#include <wx/filename.h>
#include <wx/sizer.h>
#include <wx/intl.h>
#include <wx/stattext.h>
#include <wx/stdpaths.h>
#include <wx/translation.h>
#include <wx/uilocale.h>

#include <algorithm>
#include <clocale>
#include <set>

#include <gtk/gtk.h>

namespace
{
const char kCatalog[] = "vantrell";

// Room on either side of a button's text beyond the toolkit's own padding, so that a translation
// too long for the button's slot does not run from edge to edge of the button made for it.
const int kButtonRoom = 3;

// A button whose text with the toolkit's padding overflows its slot in the layout gets the width the
// text needs, and some room besides; a button whose text fits keeps its slot.
void FitButtonsToTexts(wxWindow& window)
{
    const int nRoom = window.ConvertDialogToPixels(wxSize(kButtonRoom, 0)).GetWidth();
    std::set<wxSizer*> grownColumns;
    for (wxWindow* pChild : window.GetChildren())
    {
        auto* pButton = dynamic_cast<wxButton*>(pChild);
        GtkWidget* pWidget = pButton ? pButton->GetHandle() : nullptr;
        GtkWidget* pText = pWidget && GTK_IS_BIN(pWidget) ? gtk_bin_get_child(GTK_BIN(pWidget)) : nullptr;
        if (!pText)
            continue;
        // The text's own width and the button's padding and border: the button's size request,
        // which the layout's slot sets, would hide what the text needs.
        int nNatural = 0;
        gtk_widget_get_preferred_width(pText, nullptr, &nNatural);
        GtkStyleContext* pStyle = gtk_widget_get_style_context(pWidget);
        GtkBorder padding = {};
        GtkBorder border = {};
        gtk_style_context_get_padding(pStyle, gtk_style_context_get_state(pStyle), &padding);
        gtk_style_context_get_border(pStyle, gtk_style_context_get_state(pStyle), &border);
        nNatural += padding.left + padding.right + border.left + border.right;
        wxSize least = pButton->GetMinSize();
        if (least.x < 0)
            least = pButton->GetSize();
        if (nNatural <= least.x)
            continue;
        least.x = nNatural + 2 * nRoom;
        pButton->SetMinSize(least);
        if (wxSizer* pColumn = pButton->GetContainingSizer())
            grownColumns.insert(pColumn);
    }
    // A column of buttons stays one width: the widest of them.
    for (wxSizer* pColumn : grownColumns)
    {
        auto* pBox = dynamic_cast<wxBoxSizer*>(pColumn);
        if (!pBox || pBox->GetOrientation() != wxVERTICAL)
            continue;
        int nWidest = 0;
        for (wxSizerItem* pItem : pBox->GetChildren())
        {
            if (pItem->IsWindow() && dynamic_cast<wxButton*>(pItem->GetWindow()))
                nWidest = std::max(nWidest, pItem->GetWindow()->GetMinSize().x);
        }
        for (wxSizerItem* pItem : pBox->GetChildren())
        {
            if (pItem->IsWindow() && dynamic_cast<wxButton*>(pItem->GetWindow()))
                pItem->GetWindow()->SetMinSize(wxSize(nWidest, pItem->GetWindow()->GetMinSize().y));
        }
    }
}
}  // namespace

void SetUpTranslations()
{
    // A locale the system lacks leaves the C library in "C"; the catalogs still follow the
    // environment's language, only the calendar and GTK's own texts stay English then.
    wxUILocale::UseDefault();
    // Durations, counts and the data file are written the same under every locale; no text of the
    // tool shows a decimal number, so nothing is lost by keeping the C form.
    std::setlocale(LC_NUMERIC, "C");

    LoadMessageCatalogs();
}

void FitLabelsToTexts(wxWindow& window)
{
    FitButtonsToTexts(window);
    for (wxWindow* pChild : window.GetChildren())
    {
        auto* pLabel = dynamic_cast<wxStaticText*>(pChild);
        if (!pLabel || !pLabel->HasFlag(wxST_NO_AUTORESIZE) || pLabel->GetLabelText().Contains("\n"))
            continue;
        wxSize least = pLabel->GetMinSize();
        if (least.x < 0)
            least = pLabel->GetSize();
        const int nTextWidth = pLabel->GetTextExtent(pLabel->GetLabelText()).GetWidth();
        if (nTextWidth <= least.x)
            continue;
        least.x = nTextWidth;
        pLabel->SetMinSize(least);
    }
}

std::string LocalizedHelpFile(const std::string& strHelpFile)
{
    wxTranslations* pTranslations = wxTranslations::Get();
    if (!pTranslations)
        return strHelpFile;
    // The help file follows the language the window's texts are shown in.
    const wxString language = pTranslations->GetBestTranslation(kCatalog, wxLANGUAGE_ENGLISH_US);
    if (language.empty() || language.StartsWith("en"))
        return strHelpFile;
    const wxFileName file(wxString::FromUTF8(strHelpFile));
    for (const wxString& code : {language, language.BeforeFirst('_')})
    {
        wxFileName localized(file);
        localized.SetName(file.GetName() + "." + code);
        if (localized.FileExists())
            return localized.GetFullPath().utf8_string();
    }
    return strHelpFile;
}

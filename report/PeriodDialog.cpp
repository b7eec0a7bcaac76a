// The period report's dialog.
#include "report/PeriodDialog.h"

#include "app/HelpViewer.h"
#include "app/Toolkit.h"

#include <wx/choice.h>
#include <wx/intl.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <string>

wxBEGIN_EVENT_TABLE(CPeriodDialog, wxDialog)
    EVT_RADIOBUTTON(XRCID("IDC_PERIOD_IS_MONTH"), CPeriodDialog::OnKind)
    EVT_RADIOBUTTON(XRCID("IDC_PERIOD_IS_DAYS"), CPeriodDialog::OnKind)
    EVT_BUTTON(wxID_OK, CPeriodDialog::OnReport)
    EVT_BUTTON(XRCID("IDC_PERIOD_CSV"), CPeriodDialog::OnSpreadsheet)
    EVT_CHAR_HOOK(CPeriodDialog::OnCharHook)
wxEND_EVENT_TABLE()

namespace
{
template <class T>
T* FindControl(wxWindow* pParent, const char* pszName)
{
    T* pControl = dynamic_cast<T*>(pParent->FindWindow(XRCID(pszName)));
    if (!pControl)
        throw std::logic_error(std::string("the period dialog has no control ") + pszName);
    return pControl;
}

// The letter after the ampersand of a label, upper case; 0 when it has none. Translations choose
// their own letters.
wxChar AccessKeyOf(const wxString& label)
{
    const int nAt = label.Find('&');
    if (nAt == wxNOT_FOUND || static_cast<size_t>(nAt) + 1 >= label.length())
        return 0;
    return wxToupper(label[static_cast<size_t>(nAt) + 1]);
}

// Day and month in the order of the user's own short date format.
EDayOrder UserDayOrder()
{
    const wxString format = wxLocale::GetInfo(wxLOCALE_SHORT_DATE_FMT, wxLOCALE_CAT_DATE);
    const int nDay = format.Find("%d");
    const int nMonth = format.Find("%m");
    return nDay != wxNOT_FOUND && nMonth != wxNOT_FOUND && nDay < nMonth ? EDayOrder::DayFirst
                                                                          : EDayOrder::MonthFirst;
}

std::optional<CalendarDay> ReadDayField(const wxTextCtrl& field)
{
    return ParseTypedDay(field.GetValue().utf8_string(), UserDayOrder());
}
}  // namespace

CPeriodDialog::CPeriodDialog(wxWindow* pOwner)
{
    if (!wxXmlResource::Get()->LoadDialog(this, pOwner, "IDD_PERIOD"))
        throw std::logic_error("the period dialog's layout IDD_PERIOD is missing");
    m_pIsMonth = FindControl<wxRadioButton>(this, "IDC_PERIOD_IS_MONTH");
    m_pIsDays = FindControl<wxRadioButton>(this, "IDC_PERIOD_IS_DAYS");
    m_pMonth = FindControl<wxChoice>(this, "IDC_PERIOD_MONTH");
    m_pYear = FindControl<wxSpinCtrl>(this, "IDC_PERIOD_YEAR");
    m_pFrom = FindControl<wxTextCtrl>(this, "IDC_PERIOD_FROM");
    m_pTo = FindControl<wxTextCtrl>(this, "IDC_PERIOD_TO");
    wxStaticText* pToLabel = FindControl<wxStaticText>(this, "IDC_PERIOD_TO_LABEL");
    // The radio's and the label's access keys lead into the day fields (OnCharHook).
    m_cDaysKey = AccessKeyOf(m_pIsDays->GetLabel());
    m_cToKey = AccessKeyOf(pToLabel->GetLabel());
    const wxString hint = _("A day as 2024-02-29");
    m_pFrom->SetToolTip(hint);
    m_pTo->SetToolTip(hint);
    // The layout's button widths fit the English labels; a longer translation widens its button.
    for (const char* pszButton : {"wxID_OK", "IDC_PERIOD_CSV", "wxID_CANCEL"})
    {
        wxWindow* pButton = FindControl<wxWindow>(this, pszButton);
        const wxSize least = pButton->GetMinSize();
        pButton->SetMinSize(wxSize(std::max(least.x, pButton->GetBestSize().x), least.y));
    }
    // The months in the user's language, as the calendar names them.
    for (int nMonth = 0; nMonth < 12; ++nMonth)
        m_pMonth->Append(wxDateTime::GetMonthName(static_cast<wxDateTime::Month>(nMonth)));
    GetSizer()->SetSizeHints(this);
}

int CPeriodDialog::SpreadsheetCode()
{
    return XRCID("IDC_PERIOD_CSV");
}

void CPeriodDialog::PushFields()
{
    m_pIsMonth->SetValue(m_bMonth);
    m_pIsDays->SetValue(!m_bMonth);
    m_pMonth->SetSelection(m_nMonth - 1);
    m_pYear->SetValue(m_nYear);
    m_pFrom->ChangeValue(wxString::FromUTF8(FormatCalendarDay(m_dayFrom)));
    m_pTo->ChangeValue(wxString::FromUTF8(FormatCalendarDay(m_dayTo)));
    EnableKind();
}

bool CPeriodDialog::PullFields()
{
    m_bMonth = m_pIsMonth->GetValue();
    if (m_pMonth->GetSelection() >= 0)
        m_nMonth = m_pMonth->GetSelection() + 1;
    m_nYear = m_pYear->GetValue();
    const std::optional<CalendarDay> from = ReadDayField(*m_pFrom);
    const std::optional<CalendarDay> to = ReadDayField(*m_pTo);
    if (from)
        m_dayFrom = *from;
    if (to)
        m_dayTo = *to;
    return from && to;
}

ReportPeriod CPeriodDialog::GetPeriod() const
{
    return m_bMonth ? MonthPeriod(m_nYear, m_nMonth) : DayRange(m_dayFrom, m_dayTo);
}

PeriodChoice CPeriodDialog::GetChoice() const
{
    return {m_bMonth, m_nYear, m_nMonth, m_dayFrom, m_dayTo};
}

void CPeriodDialog::SetChoice(const PeriodChoice& choice)
{
    m_bMonth = choice.bMonth;
    m_nYear = choice.nYear;
    m_nMonth = choice.nMonth;
    m_dayFrom = choice.dayFrom;
    m_dayTo = choice.dayTo;
}

void CPeriodDialog::EnableKind()
{
    const bool bMonth = m_pIsMonth->GetValue();
    m_pMonth->Enable(bMonth);
    m_pYear->Enable(bMonth);
    m_pFrom->Enable(!bMonth);
    m_pTo->Enable(!bMonth);
}

void CPeriodDialog::GoToDayField(wxTextCtrl& field)
{
    m_pIsDays->SetValue(true);
    EnableKind();
    field.SetFocus();
    field.SelectAll();
}

void CPeriodDialog::OnKind(wxCommandEvent&)
{
    EnableKind();
    // The range is chosen to be typed: the first day takes the keys.
    if (m_pIsDays->GetValue())
        GoToDayField(*m_pFrom);
}

void CPeriodDialog::EndWhenReadable(int nCode)
{
    // A day in the month's kind is not looked at: it is not what the report is made for.
    if (m_pIsDays->GetValue())
    {
        for (wxTextCtrl* pField : {m_pFrom, m_pTo})
        {
            if (ReadDayField(*pField))
                continue;
            CToolkit::MainMessageBox(this,
                                     wxString::Format(_("\"%s\" is not a day that can be read.\nType the day "
                                                        "as 2024-02-29, for example."),
                                                      pField->GetValue())
                                         .utf8_string(),
                                     GetTitle().utf8_string());
            GoToDayField(*pField);
            return;
        }
    }
    EndModal(nCode);
}

void CPeriodDialog::OnReport(wxCommandEvent&)
{
    EndWhenReadable(wxID_OK);
}

void CPeriodDialog::OnSpreadsheet(wxCommandEvent&)
{
    EndWhenReadable(SpreadsheetCode());
}

void CPeriodDialog::OnCharHook(wxKeyEvent& event)
{
    if (RaiseHelpOnF1(*this, event))
        return;
    if (event.GetModifiers() == wxMOD_ALT && event.GetKeyCode() != 0)
    {
        const wxChar cKey = wxToupper(static_cast<wxChar>(event.GetKeyCode()));
        if (cKey == m_cDaysKey)
        {
            GoToDayField(*m_pFrom);
            return;
        }
        if (cKey == m_cToKey)
        {
            GoToDayField(*m_pTo);
            return;
        }
    }
    event.Skip();
}

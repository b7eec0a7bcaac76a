// The Select button: the Date field takes the day picked in the calendar.
#include "app/MainDialog.h"

#include "app/Toolkit.h"
#include "entries/DateDialog.h"

#include <wx/event.h>
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

#include <ctime>

std::string CMainDialog::PickDate()
{
    CDateDialog dialog(this);
    // The calendar opens at the form's day, when the Date field holds one, and at today otherwise.
    const std::optional<CalendarDay> day = ParseLocalDay(m_strDate);
    dialog.m_timeSelected = day ? LocalDayStart(day->nYear, day->nMonth, day->nDay)
                                : static_cast<TimeSeconds>(std::time(nullptr));
    CToolkit::RunModal(dialog);
    // However it was closed, the day selected at that moment is the answer.
    dialog.OnDestroy();
    return FormatLocalDay(dialog.m_timeSelected);
}

void CMainDialog::OnSelectDate(wxCommandEvent&)
{
    PullFields();
    m_strDate = PickDate();
    PushFields();
}

// The Date label's access key, whatever letter the language gives it.
void CMainDialog::OnDateLabelKey(wxKeyEvent& event)
{
    const wxWindow* pLabel = FindWindow(XRCID("IDC_DATE_LABEL"));
    const wxString label = pLabel ? pLabel->GetLabel() : wxString();
    const int nAt = label.Find('&');
    const bool bDateKey = event.GetModifiers() == wxMOD_ALT && nAt != wxNOT_FOUND &&
                          static_cast<size_t>(nAt) + 1 < label.length() &&
                          wxToupper(event.GetKeyCode()) == wxToupper(label[static_cast<size_t>(nAt) + 1]);
    if (!bDateKey)
    {
        event.Skip();
        return;
    }
    m_pDate->SetFocus();
    wxCommandEvent select(wxEVT_BUTTON, wxID_ANY);
    OnSelectDate(select);
}

// The keys that open a drop-down open the calendar from the read-only Date field.
void CMainDialog::OnDateFieldKey(wxKeyEvent& event)
{
    const int nKey = event.GetKeyCode();
    const bool bOpen = (event.GetModifiers() == wxMOD_NONE && (nKey == WXK_SPACE || nKey == WXK_F4)) ||
                       (event.GetModifiers() == wxMOD_ALT && nKey == WXK_DOWN);
    if (!bOpen)
    {
        event.Skip();
        return;
    }
    wxCommandEvent select(wxEVT_BUTTON, wxID_ANY);
    OnSelectDate(select);
}

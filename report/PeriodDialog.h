// The period report's dialog: a month, or a range of days typed as year-month-day.
#pragma once

#include "report/ReportPeriod.h"

#include <wx/dialog.h>

class wxChoice;
class wxRadioButton;
class wxSpinCtrl;
class wxTextCtrl;

// What the dialog was last left on; the next showing in the same run opens on it.
struct PeriodChoice
{
    bool bMonth = true;
    int nYear = 2000;
    int nMonth = 1;
    CalendarDay dayFrom{2000, 1, 1};
    CalendarDay dayTo{2000, 1, 31};
};

class CPeriodDialog : public wxDialog
{
public:
    explicit CPeriodDialog(wxWindow* pOwner);

    // The end code of the spreadsheet button; the report button is wxID_OK.
    static int SpreadsheetCode();

    // The field exchange between the controls and the members below. A pull keeps the member of a
    // day field that holds no readable day and returns false.
    void PushFields();
    bool PullFields();
    // The period the members describe.
    ReportPeriod GetPeriod() const;

    PeriodChoice GetChoice() const;
    void SetChoice(const PeriodChoice& choice);

    bool m_bMonth = true;
    int m_nYear = 2000;
    int m_nMonth = 1;
    CalendarDay m_dayFrom{2000, 1, 1};
    CalendarDay m_dayTo{2000, 1, 31};

    wxRadioButton* m_pIsMonth = nullptr;
    wxRadioButton* m_pIsDays = nullptr;
    wxChoice* m_pMonth = nullptr;
    wxSpinCtrl* m_pYear = nullptr;
    wxTextCtrl* m_pFrom = nullptr;
    wxTextCtrl* m_pTo = nullptr;

private:
    void OnKind(wxCommandEvent& event);
    void OnReport(wxCommandEvent& event);
    void OnSpreadsheet(wxCommandEvent& event);
    void OnCharHook(wxKeyEvent& event);
    // Only the chosen kind's controls take input.
    void EnableKind();
    // The range of days is chosen and the field takes the focus, its text selected for typing over.
    void GoToDayField(wxTextCtrl& field);
    // Ends the run with the code once both day fields read as days; otherwise says which does not
    // and leaves the focus in it.
    void EndWhenReadable(int nCode);

    wxChar m_cDaysKey = 0;
    wxChar m_cToKey = 0;

    wxDECLARE_EVENT_TABLE();
};

// The entry table: the ordered rows shown by the main window's list, index 0 the newest entry.
#pragma once

#include "entries/ColumnWidths.h"
#include "entries/EntryRow.h"
#include "report/DurationTotal.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CEntryListCtrl;
class wxSizeEvent;

// The rows live here and the list control shows them (a virtual model), so inserting at the top and
// sizing the columns cost the same for ten rows as for a hundred thousand.
class CEntryTable
{
public:
    enum { COLUMN_COUNT = 3 };

    CEntryTable();
    ~CEntryTable();

    void Attach(CEntryListCtrl* pList);
    bool IsAttached() const { return m_pList != nullptr; }
    CEntryListCtrl* GetListCtrl() const { return m_pList; }

    void SetUpColumns();
    void InsertTopRow(const std::string& strDescription);
    void SetCellText(int nRow, int nColumn, const std::string& strText);
    // An index that names no cell reads as an empty text.
    const std::string& GetCellText(int nRow, int nColumn) const;
    void DeleteRow(int nRow);
    // Every row at once: the columns' widths and the total start afresh rather than row by row.
    void DeleteAllRows();
    int GetRowCount() const { return static_cast<int>(m_rows.size()); }
    // Whether the index names a row: the selection mark is passed on unchecked and may be -1.
    bool HasRow(int nRow) const { return nRow >= 0 && nRow < GetRowCount(); }
    int GetMarkedRow() const;
    void AutosizeColumns();
    // While suspended the list is not repainted nor told of each row; it takes all rows at the resume.
    void SuspendRedraw();
    void ResumeRedraw();

    // Whole rows, for the data file and the report.
    const EntryRow& GetRow(int nRow) const { return m_rows[static_cast<size_t>(nRow)]; }
    void InsertTopRow(EntryRow row);
    // Inserts at any place (an index beyond the rows appends); the rows from there on move down.
    void InsertRow(int nRow, EntryRow row);
    // Whether a row holds exactly these three texts.
    bool ContainsRow(const EntryRow& row) const;

    // The report's total of the overtime column (its #VALUE#), kept as rows change.
    int32_t GetTotalMinutes() const;
    // Called after every change of the rows, and once at the end of a suspension.
    void SetOnChange(std::function<void()> onChange) { m_onChange = std::move(onChange); }

private:
    static std::string& Cell(EntryRow& row, int nColumn);
    static const std::string& Cell(const EntryRow& row, int nColumn);
    void AddRow(const EntryRow& row);
    void RemoveRow(const EntryRow& row);
    bool KeepsRowHashes();
    void AddRowHash(const EntryRow& row);
    void RemoveRowHash(const EntryRow& row);
    static size_t HashRow(const EntryRow& row);
    int MeasureCell(const std::string& strText) const;
    void Changed();
    void OnListSize(wxSizeEvent& event);

    CEntryListCtrl* m_pList = nullptr;
    // A row's texts stay where they are when rows around it come and go: moving a row moves the
    // texts' pointers, not the texts.
    std::deque<EntryRow> m_rows;
    std::unique_ptr<CColumnWidths> m_widths[COLUMN_COUNT];
    // The rows' hashes, sorted, so the duplicate test of Add need not visit every row. Made at the
    // first test, not while a log is read in, and kept up to date from then on.
    mutable std::vector<size_t> m_rowHashes;
    mutable bool m_bRowHashesMade = false;
    CDurationTotal m_total;
    std::function<void()> m_onChange;
    int m_nSuspended = 0;
    bool m_bChangedWhileSuspended = false;
};

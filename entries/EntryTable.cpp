// The entry table over its list control.
#include "entries/EntryTable.h"

#include "entries/EntryListCtrl.h"
#include "entries/ListText.h"
#include "report/Duration.h"

#include <wx/intl.h>

#include <algorithm>

namespace
{
// wxTRANSLATE only marks the titles for the catalogue; CreateColumns translates them when the
// columns are made.
const char* const kColumnTitles[CEntryTable::COLUMN_COUNT] = {wxTRANSLATE("Description"), wxTRANSLATE("Date"),
                                                                wxTRANSLATE("Overtime")};

// GetCellText returns this by reference for a row or column out of range, so it must live as long
// as the table.
const std::string kNoText;

// The column widths follow what the list shows, so a very long text is measured shortened.
template <class Apply>
void ForListText(const std::string& strText, Apply apply)
{
    // Add and Remove for one cell go through the same choice, so a widths object is always told of
    // the very string it was given before.
    if (IsListTextWhole(strText))
        apply(strText);
    else
        apply(ListText(strText));
}
}  // namespace

CEntryTable::CEntryTable()
{
    for (int nColumn = 0; nColumn < COLUMN_COUNT; ++nColumn)
        m_widths[nColumn] = std::make_unique<CColumnWidths>(
            [this](const std::string& strText) { return MeasureCell(strText); },
            [this, nColumn](const std::function<void(const std::string&)>& visit) {
                for (const EntryRow& row : m_rows)
                    ForListText(Cell(row, nColumn), visit);
            });
}

CEntryTable::~CEntryTable()
{
    if (!m_pList)
        return;
    // Unbinding comes first, so a size event after this cannot reach the table. SetTable(nullptr)
    // leaves the model with no table to read, and it then gives empty cells.
    m_pList->Unbind(wxEVT_SIZE, &CEntryTable::OnListSize, this);
    m_pList->SetTable(nullptr);
}

void CEntryTable::Attach(CEntryListCtrl* pList)
{
    // pList must not be null: it is used at once.
    m_pList = pList;
    m_pList->SetTable(this);
    // The Description column's cap and the last column's reach depend on the list's width.
    m_pList->Bind(wxEVT_SIZE, &CEntryTable::OnListSize, this);
}

void CEntryTable::OnListSize(wxSizeEvent& event)
{
    // Skip lets the widget lay itself out as well.
    event.Skip();
    AutosizeColumns();
}

std::string& CEntryTable::Cell(EntryRow& row, int nColumn)
{
    // Any column other than 0 or 1 gives the overtime text, so callers check the range first.
    return nColumn == 0 ? row.strDescription : nColumn == 1 ? row.strDate : row.strOvertime;
}

const std::string& CEntryTable::Cell(const EntryRow& row, int nColumn)
{
    return nColumn == 0 ? row.strDescription : nColumn == 1 ? row.strDate : row.strOvertime;
}

int CEntryTable::MeasureCell(const std::string& strText) const
{
    return m_pList ? m_pList->GetTextExtent(wxString::FromUTF8(strText)).GetWidth() : 0;
}

size_t CEntryTable::HashRow(const EntryRow& row)
{
    return HashEntryRow(row);
}

void CEntryTable::AddRow(const EntryRow& row)
{
    for (int nColumn = 0; nColumn < COLUMN_COUNT; ++nColumn)
        ForListText(Cell(row, nColumn), [&](const std::string& strShown) { m_widths[nColumn]->Add(strShown); });
    // The hash index and the overtime total are kept in step with the widths for every row that
    // comes in.
    AddRowHash(row);
    m_total.Add(row.strOvertime);
}

void CEntryTable::RemoveRow(const EntryRow& row)
{
    for (int nColumn = 0; nColumn < COLUMN_COUNT; ++nColumn)
        ForListText(Cell(row, nColumn), [&](const std::string& strShown) { m_widths[nColumn]->Remove(strShown); });
    RemoveRowHash(row);
    m_total.Remove(row.strOvertime);
}

void CEntryTable::AddRowHash(const EntryRow& row)
{
    if (!KeepsRowHashes())
        return;
    const size_t nHash = HashRow(row);
    // Inserting at upper_bound keeps the vector sorted with duplicates allowed. Two equal rows
    // each add their hash.
    m_rowHashes.insert(std::upper_bound(m_rowHashes.begin(), m_rowHashes.end(), nHash), nHash);
}

void CEntryTable::RemoveRowHash(const EntryRow& row)
{
    if (!KeepsRowHashes())
        return;
    const size_t nHash = HashRow(row);
    const auto it = std::lower_bound(m_rowHashes.begin(), m_rowHashes.end(), nHash);
    // Only one copy goes, so the hash of an equal row that stays is still found.
    if (it != m_rowHashes.end() && *it == nHash)
        m_rowHashes.erase(it);
}

bool CEntryTable::KeepsRowHashes()
{
    // Rows that come and go in a batch (a log read in, a merge) would each move the sorted hashes:
    // the hashes are made again at the next test instead.
    if (m_bRowHashesMade && m_nSuspended > 0)
    {
        m_bRowHashesMade = false;
        // Assigning a new vector also frees the memory, which clear would keep. After that, every
        // add and remove during the batch returns at once.
        m_rowHashes = std::vector<size_t>();
    }
    return m_bRowHashesMade;
}

bool CEntryTable::ContainsRow(const EntryRow& row) const
{
    if (!m_bRowHashesMade)
    {
        // The hashes are made again from all rows in one sort, at O(n log n), and every later test
        // is then a binary search.
        m_rowHashes.clear();
        m_rowHashes.reserve(m_rows.size());
        for (const EntryRow& held : m_rows)
            m_rowHashes.push_back(HashRow(held));
        std::sort(m_rowHashes.begin(), m_rowHashes.end());
        m_bRowHashesMade = true;
    }
    // A hash that is not found proves the row is absent. A hash that is found is confirmed by
    // comparing the texts, since different rows can share a hash.
    if (!std::binary_search(m_rowHashes.begin(), m_rowHashes.end(), HashRow(row)))
        return false;
    for (const EntryRow& held : m_rows)
        if (held == row)
            return true;
    return false;
}

int32_t CEntryTable::GetTotalMinutes() const
{
    // While the running total is exact, it is the answer. Otherwise the sum is made again in row
    // order.
    if (m_total.IsExact())
        return m_total.Total();
    // Only with totals near the 32-bit limit does the order of the saturating sum matter.
    int32_t nTotal = 0;
    for (const EntryRow& row : m_rows)
        nTotal = AddMinutes(nTotal, ParseDuration(row.strOvertime));
    return nTotal;
}

void CEntryTable::Changed()
{
    if (m_nSuspended > 0)
    {
        // All changes made while suspended are reported by one Changed call, from ResumeRedraw.
        m_bChangedWhileSuspended = true;
        return;
    }
    if (m_onChange)
        m_onChange();
}

void CEntryTable::SetUpColumns()
{
    // A row of the native list is always selected whole: there is no other extended style to set.
    m_pList->CreateColumns(kColumnTitles, COLUMN_COUNT);
    AutosizeColumns();
}

void CEntryTable::InsertTopRow(const std::string& strDescription)
{
    EntryRow row;
    row.strDescription = strDescription;
    InsertTopRow(std::move(row));
}

void CEntryTable::InsertTopRow(EntryRow row)
{
    InsertRow(0, std::move(row));
}

void CEntryTable::InsertRow(int nRow, EntryRow row)
{
    // Out-of-range positions are clamped: 7 with five rows inserts at 5, the end, and -1 inserts
    // at 0.
    nRow = std::clamp(nRow, 0, GetRowCount());
    // The row is counted before it is moved into the list, while its texts are still there.
    AddRow(row);
    if (nRow == 0)
        m_rows.push_front(std::move(row));
    else
        m_rows.insert(m_rows.begin() + nRow, std::move(row));
    if (m_pList)
        m_pList->RowInserted(nRow, m_nSuspended > 0);
    Changed();
}

void CEntryTable::SetCellText(int nRow, int nColumn, const std::string& strText)
{
    if (!HasRow(nRow) || nColumn < 0 || nColumn >= COLUMN_COUNT)
        return;
    EntryRow& row = m_rows[static_cast<size_t>(nRow)];
    std::string& strCell = Cell(row, nColumn);
    // The hash and the width are taken off with the old text, since both depend on it, and put
    // back once the new text is in.
    RemoveRowHash(row);
    ForListText(strCell, [&](const std::string& strShown) { m_widths[nColumn]->Remove(strShown); });
    if (nColumn == 2)
        m_total.Remove(strCell);
    strCell = strText;
    ForListText(strCell, [&](const std::string& strShown) { m_widths[nColumn]->Add(strShown); });
    if (nColumn == 2)
        m_total.Add(strCell);
    AddRowHash(row);
    if (m_pList)
        m_pList->RowChanged(nRow, m_nSuspended > 0);
    Changed();
}

const std::string& CEntryTable::GetCellText(int nRow, int nColumn) const
{
    if (!HasRow(nRow) || nColumn < 0 || nColumn >= COLUMN_COUNT)
        return kNoText;
    return Cell(m_rows[static_cast<size_t>(nRow)], nColumn);
}

void CEntryTable::DeleteRow(int nRow)
{
    if (!HasRow(nRow))
        return;
    RemoveRow(m_rows[static_cast<size_t>(nRow)]);
    m_rows.erase(m_rows.begin() + nRow);
    if (m_pList)
        m_pList->RowDeleted(nRow, m_nSuspended > 0);
    Changed();
}

void CEntryTable::DeleteAllRows()
{
    if (m_rows.empty())
        return;
    const int nRows = GetRowCount();
    m_rows.clear();
    // The aggregates are reset at once instead of row by row. An empty hash vector is right for no
    // rows, so m_bRowHashesMade can stay as it is.
    m_rowHashes.clear();
    m_total = CDurationTotal();
    for (auto& pWidths : m_widths)
        pWidths->Clear();
    if (m_pList)
    {
        // Deleting from the last row down keeps each index valid when it is passed. Each call is
        // deferred, so the mark alone follows, and one ResumeRows gives the widget its new count.
        for (int nRow = nRows - 1; nRow >= 0; --nRow)
            m_pList->RowDeleted(nRow, true);
        if (m_nSuspended == 0)
            m_pList->ResumeRows();
    }
    Changed();
}

int CEntryTable::GetMarkedRow() const
{
    return m_pList ? static_cast<int>(m_pList->GetSelectionMark()) : -1;
}

void CEntryTable::AutosizeColumns()
{
    if (!m_pList || m_pList->GetColumnCount() == 0)
        return;
    // Suspending freezes the list, so the widget's layout for each new width is not drawn until
    // ResumeRedraw.
    SuspendRedraw();
    int nWidths[COLUMN_COUNT];
    const int nMargin = m_pList->GetCellMargin();
    // With the widest date at 70, a margin of 12 gives 82. A title needing 84 wins over that.
    for (int nColumn = 1; nColumn < COLUMN_COUNT; ++nColumn)
        nWidths[nColumn] = std::max(m_widths[nColumn]->Widest() + nMargin, m_pList->GetTitleWidth(nColumn));
    // Description gives way first, so Date and Overtime stay in view; the form shows the whole text.
    const int nRoom = m_pList->GetRowsWidth() - nWidths[1] - nWidths[2];
    // With rows 400 wide, Date 84 and Overtime 90, the room is 226, and a description of 500 is
    // capped at 226. If the room is smaller than the title, or negative, the title width still
    // wins.
    nWidths[0] = std::max(m_pList->GetTitleWidth(0), std::min(m_widths[0]->Widest() + nMargin, nRoom));
    // The widget stretches the last column to the list's right edge.
    for (int nColumn = 0; nColumn < COLUMN_COUNT; ++nColumn)
        m_pList->SetColumnWidth(nColumn, nWidths[nColumn]);
    ResumeRedraw();
}

void CEntryTable::SuspendRedraw()
{
    if (!m_pList)
        return;
    // Calls nest: only the outermost one freezes the list.
    if (m_nSuspended++ == 0)
        m_pList->Freeze();
}

void CEntryTable::ResumeRedraw()
{
    // A resume without a matching suspend does nothing.
    if (!m_pList || m_nSuspended == 0)
        return;
    if (--m_nSuspended > 0)
        return;
    // The widget learns the row count before it is thawed and repainted.
    m_pList->ResumeRows();
    m_pList->Thaw();
    m_pList->Refresh(true);
    if (m_bChangedWhileSuspended)
    {
        m_bChangedWhileSuspended = false;
        Changed();
    }
}

// Filling the report's page and row templates with the entries.
#include "report/ReportFill.h"

#include "report/DecimalHours.h"
#include "report/Duration.h"
#include "report/PlaceholderStream.h"
#include "report/ReportText.h"

#include <initializer_list>
#include <utility>

namespace
{
using Step = std::pair<std::string_view, std::string>;

bool HoldsAny(std::string_view strText, std::initializer_list<std::string_view> names)
{
    for (std::string_view name : names)
        if (strText.find(name) != std::string_view::npos)
            return true;
    return false;
}

// The steps in their order over strText; strSpare is the caller's buffer, reused.
void ApplySteps(std::string& strText, std::initializer_list<Step> steps, std::string& strSpare)
{
    // Each step writes into strSpare and then swaps, so the buffers are reused; a later step sees
    // the earlier steps' output, so the order of the list matters.
    for (const Step& step : steps)
    {
        ReplacePlaceholderInto(strSpare, strText, step.first, step.second);
        strText.swap(strSpare);
    }
}
}  // namespace

void WriteReport(const std::string& strPageTemplate, const std::string& strRowTemplate, size_t nRows,
                 const std::function<const EntryRow&(size_t)>& rowAt, std::string_view strWebAddress,
                 const std::function<void(std::string_view)>& sink, int32_t* pTotalMinutes,
                 const ReportExtras& extras)
{
    // The page's values are known before its text is: the total goes first.
    int32_t nTotal = 0;
    // The total is summed first because the page placeholders need it before any text goes out;
    // this pass asks rowAt once per row.
    for (size_t i = 0; i < nRows; ++i)
        nTotal = AddMinutes(nTotal, ParseDuration(rowAt(i).strOvertime));
    if (pTotalMinutes)
        *pTotalMinutes = nTotal;

    const std::string_view strPoint = extras.strDecimalPoint;
    const std::initializer_list<Step> pageSteps = {{"#TOTALHOURS#", FormatDecimalHours(nTotal, strPoint)},
                                                   {"#PERIOD#", extras.strPeriod},
                                                   {"#MADE#", extras.strMade}};
    std::string strPage = strPageTemplate;
    std::string strRow = strRowTemplate;
    std::string strMonth = extras.strMonthTemplate;
    std::string strSpare;
    // The page steps are applied to all three templates before any entry text is put in, so text
    // inside an entry is never taken for one of these placeholders.
    ApplySteps(strPage, pageSteps, strSpare);
    ApplySteps(strRow, pageSteps, strSpare);
    ApplySteps(strMonth, pageSteps, strSpare);
    // This check runs after the page steps; when the row template has none of these placeholders,
    // every row uses strRow itself and no copy is made.
    const bool bRowSteps = HoldsAny(strRow, {"#OTHOURS#", "#RUNNINGVALUE#", "#RUNNINGHOURS#"});

    // The page's steps run one after the other over the text as it is produced.
    CPlaceholderStream totalMinutes("#TOTALMINS#", std::to_string(nTotal), sink);
    CPlaceholderStream value("#VALUE#", FormatDuration(nTotal),
                             [&totalMinutes](std::string_view text) { totalMinutes.Write(text); });
    CPlaceholderStream count("#COUNT#", std::to_string(nRows),
                             [&value](std::string_view text) { value.Write(text); });

    std::string strA, strB, strValue, strRowCopy;
    // nMonthStart is the running sum when the month began, so the month's decimal hours are the
    // change of the rounded balance across it.
    const auto writeMonth = [&](const std::string& strMonthName, int32_t nMonthSum, int32_t nMonthStart,
                                int32_t nSum) {
        strA = strMonth;
        ApplySteps(strA,
                   {{"#MONTH#", strMonthName},
                    {"#MONTHVALUE#", FormatDuration(nMonthSum)},
                    {"#MONTHHOURS#", FormatDecimalHoursStep(nMonthStart, nSum, strPoint)},
                    {"#RUNNINGVALUE#", FormatDuration(nSum)},
                    {"#RUNNINGHOURS#", FormatDecimalHours(nSum, strPoint)}},
                   strB);
        count.Write(strA);
    };
    const auto writeRows = [&] {
        // The sums restart on each call, so every "#DATA#" gets the same rows and the same running
        // totals.
        int32_t nSum = 0;
        int32_t nMonthSum = 0;
        int32_t nMonthStart = 0;
        for (size_t i = 0; i < nRows; ++i)
        {
            const EntryRow& row = rowAt(i);
            const int32_t nMinutes = ParseDuration(row.strOvertime);
            // The sum before this row is kept so that the row's decimal hours are a step between
            // two rounded balances.
            const int32_t nBefore = nSum;
            nSum = AddMinutes(nSum, nMinutes);
            // The row's own new values go into its copy first, before any entry text is in it.
            const std::string* pThisRow = &strRow;
            if (bRowSteps)
            {
                strRowCopy = strRow;
                ApplySteps(strRowCopy,
                           {{"#OTHOURS#", FormatDecimalHoursStep(nBefore, nSum, strPoint)},
                            {"#RUNNINGVALUE#", FormatDuration(nSum)},
                            {"#RUNNINGHOURS#", FormatDecimalHours(nSum, strPoint)}},
                           strA);
                pThisRow = &strRowCopy;
            }
            // The escaped texts go in one after another, with strA and strB taking turns as source
            // and target.
            EscapeHtmlInto(strValue, row.strOvertime);
            ReplacePlaceholderInto(strA, *pThisRow, "#OT#", strValue);
            EscapeHtmlInto(strValue, row.strDate);
            ReplacePlaceholderInto(strB, strA, "#DATE#", strValue);
            EscapeHtmlInto(strValue, row.strDescription);
            ReplacePlaceholderInto(strA, strB, "#DESCRIPTION#", strValue);
            // "#RUNNINGTOTAL#" is the running sum as plain minutes, while "#RUNNINGVALUE#" shows
            // it in h:mm.
            ReplacePlaceholderInto(strB, strA, "#RUNNINGTOTAL#", std::to_string(nSum));
            count.Write(strB);
            if (extras.monthOf)
            {
                nMonthSum = AddMinutes(nMonthSum, nMinutes);
                const std::string& strMonthName = extras.monthOf(i);
                // A month ends at the last row or where the next row's month differs, which relies
                // on rows grouped by month; months A, A, B give subtotals after indices 1 and 2.
                if (i + 1 == nRows || extras.monthOf(i + 1) != strMonthName)
                {
                    writeMonth(strMonthName, nMonthSum, nMonthStart, nSum);
                    nMonthSum = 0;
                    nMonthStart = nSum;
                }
            }
        }
        // The footer row follows each set of rows, inside the same stream, so "#COUNT#" and the
        // other page placeholders are replaced in it too.
        count.Write("<tr><td colspan=6>Generated by <a href=");
        count.Write(strWebAddress);
        count.Write(">Vantrell</a>.</td></tr>");
    };

    // "#DATA#" is the only step on the page template alone: every occurrence gets the rows.
    static const std::string_view kData = "#DATA#";
    const std::string_view page(strPage);
    size_t nPos = 0;
    // nPos marks the end of the last "#DATA#"; the page text between two hits is written before
    // each set of rows.
    for (size_t nHit = page.find(kData); nHit != std::string_view::npos; nHit = page.find(kData, nPos))
    {
        count.Write(page.substr(nPos, nHit - nPos));
        writeRows();
        nPos = nHit + kData.size();
    }
    // This is the rest after the last hit, or the whole page when it has no "#DATA#", in which
    // case no rows are written.
    count.Write(page.substr(nPos));
    // The streams are finished from the head of the chain, so the text each one still holds
    // flushes into streams that are not finished yet.
    count.Finish();
    value.Finish();
    totalMinutes.Finish();
}

std::string FillReport(const std::string& strPageTemplate, const std::string& strRowTemplate,
                       size_t nRows, const std::function<const EntryRow&(size_t)>& rowAt,
                       std::string_view strWebAddress, int32_t* pTotalMinutes, const ReportExtras& extras)
{
    std::string strPage;
    WriteReport(strPageTemplate, strRowTemplate, nRows, rowAt, strWebAddress,
                [&strPage](std::string_view text) { strPage.append(text); }, pTotalMinutes, extras);
    return strPage;
}

// The period report of the real main window over a generated log: every entry in the period (27
// years, so a subtotal row per month as well), one month, and the spreadsheet file of both.
#include "app/MainDialog.h"
#include "bench/BenchLog.h"
#include "report/PeriodReportBuilder.h"
#include "storage/EntryFormat.h"

#include <benchmark/benchmark.h>
#include <wx/app.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace
{
// Its own folder with the log and the shipped templates; the window reads the log as it opens.
std::unique_ptr<CMainDialog> OpenOnLog(int nRows)
{
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / "vantrell-bench" / ("period" + std::to_string(nRows));
    std::filesystem::create_directories(folder);
    std::filesystem::current_path(folder);
    std::ofstream("kvl.dat", std::ios::binary | std::ios::trunc) << FormatEntryTable(MakeLog(nRows));
    for (const char* pszTemplate : {"ReportOutside.htm", "ReportInside.htm", "ReportMonth.htm"})
        std::filesystem::copy_file(std::string(VANTRELL_TEMPLATES_DIR) + "/" + pszTemplate, pszTemplate,
                                   std::filesystem::copy_options::overwrite_existing);
    auto pDialog = std::make_unique<CMainDialog>();
    pDialog->m_bWriteEachChange = false;
    pDialog->Show();
    wxYield();
    return pDialog;
}

const ReportPeriod kAllYears = DayRange({2000, 1, 1}, {2026, 12, 31});

void BM_PeriodReport(benchmark::State& state)
{
    auto pDialog = OpenOnLog(static_cast<int>(state.range(0)));
    for (auto _ : state)
        CPeriodReportBuilder(*pDialog).BuildPeriodReport(kAllYears);
    pDialog.reset();
    wxYield();
}

void BM_PeriodReportOneMonth(benchmark::State& state)
{
    auto pDialog = OpenOnLog(static_cast<int>(state.range(0)));
    for (auto _ : state)
        CPeriodReportBuilder(*pDialog).BuildPeriodReport(MonthPeriod(2013, 6));
    pDialog.reset();
    wxYield();
}

void BM_PeriodCsv(benchmark::State& state)
{
    auto pDialog = OpenOnLog(static_cast<int>(state.range(0)));
    for (auto _ : state)
        CPeriodReportBuilder(*pDialog).BuildPeriodCsv(kAllYears);
    pDialog.reset();
    wxYield();
}
void BM_PeriodCsvOneMonth(benchmark::State& state)
{
    auto pDialog = OpenOnLog(static_cast<int>(state.range(0)));
    for (auto _ : state)
        CPeriodReportBuilder(*pDialog).BuildPeriodCsv(MonthPeriod(2013, 6));
    pDialog.reset();
    wxYield();
}
}  // namespace

BENCHMARK(BM_PeriodReport)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeriodReportOneMonth)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeriodCsv)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeriodCsvOneMonth)->Arg(100000)->Unit(benchmark::kMillisecond);

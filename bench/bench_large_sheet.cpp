// SPDX-License-Identifier: MIT
// The Pattern window with large sheets: opening a file of N rows (openFile, up to the painted
// window), pasting N rows into an empty sheet, and one committed cell edit in a sheet of
// 10,000 rows. Targets: open or paste 100,000 rows in under 1 s and 150 MB; an edit with its
// recompute in a 10,000-row sheet under 16 ms.
//
// Memory: each benchmark reports rss_MB, how much the process's resident memory grew from
// before the sheet was filled to after (the window kept), and peak_MB, the process's peak
// (VmHWM). The peak covers everything the process did before, so run one benchmark a process
// for a true peak:
//     bench_large_sheet --benchmark_filter=BM_OpenFile/100000
//
// The sheet: patterns of 100 holes on bolt circles, measured with a small scatter, with the
// batch tool's column names.

#include "app/AppSetup.h"
#include "pattern/Columns.h"
#include "patternwin/model/PatternModel.h"
#include "patternwin/views/SheetView.h"
#include "patternwin/window/PatternUnit.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <numbers>
#include <string>

namespace {

using holvane::pattern::Column;

// A field of /proc/self/status in MB ("VmRSS", "VmHWM"); 0 where there is none.
double statusMegabytes(const char *field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(field) + ':';
    while (std::getline(status, line))
        if (line.rfind(prefix, 0) == 0)
            return std::atof(line.c_str() + prefix.size()) / 1024.0;
    return 0;
}

// The rows' text with a header line, the cells separated by separator.
QString sheetText(int rows, QChar separator)
{
    QString text =
        QStringLiteral("pattern,id,modifier,tolerance,size_max,size_min,size,x,y,mx,my\n");
    text.replace(QLatin1Char(','), separator);
    unsigned seed = 12345;
    const auto scatter = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return (double((seed >> 8) & 0xffff) / 65535.0 - 0.5) * 0.02;
    };
    constexpr int PerPattern = 100;
    for (int i = 0; i < rows; ++i) {
        const double a = 2 * std::numbers::pi * (i % PerPattern) / PerPattern;
        const double x = 250 * std::cos(a), y = 250 * std::sin(a);
        text += QStringLiteral("P%1,H%2,MMC,0.1,10.1,10,10.02,%3,%4,%5,%6\n")
                    .replace(QLatin1Char(','), separator)
                    .arg(i / PerPattern + 1)
                    .arg(i + 1)
                    .arg(x, 0, 'f', 4)
                    .arg(y, 0, 'f', 4)
                    .arg(x + 0.02 + scatter(), 0, 'f', 4)
                    .arg(y - 0.01 + scatter(), 0, 'f', 4);
    }
    return text;
}

std::unique_ptr<TPatternForm> shownForm()
{
    auto form = std::make_unique<TPatternForm>();
    form->show();
    if (!QTest::qWaitForWindowExposed(form.get()))
        std::abort();
    return form;
}

void checkRows(const TPatternForm &form, int rows)
{
    // The paste and the file both leave the header out of the rows.
    if (form.Model->sheetRowCount() < rows) {
        std::fprintf(stderr, "unexpected sheet: %d rows\n", form.Model->sheetRowCount());
        std::abort();
    }
}

void setMemoryCounters(benchmark::State &state, double rssBefore, double rssAfter)
{
    state.counters["rss_MB"] = rssAfter - rssBefore;
    state.counters["peak_MB"] = statusMegabytes("VmHWM");
}

// Each iteration opens the file into a new window, which is shown and has been painted.
void BM_OpenFile(benchmark::State &state)
{
    const int rows = int(state.range(0));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("large.csv"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            std::abort();
        file.write(sheetText(rows, QLatin1Char(',')).toUtf8());
    }
    double rssBefore = 0, rssAfter = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto form = shownForm();
        QCoreApplication::processEvents();
        rssBefore = statusMegabytes("VmRSS");
        state.ResumeTiming();
        if (!form->openFile(path))
            std::abort();
        QCoreApplication::processEvents();
        state.PauseTiming();
        rssAfter = statusMegabytes("VmRSS");
        checkRows(*form, rows);
        form.reset();
        state.ResumeTiming();
    }
    setMemoryCounters(state, rssBefore, rssAfter);
}
BENCHMARK(BM_OpenFile)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

// Each iteration pastes the rows (with their header line, tab-separated as from a spreadsheet)
// into a new window's empty sheet at the first cell.
void BM_Paste(benchmark::State &state)
{
    const int rows = int(state.range(0));
    const QString text = sheetText(rows, QLatin1Char('\t'));
    double rssBefore = 0, rssAfter = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto form = shownForm();
        form->Sheet->setCurrentIndex(form->Model->index(0, 0));
        QCoreApplication::processEvents();
        rssBefore = statusMegabytes("VmRSS");
        state.ResumeTiming();
        form->pasteText(text);
        QCoreApplication::processEvents();
        state.PauseTiming();
        rssAfter = statusMegabytes("VmRSS");
        checkRows(*form, rows);
        form.reset();
        state.ResumeTiming();
    }
    setMemoryCounters(state, rssBefore, rssAfter);
}
BENCHMARK(BM_Paste)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

// One committed edit (setData, as the cell's editor commits it) in a sheet of N rows, with its
// recompute and the repainted sheet. Each iteration changes one measured X, alternately up and
// back, walking through the rows.
void BM_EditRecompute(benchmark::State &state)
{
    const int rows = int(state.range(0));
    auto form = shownForm();
    form->Sheet->setCurrentIndex(form->Model->index(0, 0));
    form->pasteText(sheetText(rows, QLatin1Char('\t')));
    QCoreApplication::processEvents();
    checkRows(*form, rows);
    holvane::TPatternModel *model = form->Model;
    const int column = int(Column::Mx);
    int row = 0;
    bool up = true;
    for (auto _ : state) {
        const QModelIndex index = model->index(row, column);
        const double value = model->cellText(row, column).toDouble() + (up ? 0.002 : -0.002);
        model->setData(index, QString::number(value, 'f', 4), Qt::EditRole);
        form->Sheet->viewport()->repaint();
        up = !up;
        if (up)
            row = (row + 37) % rows;
    }
}
BENCHMARK(BM_EditRecompute)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    holvane::setup_application();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

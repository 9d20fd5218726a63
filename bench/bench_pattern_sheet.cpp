// SPDX-License-Identifier: MIT
// One committed cell edit in the Pattern window with 1,000 features, from the edit to the
// repainted sheet and plot: the model re-evaluates the row, refits the pattern, rebuilds the
// summary, the moves and the plot's content, and the sheet's visible cells and the plot are
// painted (synchronously, as the next event-loop turn would). Target: 16 ms with the rotate
// fit.
//
// Each iteration changes one measured X (alternately up and back by 0.002, walking through the
// rows), so every fit starts from a changed pattern.

#include "app/AppSetup.h"
#include "pattern/Columns.h"
#include "patternwin/model/PatternModel.h"
#include "patternwin/views/PatternPlot.h"
#include "patternwin/views/SheetView.h"
#include "patternwin/window/PatternUnit.h"

#include <QApplication>
#include <QPainter>
#include <QTest>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <numbers>

namespace {

using holvane::pattern::Column;
using holvane::pattern::FitMode;

constexpr int Features = 1000;

// A bolt circle of 1,000 MMC holes, measured turned by 0.01°, moved by (0.02, -0.01) and with
// a deterministic scatter of up to 0.02.
QString boltCircleText()
{
    QString text =
        QStringLiteral("id\tmodifier\ttolerance\tsize_max\tsize_min\tsize\tx\ty\tmx\tmy\n");
    unsigned seed = 12345;
    const auto scatter = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return (double((seed >> 8) & 0xffff) / 65535.0 - 0.5) * 0.02;
    };
    const double turn = 0.01 * std::numbers::pi / 180;
    for (int i = 0; i < Features; ++i) {
        const double a = 2 * std::numbers::pi * i / Features;
        const double x = 250 * std::cos(a), y = 250 * std::sin(a);
        const double mx = x * std::cos(turn) - y * std::sin(turn) + 0.02 + scatter();
        const double my = x * std::sin(turn) + y * std::cos(turn) - 0.01 + scatter();
        text += QStringLiteral("H%1\tMMC\t0.1\t10.1\t10\t10.02\t%2\t%3\t%4\t%5\n")
                    .arg(i + 1)
                    .arg(x, 0, 'f', 4)
                    .arg(y, 0, 'f', 4)
                    .arg(mx, 0, 'f', 4)
                    .arg(my, 0, 'f', 4);
    }
    return text;
}

std::unique_ptr<TPatternForm> filledForm(FitMode fit)
{
    auto form = std::make_unique<TPatternForm>();
    form->show();
    if (!QTest::qWaitForWindowExposed(form.get()))
        std::abort();
    form->Sheet->setCurrentIndex(form->Model->index(0, 0));
    form->pasteText(boltCircleText());
    form->setFitMode(fit);
    QCoreApplication::processEvents();
    if (form->Model->rowCount() != Features || form->Plot->content().features.size() != Features) {
        std::fprintf(stderr, "unexpected sheet: %d rows\n", form->Model->rowCount());
        std::abort();
    }
    return form;
}

// edit: the committed edit (setData, as the cell's editor commits it); repaint: then the sheet
// and the plot are painted.
void editRows(benchmark::State &state, FitMode fit, bool repaint)
{
    auto form = filledForm(fit);
    holvane::TPatternModel *model = form->Model;
    const int column = int(Column::Mx);
    int row = 0;
    bool up = true;
    int refits = 0;
    for (auto _ : state) {
        const QModelIndex index = model->index(row, column);
        const double value = model->cellText(row, column).toDouble() + (up ? 0.002 : -0.002);
        model->setData(index, QString::number(value, 'f', 4), Qt::EditRole);
        refits += model->lastRefits();
        if (repaint) {
            form->Sheet->viewport()->repaint();
            form->Plot->repaint();
        }
        up = !up;
        if (up)
            row = (row + 37) % Features;
    }
    state.counters["refits"] =
        benchmark::Counter(double(refits), benchmark::Counter::kAvgIterations);
}

void BM_EditRecomputeRepaint(benchmark::State &state)
{
    editRows(state, static_cast<FitMode>(state.range(0)), true);
}
BENCHMARK(BM_EditRecomputeRepaint)
    ->ArgName("fit")
    ->Arg(int(FitMode::None))
    ->Arg(int(FitMode::Translate))
    ->Arg(int(FitMode::Rotate))
    ->Unit(benchmark::kMillisecond);

// The parts: the edit and everything it recomputes, without painting ...
void BM_EditRecompute(benchmark::State &state)
{
    editRows(state, FitMode::Rotate, false);
}
BENCHMARK(BM_EditRecompute)->Unit(benchmark::kMillisecond);

// ... and the plot's paint routine alone, into an image of the plot's size.
void BM_PlotPaint(benchmark::State &state)
{
    auto form = filledForm(FitMode::Rotate);
    QImage image(form->Plot->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter painter(&image);
        holvane::paint_pattern_plot(painter, QRectF(image.rect()), form->Plot->content());
    }
}
BENCHMARK(BM_PlotPaint)->Unit(benchmark::kMillisecond);

// ... and the sheet's visible cells alone.
void BM_SheetPaint(benchmark::State &state)
{
    auto form = filledForm(FitMode::Rotate);
    for (auto _ : state)
        form->Sheet->viewport()->repaint();
}
BENCHMARK(BM_SheetPaint)->Unit(benchmark::kMillisecond);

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

// SPDX-License-Identifier: MIT
// One keystroke in the main window, from the key event to the updated labels, with every box
// filled: the key goes to the widget with the keyboard focus (the scaled layout), on to the
// edit box, whose text change runs the whole computation and rewrites every label.
//
// Each iteration types one digit and erases it again: two keystrokes, two full runs. The
// "per_keystroke" counter gives the time of one.

#include "app/AppSetup.h"
#include "app/MainUnit.h"
#include "widgets/ScaledLayout.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

std::unique_ptr<TMainForm> filledForm(bool notation)
{
    auto form = std::make_unique<TMainForm>();
    form->show();
    if (!QTest::qWaitForWindowExposed(form.get()))
        std::abort();
    form->MMCCheckbox->setChecked(true);
    const QString texts[] = {u"0.014"_qs, u"0.2625"_qs, u"0.2475"_qs, u"1.005"_qs, u"0.995"_qs,
                             u"2.005"_qs, u"1.995"_qs,  u"0.2515"_qs, u"1.003"_qs, u"2.004"_qs};
    QLineEdit *boxes[] = {form->Tolerance,  form->MaxHoleDia, form->MinHoleDia, form->MaxYDim,
                          form->MinYDim,    form->MaxXDim,    form->MinXDim,    form->ActualHoleDia,
                          form->ActualYDim, form->ActualXDim};
    for (int i = 0; i < 10; ++i)
        boxes[i]->setText(texts[i]);
    if (notation)
        form->MaxHoleDia->setText(u"0.2525+.01-.005"_qs);
    form->ActualXDim->setFocus(Qt::MouseFocusReason);
    form->ActualXDim->end(false);
    QCoreApplication::processEvents();
    if (form->HolvaneLabel->text() != u"0.0100"_qs || form->TPMMCLabel->text() != u"0.0060"_qs) {
        std::fprintf(stderr, "unexpected results: %s %s\n", qPrintable(form->HolvaneLabel->text()),
                     qPrintable(form->TPMMCLabel->text()));
        std::abort();
    }
    return form;
}

void typeAndErase(benchmark::State &state, bool notation, bool repaint)
{
    auto form = filledForm(notation);
    QWidget *target = QApplication::focusWidget(); // the scaled layout, as for a real keyboard
    if (target != form->ScaledLayout1)
        std::abort();
    for (auto _ : state) {
        QTest::keyClick(target, Qt::Key_7);
        if (repaint)
            QCoreApplication::processEvents();
        QTest::keyClick(target, Qt::Key_Backspace);
        if (repaint)
            QCoreApplication::processEvents();
    }
    if (form->ActualXDim->text() != u"2.004"_qs || form->HolvaneLabel->text() != u"0.0100"_qs)
        std::abort();
    state.counters["per_keystroke"] = benchmark::Counter(
        2 * double(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_Keystroke(benchmark::State &state)
{
    typeAndErase(state, false, false);
}
BENCHMARK(BM_Keystroke)->Unit(benchmark::kMicrosecond);

// The same with a plus/minus notation in MaxHoleDia: its emptied min box stays empty, so a
// keystroke still costs one run.
void BM_KeystrokeWithNotation(benchmark::State &state)
{
    typeAndErase(state, true, false);
}
BENCHMARK(BM_KeystrokeWithNotation)->Unit(benchmark::kMicrosecond);

// Keystroke plus the event-loop turn that repaints what changed (the edit box and the labels).
void BM_KeystrokeAndRepaint(benchmark::State &state)
{
    typeAndErase(state, false, true);
}
BENCHMARK(BM_KeystrokeAndRepaint)->Unit(benchmark::kMicrosecond);

// The computation alone, without the key handling around it.
void BM_Calculate(benchmark::State &state)
{
    auto form = filledForm(false);
    for (auto _ : state)
        form->calculate();
}
BENCHMARK(BM_Calculate)->Unit(benchmark::kMicrosecond);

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

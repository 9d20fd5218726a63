// SPDX-License-Identifier: MIT
// The Pattern window: its construction, the fit settings and what it shows. Its controls are
// built in PatternDesign.cpp, its commands in PatternFileCommands.cpp, PatternEditCommands.cpp
// and PatternReportCommand.cpp.
#include "patternwin/window/PatternUnit.h"

#include "pattern/CellNumber.h"
#include "patternwin/views/CapabilityView.h"
#include "patternwin/views/PatternPlot.h"
#include "patternwin/views/PatternTexts.h"
#include "patternwin/views/SheetView.h"
#include "sheet/ShownText.h"
#include "text/FixedFormat.h"
#include "text/NumberFormat.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>

using holvane::CellEdit;
using holvane::SheetRow;
using holvane::TPatternModel;
using holvane::pattern::Column;
using Fit = holvane::pattern::FitMode;

namespace {

const char *fitHint(Fit mode)
{
    switch (mode) {
    case Fit::None:
        return QT_TRANSLATE_NOOP(
            "TPatternForm",
            "Every feature is checked where it was measured, against its own zone.");
    case Fit::Translate:
        return QT_TRANSLATE_NOOP(
            "TPatternForm",
            "The pattern may shift as one body: a composite frame's lower segment that "
            "references the primary and secondary datums, or a pattern whose datum feature "
            "at MMB lets it shift.");
    case Fit::Rotate:
        return QT_TRANSLATE_NOOP(
            "TPatternForm",
            "The pattern may shift and turn as one body: a composite frame's lower segment "
            "that references the primary datum only.");
    case Fit::Datum:
        return QT_TRANSLATE_NOOP(
            "TPatternForm",
            "The pattern may shift and turn only as far as its datum features of size let "
            "the part move on its gauge (datum shift).");
    }
    return QT_TRANSLATE_NOOP("TPatternForm", "");
}

} // namespace

QString TPatternForm::numberText(double value)
{
    return QString::fromStdString(holvane::shortest_text(value));
}

TPatternForm::TPatternForm(QWidget *parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("PatternForm"));
    Model = new TPatternModel(this);
    buildControls();
    buildCapability();
    buildMenus();
    // The status line says what a paste did with a line of column names.
    statusBar()->setObjectName(QStringLiteral("PatternStatus"));
    // Its message may be long (every column placed, the ones left out): it wraps, so that it
    // is read whole, rather than a status message cut at the window's edge.
    PasteMessage = new QLabel(this);
    PasteMessage->setObjectName(QStringLiteral("PasteMessage"));
    PasteMessage->setWordWrap(true);
    PasteMessage->setTextInteractionFlags(Qt::TextSelectableByMouse);
    PasteMessage->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    PasteMessage->hide();
    statusBar()->addWidget(PasteMessage, 1);
    applyFitSettings();
    m_doc.savedFit = fitMode();
    m_doc.savedMaxShift = MaxShift->text();
    updateTitle();
    // Wide enough for the inputs and the verdicts side by side, where the screen allows.
    QSize size(1240, 780);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        size = size.boundedTo(screen->availableGeometry().size() * 0.95);
    resize(size);
}

TPatternForm::~TPatternForm()
{
    // The base class's destructor deletes the children, which signal on the way (the sheet's
    // selection, the undo stack, an open editor committing): by then this is no TPatternForm,
    // so no signal may reach its handlers.
    for (QObject *child : findChildren<QObject *>())
        disconnect(child, nullptr, this, nullptr);
}

void TPatternForm::setMainWindowSource(std::function<holvane::CalculateInputs()> source)
{
    m_mainInputs = std::move(source);
    FromMainButton->setEnabled(bool(m_mainInputs));
    ActionFromMain->setEnabled(bool(m_mainInputs));
}

// ---- The fit settings ----

Fit TPatternForm::fitMode() const
{
    return static_cast<Fit>(FitMode->currentData().toInt());
}

void TPatternForm::setFitMode(Fit mode)
{
    FitMode->setCurrentIndex(FitMode->findData(int(mode)));
}

std::optional<double> TPatternForm::maxShift() const
{
    const holvane::pattern::CellNumber n =
        holvane::pattern::read_number(MaxShift->text().toStdString(), true);
    if (!n.ok() || n.value < 0)
        return std::nullopt;
    return n.value;
}

bool TPatternForm::maxShiftValid() const
{
    return MaxShift->text().trimmed().isEmpty() || maxShift().has_value();
}

holvane::pattern::DecisionRule TPatternForm::decisionRule() const
{
    return static_cast<holvane::pattern::DecisionRule>(DecisionRule->currentData().toInt());
}

void TPatternForm::setDecisionRule(holvane::pattern::DecisionRule rule)
{
    DecisionRule->setCurrentIndex(DecisionRule->findData(int(rule)));
}

std::optional<double> TPatternForm::uncertainty() const
{
    const holvane::pattern::UncertaintyCell u =
        holvane::pattern::read_uncertainty(Uncertainty->text().toStdString(), true, 0);
    if (!u.ok || Uncertainty->text().trimmed().isEmpty())
        return std::nullopt;
    return u.value;
}

bool TPatternForm::uncertaintyValid() const
{
    return Uncertainty->text().trimmed().isEmpty() || uncertainty().has_value();
}

void TPatternForm::applyFitSettings()
{
    const bool valid = maxShiftValid();
    QPalette palette = MaxShift->palette();
    palette.setColor(QPalette::Text, valid ? QApplication::palette().color(QPalette::Text)
                                           : QColor::fromRgb(holvane::FailColourRgb));
    MaxShift->setPalette(palette);
    MaxShift->setToolTip(valid ? tr("The most the fit may move the pattern (empty: "
                                    "no limit)")
                               : tr("Not a number not below 0: the fit has no "
                                    "limit until it is one"));
    FitHint->setText(tr(fitHint(fitMode())));
    // The max shift bounds the translate and rotate fits: without one of them it is greyed out
    // (and kept for the next fit); the datum shift is bounded by the datum features alone.
    const bool shifts = fitMode() == Fit::Translate || fitMode() == Fit::Rotate;
    MaxShift->setEnabled(shifts);
    DatumShiftButton->setEnabled(shifts);
    for (QLabel *label : findChildren<QLabel *>())
        if (label->buddy() == MaxShift)
            label->setEnabled(shifts);
    const bool uValid = uncertaintyValid();
    palette = Uncertainty->palette();
    palette.setColor(QPalette::Text, uValid ? QApplication::palette().color(QPalette::Text)
                                            : QColor::fromRgb(holvane::FailColourRgb));
    Uncertainty->setPalette(palette);
    Uncertainty->setToolTip(uValid ? tr("The expanded uncertainty U (k = 2) of a position, "
                                        "where a row's Uncertainty cell is empty")
                                   : tr("Not a number not below 0: U is 0 until it is one"));
    const bool hadFit = Model->fitMode() != Fit::None;
    Model->setDecisionRule(decisionRule(), uncertainty());
    Model->setFit(fitMode(), maxShift());
    if (hadFit != (fitMode() != Fit::None)) {
        sizeColumns();
        // The fitted results come in at the right end of a wide sheet: bring them into view.
        if (!hadFit)
            Sheet->scrollTo(Model->index(std::max(0, Sheet->currentIndex().row()),
                                         Model->columnOf(holvane::ResultField::Final)));
    }
    updateTitle();
}

// ---- What the window shows ----

void TPatternForm::updateTitle()
{
    const QString name = m_doc.path.isEmpty() ? tr("Untitled") : QFileInfo(m_doc.path).fileName();
    // The fit the results are made with is named, so that fitted verdicts never go unnoticed.
    if (fitMode() == Fit::None)
        setWindowTitle(tr("%1[*] - Holvane Pattern").arg(name));
    else
        setWindowTitle(
            tr("%1[*] (%2 fit) - Holvane Pattern").arg(name, holvane::fit_name(fitMode())));
    setWindowModified(hasUnsavedChanges());
}

void TPatternForm::currentRowChanged()
{
    const int row = Sheet->currentIndex().row();
    Plot->setSelectedRow(row);
    if (Capability) { // built after the sheet
        Capability->setSelectedRow(row);
        // A hidden view takes the row's characteristic when it is shown.
        if (Capability->isVisible())
            Capability->setCurrentCharacteristic(Model->characteristicOf(row));
    }
    const int pattern = Model->patternOf(row);
    if (pattern >= 0 && pattern != m_shownPattern)
        updateViews();
    else
        updateRowWorking();
}

void TPatternForm::updateRowWorking()
{
    const int row = Sheet->currentIndex().row();
    QStringList lines;
    if (row >= 0 && Model->result(row)) {
        lines << tr("%1 (row %2)").arg(holvane::shown_text(Model->rowId(row))).arg(row + 1);
        lines << Model->workingLines(row);
        if (const QString &note = Model->sheetRow(row).note; !note.isEmpty())
            lines << note;
    }
    const QString text = lines.join(u'\n');
    if (RowWorking->toPlainText() != text)
        RowWorking->setPlainText(text);
}

void TPatternForm::updateViews()
{
    const int row = Sheet->currentIndex().row();
    int pattern = Model->patternOf(row);
    const int count = int(Model->patterns().size());
    if (pattern < 0) // a blank row: the pattern shown before, if it is still there
        pattern = m_shownPattern >= 0 && m_shownPattern < count ? m_shownPattern
                  : count > 0                                   ? 0
                                                                : -1;
    m_shownPattern = pattern;

    QString summary = holvane::summary_text(*Model, pattern);
    // A sheet of several parts or patterns keeps its whole count in view whichever is shown.
    if (Model->patterns().size() > 1 || Model->serialColumn() >= 0)
        summary = holvane::file_total_text(*Model) + u'\n' + summary;
    if (Model->decisionRuleSet())
        summary += u'\n' + holvane::decision_rule_text(*Model);
    if (!m_fileNote.isEmpty())
        summary += u'\n' + m_fileNote;
    Summary->setText(summary);
    const bool pass =
        pattern >= 0 && (Model->patterns()[std::size_t(pattern)].summary.fitted
                             ? Model->patterns()[std::size_t(pattern)].summary.fitVerdict ==
                                   holvane::pattern::Verdict::Pass
                             : Model->patterns()[std::size_t(pattern)].summary.verdict ==
                                   holvane::pattern::Verdict::Pass);
    QPalette palette = Summary->palette();
    palette.setColor(QPalette::WindowText, pattern < 0 || pass
                                               ? QApplication::palette().color(QPalette::WindowText)
                                               : QColor::fromRgb(holvane::FailColourRgb));
    Summary->setPalette(palette);

    const QString moves = holvane::moves_text(*Model, pattern);
    if (Moves->toPlainText() != moves)
        Moves->setPlainText(moves);
    Plot->setContent(holvane::plot_content(*Model, pattern));
    Plot->setSelectedRow(row);
    updateTitle();
    updateRowWorking();
}

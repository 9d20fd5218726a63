// SPDX-License-Identifier: MIT
// The Pattern window's fit settings and plot, offscreen: the moves each fit gives for a pattern
// moved and turned by a known amount, the datum shift at MMB limiting the fit's shift, the
// plot's pixels at device pixel ratios 1 and 2, and its selection and hover.
#include "pattern/Columns.h"
#include "patternwin/dialogs/DatumShift.h"
#include "patternwin/model/PatternModel.h"
#include "patternwin/views/PatternPlot.h"
#include "patternwin/views/SheetView.h"
#include "patternwin/window/PatternUnit.h"
#include "plot/PlotPainter.h"
#include "support/PatternWindowTest.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

#include <cmath>
#include <numbers>

using namespace Qt::StringLiterals;
using holvane::ResultField;
using holvane::pattern::Column;
using holvane::pattern::FitMode;
using testsupport::whenModal;

class tst_PatternFitPlot : public testsupport::PatternWindowTest
{
    Q_OBJECT

private slots:
    void fitMoves_data();
    void fitMoves();
    void datumAtMmbLimitsTheShift();
    void plotPixels_data();
    void plotPixels();
    void plotSelectsAndHighlights();
};

// The machinist's answer: a pattern moved and turned by a known amount gives that move back.
void tst_PatternFitPlot::fitMoves_data()
{
    QTest::addColumn<int>("fit");
    QTest::addColumn<double>("turn"); // degrees, counter-clockwise about (50, 20)
    QTest::addColumn<QString>("moves");

    QTest::newRow("none: each feature's own move")
        << int(FitMode::None) << 0.0
        << u"Moves that would centre each feature (X right, Y up):\n"
           "1: X -0.0100, Y 0.0200\n2: X -0.0100, Y 0.0200\n3: X -0.0100, Y 0.0200\n"
           "4: X -0.0100, Y 0.0200"_s;
    QTest::newRow("translate")
        << int(FitMode::Translate) << 0.0
        << u"Move the pattern by X -0.0100, Y 0.0200.\n"
           "(X right, Y up, as the move is applied to the measured centres.)\n"
           "Then the worst feature uses 0.0 % of its zone: PASS."_s;
    QTest::newRow("rotate")
        << int(FitMode::Rotate) << 0.05
        << u"Turn the pattern by 0.0500° clockwise about (50.0000, 20.0000), then move it by "
           "X -0.0100, Y 0.0200.\n"
           "(X right, Y up, as the move is applied to the measured centres.)\n"
           "Then the worst feature uses 0.0 % of its zone: PASS."_s;
}

void tst_PatternFitPlot::fitMoves()
{
    QFETCH(int, fit);
    QFETCH(double, turn);
    // Four holes about (50, 20), turned by turn degrees about it, then moved by (0.01, -0.02).
    const double basics[4][2] = {{0, 20}, {100, 20}, {50, 60}, {50, -20}};
    const double a = turn * std::numbers::pi / 180;
    QString text;
    for (const auto &b : basics) {
        const double x = b[0] - 50, y = b[1] - 20;
        const double mx = 50 + x * std::cos(a) - y * std::sin(a) + 0.01;
        const double my = 20 + x * std::sin(a) + y * std::cos(a) - 0.02;
        text += QStringLiteral("0.2\t\t\t\t%1\t%2\t%3\t%4\n")
                    .arg(b[0])
                    .arg(b[1])
                    .arg(mx, 0, 'g', 17)
                    .arg(my, 0, 'g', 17);
    }
    go(0, int(Column::Tolerance));
    m_form->pasteText(text);
    m_form->setFitMode(static_cast<FitMode>(fit));
    QFETCH(QString, moves);
    QCOMPARE(m_form->Moves->toPlainText(), num(moves));
    m_form->ActionCopyMoves->trigger();
    QCOMPARE(QGuiApplication::clipboard()->text(), m_form->Moves->toPlainText());
}

void tst_PatternFitPlot::datumAtMmbLimitsTheShift()
{
    QVERIFY(std::abs(holvane::datum_shift(true, 10.05, 10) - 0.025) < 1e-12);
    QVERIFY(std::abs(holvane::datum_shift(false, 9.9, 10) - 0.05) < 1e-12);
    QCOMPARE(holvane::datum_shift(true, 9.98, 10), 0.0); // never below 0
    QCOMPARE(holvane::datum_shift(false, 10.02, 10), 0.0);

    go(0, int(Column::Tolerance));
    m_form->pasteText(u"0.2\t\t\t\t0\t0\t0.03\t0\n0.2\t\t\t\t10\t0\t10.03\t0\n"_s);
    m_form->setFitMode(FitMode::Translate);
    QString shown;
    whenModal<TDatumShiftDialog>(m_form.get(), [&shown](TDatumShiftDialog *d) {
        d->Feature->setCurrentText(u"pin"_s);
        d->ActualSize->setText(u"11.99"_s);
        d->MmbSize->setText(u"12,01"_s);
        shown = d->Result->text();
        d->accept();
    });
    QTest::mouseClick(m_form->DatumShiftButton, Qt::LeftButton);
    QCOMPARE(shown, u"0.0100"_s.replace(u'.', QLocale().decimalPoint()));
    QCOMPARE(m_form->MaxShift->text(), u"0.01"_s);
    QVERIFY2(
        m_form->Moves->toPlainText().contains(num(u"Move the pattern by X -0.0100, Y 0.0000."_s)),
        qPrintable(m_form->Moves->toPlainText()));
    QVERIFY(m_form->Moves->toPlainText().contains(num(u"The shift may be at most 0.0100."_s)));
    QCOMPARE(result(0, ResultField::FitPosition), num(u"0.0400"_s));

    // Not a number: said in the box, and the fit has no limit.
    m_form->MaxShift->setText(u"abc"_s);
    QVERIFY(!m_form->maxShiftValid());
    QCOMPARE(result(0, ResultField::FitPosition), num(u"0.0000"_s));
}

// The plot is checked by its pixels: a failing feature's zone and overlay dot are red, a
// passing one's green, at device pixel ratios 1 and 2.
void tst_PatternFitPlot::plotPixels_data()
{
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<int>("features"); // 6: the bolt circle; else a grid of that many
    QTest::addColumn<int>("passing");
    QTest::addColumn<int>("failing");
    // Many features are drawn from stamps rather than shapes: both ways are checked.
    for (const qreal ratio : {1.0, 2.0}) {
        const QByteArray x = QByteArray::number(ratio) + "x";
        QTest::newRow(x + ", bolt circle") << ratio << 6 << 0 << 3;
        QTest::newRow(x + ", 120 features") << ratio << 120 << 56 << 57;
    }
}

void tst_PatternFitPlot::plotPixels()
{
    QFETCH(qreal, ratio);
    QFETCH(int, features);
    QFETCH(int, passing);
    QFETCH(int, failing);
    if (features == 6) {
        pasteBoltCircle();
    } else {
        // A grid with a pitch of 20; one feature out of its zone of 0.1.
        QString text = u"tolerance\tx\ty\tmx\tmy\n"_s;
        for (int i = 0; i < features; ++i)
            text += QStringLiteral("0.1\t%1\t%2\t%3\t%2\n")
                        .arg(20 * (i % 12))
                        .arg(20 * (i / 12))
                        .arg(20 * (i % 12) + (i == failing ? 0.08 : 0.01));
        go(0, 0);
        m_form->pasteText(text);
    }
    const holvane::PlotContent &content = m_form->Plot->content();
    QCOMPARE(content.features.size(), std::size_t(features));
    const QSize size(720, 320);
    QImage image(size * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    QPainter painter(&image);
    painter.setFont(m_form->Plot->font());
    holvane::paint_pattern_plot(painter, QRectF(QPointF(), QSizeF(size)), content);
    painter.end();
    const holvane::PlotLayout layout = holvane::layout_pattern_plot(
        content, QRectF(QPointF(), QSizeF(size)), QFontMetricsF(m_form->Plot->font()).height());
    QVERIFY(layout.magnification >= 100);

    const auto pixel = [&](QPointF p) {
        return image.pixelColor((p * ratio).toPoint());
    };
    const auto reddish = [](QColor c) {
        return c.red() > c.green() + 8;
    };
    const auto greenish = [](QColor c) {
        return c.green() > c.red() + 8;
    };
    for (const int i : {passing, failing}) {
        const holvane::PlotFeature &f = content.features[std::size_t(i)];
        const double r = f.allowed / 2 * layout.magnification * layout.scale;
        // Inside the zone, up and left of its centre (clear of the cross, the dot and the
        // label); on its outline; the overlay's dot.
        const QPointF centre = layout.patternPoint(f.x, f.y);
        const QColor fill = pixel(centre + QPointF(-r * 0.55, -r * 0.55));
        const QColor outline = pixel(centre + QPointF(0, -r));
        const QColor dot = pixel(layout.overlayPoint(f.dx, f.dy, f.allowed));
        if (i == failing) {
            QVERIFY2(reddish(fill) && reddish(outline) && reddish(dot),
                     qPrintable(fill.name() + outline.name() + dot.name()));
        } else {
            QVERIFY2(greenish(fill) && greenish(outline) && greenish(dot),
                     qPrintable(fill.name() + outline.name() + dot.name()));
        }
    }
    // Crisp at 2x: the zone's outline is drawn with the device's pixels, so the pixel just
    // outside it is plain paper.
    const holvane::PlotFeature &f = content.features[std::size_t(passing)];
    const double r = f.allowed / 2 * layout.magnification * layout.scale;
    const QPointF centre = layout.patternPoint(f.x, f.y);
    QCOMPARE(pixel(centre + QPointF(0, -r - 2.5)), QColor(Qt::white));
}

void tst_PatternFitPlot::plotSelectsAndHighlights()
{
    pasteBoltCircle();
    TPatternPlot *plot = m_form->Plot;
    // Clicking a feature's dot selects its row; selecting a row highlights its feature.
    QTest::mouseClick(plot, Qt::LeftButton, {}, plot->measuredPoint(4).toPoint());
    QCOMPARE(sheet()->currentIndex().row(), 4);
    QCOMPARE(plot->selectedRow(), 4);
    go(2, 0);
    QCOMPARE(plot->selectedRow(), 2);
    // The pointer over a feature hovers it (and shows its row's values).
    QTest::mouseMove(plot, plot->measuredPoint(3).toPoint());
    QTRY_COMPARE(plot->hoveredRow(), 3);
    const holvane::PlotFeature *hovered = plot->featureAt(plot->measuredPoint(3));
    QVERIFY(hovered);
    QCOMPARE(hovered->id, u"H4"_s);
}

QTEST_MAIN(tst_PatternFitPlot)
#include "tst_pattern_fit_plot.moc"

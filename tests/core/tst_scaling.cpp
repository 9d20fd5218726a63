// SPDX-License-Identifier: MIT
#include "geometry/ResizeRule.h"

#include <QTest>

// The resize rule of the two scaled windows. Expected sizes are the float results of the
// divisions OH / (OW / W) and OW / (OH / H) done in double and rounded once to float; the
// literals below are those floats written out exactly.
class tst_Scaling : public QObject
{
    Q_OBJECT

private slots:
    void rule_data();
    void rule();
    void untouched_data();
    void untouched();
    void idempotent_data();
    void idempotent();
};

void tst_Scaling::rule_data()
{
    QTest::addColumn<float>("originalWidth");
    QTest::addColumn<float>("originalHeight");
    QTest::addColumn<int>("clientWidth");
    QTest::addColumn<int>("clientHeight");
    QTest::addColumn<int>("newClientWidth");
    QTest::addColumn<int>("newClientHeight");
    QTest::addColumn<float>("width");
    QTest::addColumn<float>("height");

    // 327 / (559 / 564) = 329.9248658...; 334 is not less, so the width is filled.
    QTest::newRow("main window at its minimum")
        << 559.f << 327.f << 564 << 334 << 564 << 334 << 564.f << 329.92486572265625f;
    // T = 659.85 > 500: the height is filled, width 559 / (327 / 500) = 854.740...
    QTest::newRow("main window short and wide")
        << 559.f << 327.f << 1128 << 500 << 1128 << 500 << 854.7400512695312f << 500.f;
    // T = 327 / (559 / 1200) = 701.967...; 800 is taller, so the width is filled.
    QTest::newRow("main window tall")
        << 559.f << 327.f << 1200 << 800 << 1200 << 800 << 1200.f << 701.9677734375f;
    // The help window at its design size: widened to 564 first; T = 353.66 > 351.
    QTest::newRow("help window at its design size")
        << 547.f << 343.f << 554 << 351 << 564 << 351 << 559.7579956054688f << 351.f;
    QTest::newRow("help window just tall enough")
        << 547.f << 343.f << 564 << 354 << 564 << 354 << 564.f << 353.65997314453125f;
    // Dragged below the minimum: springs back to 564 x 334 and sizes as for it.
    QTest::newRow("main window below the minimum")
        << 559.f << 327.f << 400 << 200 << 564 << 334 << 564.f << 329.92486572265625f;
    QTest::newRow("help window below the minimum")
        << 547.f << 343.f << 400 << 200 << 564 << 334 << 532.647216796875f << 334.f;
    // A client height equal to T takes the fill-the-width branch: 559 x 327 at 1118 gives
    // exactly T = 654, and a client 654 high keeps width 1118.
    QTest::newRow("height exactly the fitting height")
        << 559.f << 327.f << 1118 << 654 << 1118 << 654 << 1118.f << 654.f;
    QTest::newRow("one unit short of the fitting height")
        << 559.f << 327.f << 1118 << 653 << 1118 << 653 << 1116.29052734375f << 653.f;
}

void tst_Scaling::rule()
{
    QFETCH(float, originalWidth);
    QFETCH(float, originalHeight);
    QFETCH(int, clientWidth);
    QFETCH(int, clientHeight);
    QFETCH(int, newClientWidth);
    QFETCH(int, newClientHeight);
    QFETCH(float, width);
    QFETCH(float, height);

    const auto out =
        holvane::apply_resize_rule(false, clientWidth, clientHeight, originalWidth, originalHeight);
    QVERIFY(out.has_value());
    QCOMPARE(out->clientWidth, newClientWidth);
    QCOMPARE(out->clientHeight, newClientHeight);
    // Exact comparisons: the rule's result is one particular float, not a neighbour of it.
    QVERIFY2(out->width == width, qPrintable(QString::number(out->width, 'g', 17)));
    QVERIFY2(out->height == height, qPrintable(QString::number(out->height, 'g', 17)));
}

void tst_Scaling::untouched_data()
{
    QTest::addColumn<bool>("minimized");
    QTest::addColumn<int>("clientWidth");
    QTest::addColumn<int>("clientHeight");

    QTest::newRow("minimised window") << true << 800 << 600;
    QTest::newRow("no client width") << false << 0 << 600;
    QTest::newRow("no client height") << false << 800 << 0;
}

void tst_Scaling::untouched()
{
    QFETCH(bool, minimized);
    QFETCH(int, clientWidth);
    QFETCH(int, clientHeight);
    QVERIFY(!holvane::apply_resize_rule(minimized, clientWidth, clientHeight, 559, 327));
}

void tst_Scaling::idempotent_data()
{
    QTest::addColumn<int>("clientWidth");
    QTest::addColumn<int>("clientHeight");
    QTest::newRow("below the minimum") << 10 << 10;
    QTest::newRow("wide") << 2000 << 400;
    QTest::newRow("tall") << 700 << 900;
}

// Its own change of the client size raises another resize event; running the rule on the
// size it asked for must give the same layout size.
void tst_Scaling::idempotent()
{
    QFETCH(int, clientWidth);
    QFETCH(int, clientHeight);
    const auto first = holvane::apply_resize_rule(false, clientWidth, clientHeight, 559, 327);
    QVERIFY(first);
    const auto second =
        holvane::apply_resize_rule(false, first->clientWidth, first->clientHeight, 559, 327);
    QVERIFY(second);
    QCOMPARE(second->clientWidth, first->clientWidth);
    QCOMPARE(second->clientHeight, first->clientHeight);
    QVERIFY(second->width == first->width);
    QVERIFY(second->height == first->height);
}

QTEST_GUILESS_MAIN(tst_Scaling)
#include "tst_scaling.moc"

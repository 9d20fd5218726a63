// SPDX-License-Identifier: MIT
// Size of the printed picture: P (width) and Q (height) in device pixels from the layout's size
// and the printable area.

#include "geometry/PrintGeometry.h"

#include <QtTest>

#include <cfenv>
#include <cmath>
#include <limits>

using holvane::printPictureRatio;
using holvane::printPictureSize;
using holvane::PrintPictureSize;

namespace {
// The main window's layout at its minimum client size of 564 x 334: 564 wide and
// 327 / (559 / 564) high, rounded to a float. Rounded to whole pixels: 564 x 330.
constexpr float minLayoutWidth = 564.0f;
constexpr float minLayoutHeight = 329.92486572265625f;
} // namespace

class TestPrintGeometry : public QObject
{
    Q_OBJECT

private slots:
    void pictureSize_data();
    void pictureSize();
    void ratioIsAFloatOfTheRoundedSizes_data();
    void ratioIsAFloatOfTheRoundedSizes();
    void emptyInputsGiveNoPicture_data();
    void emptyInputsGiveNoPicture();
    void roundHalfEven_data();
    void roundHalfEven();
    void closestResolution_data();
    void closestResolution();
};

void TestPrintGeometry::pictureSize_data()
{
    QTest::addColumn<float>("layoutWidth");
    QTest::addColumn<float>("layoutHeight");
    QTest::addColumn<int>("pageWidth");
    QTest::addColumn<int>("pageHeight");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");

    // ratio = float(330 / 564) = 0.58510637283325195 for every row at the minimum window size.
    // 8000 - 8000 / 6 = 8000 - 1333 = 6667; 6667 * ratio = 3900.904 -> 3901.
    QTest::newRow("portrait area, minimum window")
        << minLayoutWidth << minLayoutHeight << 8000 << 10000 << 6667 << 3901;
    // 9001 / 6 = 1500 (remainder dropped): 7501, a little more than five sixths (7500.83);
    // 7501 * ratio = 4388.883 -> 4389.
    QTest::newRow("shorter side not a multiple of 6")
        << minLayoutWidth << minLayoutHeight << 9001 << 12000 << 7501 << 4389;
    // 9600 / 6 = 1600 exactly: 8000; 8000 * ratio = 4680.851 -> 4681.
    QTest::newRow("shorter side a multiple of 6")
        << minLayoutWidth << minLayoutHeight << 9600 << 11000 << 8000 << 4681;
    QTest::newRow("landscape area sizes from the height")
        << minLayoutWidth << minLayoutHeight << 10000 << 8000 << 6667 << 3901;
    QTest::newRow("landscape area, shorter side 9001")
        << minLayoutWidth << minLayoutHeight << 12000 << 9001 << 7501 << 4389;
    QTest::newRow("square area") << minLayoutWidth << minLayoutHeight << 9600 << 9600 << 8000
                                 << 4681;
    // A US Letter page at 1200 dpi less quarter-inch margins: 9600 x 12600 device pixels.
    QTest::newRow("letter at 1200 dpi")
        << minLayoutWidth << minLayoutHeight << 9600 << 12600 << 8000 << 4681;

    // A resized window changes only the ratio; the width depends on the page alone.
    // 1200 x 800 window: layout 1200 x 701.9677734375 -> 1200 x 702, ratio float(0.585)
    // = 0.58499997854; 6667 * that = 3900.195 -> 3900.
    QTest::newRow("wide window, same width, own ratio")
        << 1200.0f << 701.9677734375f << 8000 << 10000 << 6667 << 3900;
    // 1128 x 500 window: layout 854.7400512695312 x 500 -> 855 x 500, ratio 0.5847953;
    // 6667 * that = 3898.830 -> 3899.
    QTest::newRow("tall-limited window, rounded width")
        << 854.7400512695312f << 500.0f << 8000 << 10000 << 6667 << 3899;

    // Layout sizes round halves to even: 564.5 -> 564 and 330.5 -> 330, the minimum window's
    // ratio again (halves upward would give 565 x 331 and Q = 3906).
    QTest::newRow("layout halves go to the even pixel")
        << 564.5f << 330.5f << 8000 << 10000 << 6667 << 3901;
    // 563.5 -> 564 and 329.5 -> 330: an odd half goes up (truncation would give 563 x 329).
    QTest::newRow("layout odd halves go up") << 563.5f << 329.5f << 8000 << 10000 << 6667 << 3901;

    // A layout of 564 x 282 has the ratio 0.5 exactly, so an odd P gives a product ending in .5.
    // 7501 / 2 = 3750.5 -> 3750 (even, halves upward would give 3751).
    QTest::newRow("picture height half rounds down to even")
        << 564.0f << 282.0f << 9001 << 12000 << 7501 << 3750;
    // 6667 / 2 = 3333.5 -> 3334 (even).
    QTest::newRow("picture height half rounds up to even")
        << 564.0f << 282.0f << 8000 << 12000 << 6667 << 3334;

    // The ratio is a float: 330/564 = 55/94 exactly, so P = 7003 would give exactly 4097.5 and
    // round to 4098; the float ratio (below 55/94 by about 1e-8) gives 4097.49993 -> 4097.
    QTest::newRow("float ratio decides a near-half height")
        << minLayoutWidth << minLayoutHeight << 8403 << 9000 << 7003 << 4097;
    // Same effect on a small area: 733 - 122 = 611; 611 * 55/94 = 357.5 exactly, float ratio
    // gives 357.49999 -> 357 (not 358).
    QTest::newRow("float ratio decides, small area")
        << minLayoutWidth << minLayoutHeight << 733 << 1000 << 611 << 357;
    // Shorter sides below 6 lose nothing to the integer sixth.
    QTest::newRow("tiny area") << minLayoutWidth << minLayoutHeight << 5 << 7 << 5 << 3;
}

void TestPrintGeometry::pictureSize()
{
    QFETCH(float, layoutWidth);
    QFETCH(float, layoutHeight);
    QFETCH(int, pageWidth);
    QFETCH(int, pageHeight);
    QFETCH(int, width);
    QFETCH(int, height);

    const PrintPictureSize size =
        printPictureSize(layoutWidth, layoutHeight, pageWidth, pageHeight);
    QCOMPARE(size.width, width);
    QCOMPARE(size.height, height);
}

void TestPrintGeometry::ratioIsAFloatOfTheRoundedSizes_data()
{
    QTest::addColumn<float>("layoutWidth");
    QTest::addColumn<float>("layoutHeight");
    QTest::addColumn<double>("ratio");

    // float(330 / 564): the nearest float to 0.5851063829787234 is 0.58510637283325195.
    QTest::newRow("minimum window") << minLayoutWidth << minLayoutHeight << 0.58510637283325195;
    QTest::newRow("design size 559 x 327")
        << 559.0f << 327.0f << double(static_cast<float>(327.0 / 559.0));
    QTest::newRow("exact half") << 564.0f << 282.0f << 0.5;
}

void TestPrintGeometry::ratioIsAFloatOfTheRoundedSizes()
{
    QFETCH(float, layoutWidth);
    QFETCH(float, layoutHeight);
    QFETCH(double, ratio);

    // Exact comparison on purpose: the value must be the float, not a double near it.
    QCOMPARE(static_cast<double>(printPictureRatio(layoutWidth, layoutHeight)), ratio);
}

void TestPrintGeometry::emptyInputsGiveNoPicture_data()
{
    QTest::addColumn<float>("layoutWidth");
    QTest::addColumn<float>("layoutHeight");
    QTest::addColumn<int>("pageWidth");
    QTest::addColumn<int>("pageHeight");

    QTest::newRow("empty printable area") << minLayoutWidth << minLayoutHeight << 0 << 10000;
    QTest::newRow("negative printable area") << minLayoutWidth << minLayoutHeight << -8 << -9;
    QTest::newRow("layout without width") << 0.0f << minLayoutHeight << 8000 << 10000;
    QTest::newRow("layout rounding to no height") << minLayoutWidth << 0.5f << 8000 << 10000;
    QTest::newRow("layout of NaN")
        << std::numeric_limits<float>::quiet_NaN() << minLayoutHeight << 8000 << 10000;
}

void TestPrintGeometry::emptyInputsGiveNoPicture()
{
    QFETCH(float, layoutWidth);
    QFETCH(float, layoutHeight);
    QFETCH(int, pageWidth);
    QFETCH(int, pageHeight);

    QCOMPARE(printPictureSize(layoutWidth, layoutHeight, pageWidth, pageHeight),
             PrintPictureSize{});
}

void TestPrintGeometry::roundHalfEven_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("rounded");

    QTest::newRow("half below even") << 2.5 << 2.0;
    QTest::newRow("half below odd") << 3.5 << 4.0;
    QTest::newRow("negative half") << -2.5 << -2.0;
    QTest::newRow("negative odd half") << -3.5 << -4.0;
    QTest::newRow("just under a half") << std::nextafter(2.5, 0.0) << 2.0;
    QTest::newRow("just over a half") << std::nextafter(2.5, 3.0) << 3.0;
    QTest::newRow("whole number") << 7.0 << 7.0;
}

void TestPrintGeometry::roundHalfEven()
{
    QFETCH(double, value);
    QFETCH(double, rounded);

    // Must not depend on the FPU rounding mode, which the printing path never sets.
    const int savedMode = std::fegetround();
    for (int mode : {FE_TONEAREST, FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO}) {
        std::fesetround(mode);
        const double result = holvane::round_half_even(value);
        std::fesetround(savedMode);
        QCOMPARE(result, rounded);
    }
}

void TestPrintGeometry::closestResolution_data()
{
    QTest::addColumn<QList<int>>("supported");
    QTest::addColumn<int>("chosen");

    QTest::newRow("1200 offered") << QList<int>{150, 300, 600, 1200} << 1200;
    QTest::newRow("only lower ones") << QList<int>{150, 300, 600} << 600;
    QTest::newRow("only higher ones") << QList<int>{2400, 4800} << 2400;
    QTest::newRow("nearest, not the largest") << QList<int>{300, 1100, 2400} << 1100;
    QTest::newRow("unsorted list") << QList<int>{1440, 360, 720} << 1440;
    QTest::newRow("tie goes to the finer") << QList<int>{1000, 1400} << 1400;
    QTest::newRow("tie, finer listed first") << QList<int>{1400, 1000} << 1400;
    QTest::newRow("none named") << QList<int>{} << 1200;
    QTest::newRow("nonsense entries ignored") << QList<int>{0, -1200, 300} << 300;
    QTest::newRow("only nonsense") << QList<int>{0, -5} << 1200;
}

void TestPrintGeometry::closestResolution()
{
    QFETCH(QList<int>, supported);
    QFETCH(int, chosen);

    QCOMPARE(holvane::closestResolution(supported, 1200), chosen);
}

QTEST_GUILESS_MAIN(TestPrintGeometry)
#include "tst_print_geometry.moc"

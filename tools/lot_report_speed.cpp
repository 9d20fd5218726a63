// SPDX-License-Identifier: MIT
// The Pattern window's report of a lot: 1,000 parts of 100 holes (100,000 rows), 10 of the
// parts with a hole out of its zone, the default plots (the parts that failed and the worst
// part). A run makes the report's content (pattern_report) and writes its PDF, both passes
// over the pages included (counting them, then drawing them). Target: under 20 s. Run by hand
// (the machine's load varies); it makes the report 3 times and prints each run's time, the
// median and the pages:
//
//     build/dev/lot-report-speed [runs]

#include "app/AppSetup.h"
#include "patternwin/model/PatternModel.h"
#include "patternwin/report/PatternReport.h"
#include "patternwin/window/PatternUnit.h"
#include "report/ReportOutput.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <numbers>
#include <vector>

namespace {

constexpr int Parts = 1000;
constexpr int Holes = 100;

// The lot's rows: holes on a bolt circle, measured with a small scatter; parts 50, 150, ...,
// 950 have their first hole 0.2 off, beyond its tolerance of 0.3.
QByteArray lotText()
{
    QString text = QStringLiteral("pattern,serial,id,feature,tolerance,x,y,mx,my\n");
    unsigned seed = 4711;
    const auto scatter = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return (double((seed >> 8) & 0xffff) / 65535.0 - 0.5) * 0.1;
    };
    for (int part = 0; part < Parts; ++part) {
        for (int hole = 0; hole < Holes; ++hole) {
            const double a = 2 * std::numbers::pi * hole / Holes;
            const double x = 250 * std::cos(a), y = 250 * std::sin(a);
            const double off = part % 100 == 50 && hole == 0 ? 0.2 : 0;
            text += QStringLiteral("flange,S%1,H%2,hole,0.3,%3,%4,%5,%6\n")
                        .arg(part + 1)
                        .arg(hole + 1)
                        .arg(x, 0, 'f', 4)
                        .arg(y, 0, 'f', 4)
                        .arg(x + off + scatter(), 0, 'f', 4)
                        .arg(y + scatter(), 0, 'f', 4);
        }
    }
    return text.toUtf8();
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    holvane::setup_application();
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;

    QTemporaryDir dir;
    const QString sheet = dir.filePath(QStringLiteral("lot.csv"));
    {
        QFile file(sheet);
        if (!file.open(QIODevice::WriteOnly))
            return 1;
        file.write(lotText());
    }
    TPatternForm form;
    if (!form.openFile(sheet))
        return 1;
    const QString pdf = dir.filePath(QStringLiteral("lot.pdf"));
    std::vector<double> seconds;
    int pages = 0, calls = 0;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer clock;
        clock.start();
        const holvane::PatternReport report = holvane::pattern_report(*form.Model, {}, sheet);
        const double content = double(clock.nsecsElapsed()) / 1e9;
        holvane::ReportDocument document = holvane::pattern_report_document(report);
        calls = 0;
        document.proceed = [&calls] {
            ++calls;
            return true;
        };
        const holvane::ReportOutcome outcome =
            holvane::write_report_pdf(pdf, document, [&](holvane::ReportCanvas &canvas) {
                pages = holvane::draw_pattern_report(canvas, report);
            });
        if (!outcome.ok()) {
            std::fprintf(stderr, "%s\n", qPrintable(outcome.error));
            return 1;
        }
        seconds.push_back(double(clock.nsecsElapsed()) / 1e9);
        std::printf("run %d: %.2f s (its content %.2f s), %d pages, progress asked %d times, "
                    "%lld bytes\n",
                    run + 1, seconds.back(), content, pages, calls,
                    static_cast<long long>(QFile(pdf).size()));
    }
    std::sort(seconds.begin(), seconds.end());
    std::printf("median %.2f s over %d runs (%d parts, %d rows)\n", seconds[seconds.size() / 2],
                runs, Parts, Parts * Holes);
    return 0;
}

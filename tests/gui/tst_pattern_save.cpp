// SPDX-License-Identifier: MIT
// A saved sheet is written from the results the Pattern window's model already holds, and is
// byte for byte what holvane-batch writes for it: the batch run over the saved file (which drops
// and recomputes its result columns) gives the same bytes, for the fixtures and for a sheet with
// every option (serials with parts apart, empty ids, a reader's error, decimal commas, blank
// rows, a column of another name), each fit, the decision rules and a U.
#include "patternwin/model/PatternModel.h"
#include "patternwin/model/SheetFile.h"
#include "table/TableRun.h"

#include <QDir>
#include <QtTest>

#include <optional>

using namespace Qt::StringLiterals;
using holvane::pattern::DecisionRule;
using holvane::pattern::FitMode;

namespace {

// What holvane-batch writes for bytes with these options, in memory.
QByteArray batchOutput(const QByteArray &bytes, const holvane::SheetSaveSettings &settings)
{
    holvane::table::BatchOptions options;
    options.fit = settings.fit;
    options.maxShift = settings.maxShift;
    options.decisionRule = settings.decisionRule;
    options.uncertainty = settings.uncertainty;
    options.delimiter = settings.delimiter;
    std::size_t at = 0;
    QByteArray out;
    holvane::table::BatchStreams streams;
    streams.read = [&](char *buffer, std::size_t size) -> long {
        const std::size_t n = std::min(size, std::size_t(bytes.size()) - at);
        std::memcpy(buffer, bytes.constData() + at, n);
        at += n;
        return long(n);
    };
    streams.readErrorText = [] {
        return std::string();
    };
    streams.write = [&](std::string_view data) {
        out.append(data.data(), qsizetype(data.size()));
        return true;
    };
    holvane::table::InlineExecutor inOneThread;
    const auto outcome = holvane::table::run_table(options, streams, inOneThread);
    if (outcome.status == holvane::table::CannotProcess)
        return "error: " + QByteArray::fromStdString(outcome.error);
    return out;
}

// Pattern, id, feature, modifier, tolerance, size_max, size_min, size, x, y, mx, my,
// fit_tolerance, then serial, max_shift, qif_error, notes, uncertainty.
const QStringList EveryOption = {
    u"P1;H1;hole;MMC;0,1;10.1;10;10.02;0;0;0,03;0.01;;S1;;;first;"_s,
    u"P1;H2;hole;MMC;0.1;10.1;10;10.03;10;0;10.02;-0,02;0.05;S1;0.05;;;0.01"_s,
    u";;;;;;;;;;;;;;;;;"_s, // blank
    u"P1;H1;hole;RFS;0.1;;;;0;0;0.04;0.02;;S2;;;;"_s,
    u"P1;;hole;;0.1;;;;10;0;10.05;0;;S2;;;\"quoted\", and;"_s,    // empty id
    u"P1;H2;hole;MMC;0.1;10.1;10;10.01;10;0;9.99;0.01;;S1;;;;"_s, // part S1 again, its id twice
    u"P1;H3;pin;LMC;0.1;10.1;10;10.05;5;5;5.02;5.01;;S1;;;;"_s,
    u"P2;H1;hole;MMC;0.1;x;10;10.02;0;0;0.01;0.01;;S1;;;;"_s, // an error of its own
    u"P2;H2;hole;MMC;0.1;10.1;10;10.02;5;0;5.01;0;;S1;;no nominal for H2;;"_s, // reader's error
    u"P2;H3;hole;MMC;0.1;10.1;10;10.02;0;5;0;5.2;;S1;;;;"_s,
    u"  ;  ;;;;;;;;;;;;;;;;"_s, // blank too
    u"P2;H4;hole;MMC;0.1;10.1;10;10.02;5;5;5;5;;;;;;"_s,
};

} // namespace

class tst_PatternSave : public QObject
{
    Q_OBJECT

private slots:
    void everyOption_data();
    void everyOption();
    void fixtures_data();
    void fixtures();
};

void tst_PatternSave::everyOption_data()
{
    QTest::addColumn<int>("fit");
    QTest::addColumn<std::optional<double>>("maxShift");
    QTest::addColumn<std::optional<DecisionRule>>("rule");
    QTest::addColumn<std::optional<double>>("uncertainty");
    QTest::addColumn<char>("delimiter");
    const std::optional<double> none;
    const std::optional<DecisionRule> simple;
    QTest::newRow("no fit") << int(FitMode::None) << none << simple << none << ',';
    QTest::newRow("translate") << int(FitMode::Translate) << none << simple << none << ';';
    QTest::newRow("rotate, max shift")
        << int(FitMode::Rotate) << std::optional<double>(0.02) << simple << none << '\t';
    QTest::newRow("guarded, U") << int(FitMode::None) << none
                                << std::optional<DecisionRule>(DecisionRule::Guarded)
                                << std::optional<double>(0.005) << ',';
    QTest::newRow("rotate, guarded")
        << int(FitMode::Rotate) << none << std::optional<DecisionRule>(DecisionRule::Guarded)
        << none << ',';
    QTest::newRow("translate, U") << int(FitMode::Translate) << none << simple
                                  << std::optional<double>(0.01) << ',';
}

void tst_PatternSave::everyOption()
{
    QFETCH(int, fit);
    QFETCH(std::optional<double>, maxShift);
    QFETCH(std::optional<DecisionRule>, rule);
    QFETCH(std::optional<double>, uncertainty);
    QFETCH(char, delimiter);
    holvane::TPatternModel model;
    QList<holvane::SheetRow> rows;
    for (const QString &line : EveryOption)
        rows.append({line.split(u';'), QString()});
    model.setSheet({u"serial"_s, u"max_shift"_s, u"qif_error"_s, u"notes"_s, u"uncertainty"_s},
                   rows);
    model.setFit(FitMode(fit), maxShift);
    model.setDecisionRule(rule.value_or(DecisionRule::Simple), uncertainty);

    holvane::SheetSaveSettings settings;
    settings.comments = {u"# Part: bracket"_s, u"# a comment, with a comma"_s};
    settings.delimiter = delimiter;
    settings.fit = FitMode(fit);
    settings.maxShift = maxShift;
    settings.decisionRule = rule;
    settings.uncertainty = uncertainty;
    settings.hiddenColumns = {u"notes"_s};
    settings.capabilityTarget.ppk = 1.67;
    QString error;
    const QByteArray saved = holvane::sheet_csv_bytes(model, settings, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QVERIFY(saved.contains("no nominal for H2"));
    QCOMPARE(saved, batchOutput(saved, settings));
}

void tst_PatternSave::fixtures_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("fit");
    const QString dir = qEnvironmentVariable("HOLVANE_SOURCE_DIR") + u"/tests/fixtures/batch/"_s;
    for (const char *name :
         {"bolt-circle.csv", "capability.csv", "datum-hole-and-slot.csv", "plate-export.csv"})
        for (const FitMode fit :
             {FitMode::None, FitMode::Translate, FitMode::Rotate, FitMode::Datum})
            QTest::addRow("%s, fit %d", name, int(fit)) << dir + QLatin1String(name) << int(fit);
}

void tst_PatternSave::fixtures()
{
    QFETCH(QString, file);
    QFETCH(int, fit);
    const holvane::SheetReadResult read = holvane::read_sheet_file(file);
    QVERIFY2(read.ok(), qPrintable(read.error));
    holvane::TPatternModel model;
    model.setSheet(read.content.extraNames, read.content.rows);
    model.setFit(FitMode(fit), std::nullopt);
    holvane::SheetSaveSettings settings;
    settings.comments = read.content.comments;
    settings.delimiter = read.content.delimiter;
    settings.fit = FitMode(fit);
    QString error;
    const QByteArray saved = holvane::sheet_csv_bytes(model, settings, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(saved, batchOutput(saved, settings));
}

QTEST_MAIN(tst_PatternSave)
#include "tst_pattern_save.moc"

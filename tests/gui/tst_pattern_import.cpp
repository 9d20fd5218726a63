// SPDX-License-Identifier: MIT
// Everything a CMM file holds gets into the Pattern window: the Import dialog offers every
// column a sheet can have (the one list, pattern::sheet_columns()), so a datum file keeps its
// datum features and a file's serials make parts; a paste reads a CMM table's feature types, so
// a slot datum stays a slot, points out a Direction that counts for nothing, and says what it
// did in a message read whole.
#include "pattern/Columns.h"
#include "patternwin/dialogs/ImportDialog.h"
#include "patternwin/model/PatternModel.h"
#include "patternwin/views/SheetView.h"
#include "patternwin/window/PatternUnit.h"
#include "sheet/ImportGuess.h"
#include "support/PatternWindowTest.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QRadioButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;
using holvane::pattern::Column;
using holvane::pattern::Verdict;
using testsupport::whenModal;

namespace {

QString entryName(int entry)
{
    const std::string_view name = holvane::pattern::sheet_columns()[std::size_t(entry)].name;
    return QString::fromLatin1(name.data(), qsizetype(name.size()));
}

using testsupport::writeFile;

} // namespace

class tst_PatternImport : public testsupport::PatternWindowTest
{
    Q_OBJECT

private slots:
    void importOffersEveryColumn();
    void importedDatumFileKeepsItsDatumsAndSerials();
    void pasteOfCmmTableKeepsSlotDatum();
    void pasteMessageIsReadWhole();

private:
    QString cell(const QString &id, const QString &name) const
    {
        return model()->cellText(rowOf(id), model()->inputColumnNamed(name));
    }
};

// A file with a column of every name in the one list: the dialog has a box for each, each box
// has the file's column of that name, and each column lands in the sheet's column of that name.
void tst_PatternImport::importOffersEveryColumn()
{
    const int count = holvane::import_column_count();
    QStringList header, values;
    for (int entry = 0; entry < count; ++entry) {
        header << entryName(entry);
        values << u"v%1"_s.arg(entry);
    }
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"every.csv"_s);
    QVERIFY(writeFile(
        path, (u"Remark;"_s + header.join(u';') + u"\nr;"_s + values.join(u';') + u'\n').toUtf8()));
    QList<int> chosen;
    whenModal<TImportDialog>(m_form.get(), [&](TImportDialog *d) {
        for (int entry = 0; entry < count; ++entry) {
            auto *box = d->findChild<QComboBox *>(u"Map_"_s + entryName(entry));
            chosen << (box ? box->currentIndex() - 1 : -2);
        }
        d->Replace->setChecked(true);
        d->accept();
    });
    QVERIFY(m_form->importFile(path));
    QCOMPARE(m_reports, QStringList());
    QList<int> expected;
    for (int entry = 0; entry < count; ++entry)
        expected << entry + 1; // the file's column of that name, after Remark
    QCOMPARE(chosen, expected);
    for (int entry = 0; entry < count; ++entry) {
        const int column = model()->sheetColumn(entry);
        QVERIFY2(column >= 0, qPrintable(entryName(entry)));
        // The feature as the sheet takes it: v2 is no kind, so it is kept as it is.
        QCOMPARE(model()->cellText(0, column), u"v%1"_s.arg(entry));
    }
}

// A datum file exported with names of its own (Serial No, Type, Datum, MMB size, Direction)
// for two parts: imported, B and C are datum features (not features in ERROR), the slot stays a
// slot, and the serials make two parts.
void tst_PatternImport::importedDatumFileKeepsItsDatumsAndSerials()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"datums.csv"_s);
    QByteArray text = "Serial No;Name;Type;Mod;Tol;Dia Max;Dia Min;Actual Dia;Nominal X;"
                      "Nominal Y;Meas X;Meas Y;Datum;Direction\n";
    for (const QByteArray &serial : {QByteArray("S1"), QByteArray("S2")})
        text += serial + ";H1;Cylinder;;0.3;;;;20;20;20.05;20.02;;\n" + serial +
                ";H2;Cylinder;;0.3;;;;-20;20;-20.01;20.03;;\n" + serial +
                ";DB;Circle;MMB;;10.2;10.0;10.16;0;0;0;0;B;\n" + serial +
                ";DC;Slot;MMB;;8.2;8.0;8.10;50;0;50;0;C;0\n";
    QVERIFY(writeFile(path, text));
    whenModal<TImportDialog>(m_form.get(), [](TImportDialog *d) {
        d->Replace->setChecked(true);
        d->accept();
    });
    QVERIFY(m_form->importFile(path));
    QCOMPARE(m_reports, QStringList());
    QCOMPARE(model()->rowCount(), 8);
    QCOMPARE(model()->cellText(rowOf(u"DC"_s), int(Column::Feature)), u"slot"_s);
    QCOMPARE(model()->cellText(rowOf(u"H1"_s), int(Column::Feature)), u"hole"_s);
    QCOMPARE(cell(u"DC"_s, u"direction"_s), u"0"_s);
    for (int r = 0; r < model()->rowCount(); ++r) {
        const QString id = model()->cellText(r, int(Column::Id));
        const Verdict verdict = model()->result(r)->verdict;
        QVERIFY2(id.startsWith(u'D') ? verdict == Verdict::Datum : verdict != Verdict::Error,
                 qPrintable(id));
    }
    QVERIFY(model()->serialColumn() >= 0);
    QCOMPARE(model()->parts(), (QStringList{u"S1"_s, u"S2"_s}));
}

// A CMM table pasted with its Type column: the kinds become the sheet's, the slot datum is a
// slot and a datum; the Direction given to a hole is kept and pointed out.
void tst_PatternImport::pasteOfCmmTableKeepsSlotDatum()
{
    pasteAt(0, 0,
            u"Name\tType\tModifier\tTol\tDia Max\tDia Min\tActual Dia\tNominal X\t"
            "Nominal Y\tMeas X\tMeas Y\tDatum\tDirection\n"
            "H1\tCylinder\t\t0.3\t\t\t\t20\t20\t20.05\t20.02\t\t\n"
            "H2\tcircle\t\t0.3\t\t\t\t-20\t20\t-20.01\t20.03\t\t45\n"
            "DB\tBoss\tMMB\t\t10.2\t10.0\t10.0\t0\t0\t0\t0\tB\t\n"
            "DC\tSlot\tMMB\t\t8.2\t8.0\t8.10\t50\t0\t50\t0\tC\t0\n"_s);
    QCOMPARE(model()->cellText(rowOf(u"H1"_s), int(Column::Feature)), u"hole"_s);
    QCOMPARE(model()->cellText(rowOf(u"DB"_s), int(Column::Feature)), u"pin"_s);
    QCOMPARE(model()->cellText(rowOf(u"DC"_s), int(Column::Feature)), u"slot"_s);
    QCOMPARE(model()->result(rowOf(u"DC"_s))->verdict, Verdict::Datum);
    QCOMPARE(model()->result(rowOf(u"DB"_s))->verdict, Verdict::Datum);
    // H2's direction stays in its cell, and the message says it counts for nothing there.
    QCOMPARE(cell(u"H2"_s, u"direction"_s), u"45"_s);
    const QString message = m_form->PasteMessage->text();
    QVERIFY2(message.contains(u"Type \u2192 Feature"_s), qPrintable(message));
    QVERIFY2(message.contains(u"A Direction counts for a slot or tab only; H2 is no slot or tab"_s),
             qPrintable(message));
    QVERIFY(m_form->PasteMessage->isVisible());
}

// The paste's message names every column it placed; in a narrow window it wraps onto more
// lines and is shown whole rather than cut at the window's edge.
void tst_PatternImport::pasteMessageIsReadWhole()
{
    m_form->resize(520, m_form->height());
    pasteAt(0, 0,
            u"Point\tRemark\tNominal X\tNominal Y\tMeas X\tMeas Y\tTol\tDia Max\t"
            "Dia Min\tActual Dia\n"
            "P1\tok\t0\t0\t0.01\t0\t0.1\t10.1\t10\t10.05\n"_s);
    QCoreApplication::processEvents();
    QLabel *label = m_form->PasteMessage;
    const QString message = label->text();
    QVERIFY2(message.startsWith(u"Not pasted: no column of the sheet took Remark."_s),
             qPrintable(message));
    QVERIFY2(message.endsWith(u"Actual Dia \u2192 Size."_s), qPrintable(message));
    QVERIFY(label->wordWrap());
    QVERIFY(label->isVisible());
    // Every line of it fits: the label is as tall as its text needs at its width, which is more
    // than one line here.
    QTRY_VERIFY2(
        label->height() >= label->heightForWidth(label->width()),
        qPrintable(u"%1 < %2"_s.arg(label->height()).arg(label->heightForWidth(label->width()))));
    QVERIFY(label->height() > 2 * label->fontMetrics().height());
    QVERIFY(label->geometry().right() <= m_form->statusBar()->width());
}

QTEST_MAIN(tst_PatternImport)
#include "tst_pattern_import.moc"

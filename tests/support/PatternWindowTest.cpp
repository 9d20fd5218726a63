// SPDX-License-Identifier: MIT
#include "support/PatternWindowTest.h"

#include "app/AppSetup.h"
#include "app/OpenFiles.h"
#include "pattern/Columns.h"
#include "patternwin/views/SheetView.h"
#include "patternwin/window/PatternUnit.h"

#include <QApplication>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace testsupport {

// Gives each test function a window of its own and drives it with key events, direct calls and
// reads of the model. model() and sheet() go through m_form, so the helpers that use them work
// only between openWindow() and closeWindow(). Typed input takes one path: go() makes a cell
// current, keys() sends characters to the focused widget, and key() ends the edit and runs the
// event loop so that a following read sees the result. Reading helpers ask the model, not the
// painted sheet.
const QString boltCircleCsv =
    u"id\tfeature\tmodifier\ttolerance\tsize_max\tsize_min\tsize\tx\ty\tmx\tmy\n"
    "H1\thole\tMMC\t0.1\t10.1\t10\t10.012\t50\t0\t50.0140\t0.0085\n"
    "H2\thole\tMMC\t0.1\t10.1\t10\t10.008\t25\t43.3013\t24.9939\t43.3040\n"
    "H3\thole\tMMC\t0.1\t10.1\t10\t10.015\t-25\t43.3013\t-25.0021\t43.2875\n"
    "H4\thole\tMMC\t0.1\t10.1\t10\t10.010\t-50\t0\t-49.9430\t-0.0055\n"
    "H5\thole\tMMC\t0.1\t10.1\t10\t10.006\t-25\t-43.3013\t-24.9749\t-43.3200\n"
    "H6\thole\tMMC\t0.1\t10.1\t10\t10.011\t25\t-43.3013\t25.0301\t-43.2995\n"_s;

PatternWindowTest::PatternWindowTest() = default;
// Defined here, where TPatternForm is a complete type: the header only declares it, and the
// unique_ptr needs the full type to delete the window.
PatternWindowTest::~PatternWindowTest() = default;

void PatternWindowTest::initTestCase()
{
    holvane::setup_application();
}

void PatternWindowTest::openWindow(QSize size)
{
    // QtTest runs the functions of a class on one object, so reports of the previous function
    // would still be in the list.
    m_reports.clear();
    // Recording starts before the window is built, so that a report made during its construction
    // is caught too.
    m_capture.emplace(m_reports);
    m_form = std::make_unique<TPatternForm>();
    // A default QSize is invalid (-1 x -1) and leaves the window at its own size.
    if (size.isValid())
        m_form->resize(size);
    m_form->show();
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    sheet()->setFocus();
}

void PatternWindowTest::closeWindow()
{
    holvane::setPatternFileOpener({});
    // The window goes while recording is still on, so a report made as it closes also lands in
    // m_reports.
    m_form.reset();
    m_capture.reset();
}

holvane::TPatternModel *PatternWindowTest::model() const
{
    return m_form->Model;
}

TPatternSheetView *PatternWindowTest::sheet() const
{
    return m_form->Sheet;
}

QString PatternWindowTest::display(int row, int column) const
{
    return model()->data(model()->index(row, column), Qt::DisplayRole).toString();
}

QString PatternWindowTest::result(int row, holvane::ResultField field) const
{
    return display(row, model()->columnOf(field));
}

QVariant PatternWindowTest::resultRole(int row, holvane::ResultField field, int role) const
{
    return model()->data(model()->index(row, model()->columnOf(field)), role);
}

QString PatternWindowTest::num(QString text) const
{
    return text.replace(u'.', model()->decimalPoint());
}

QStringList PatternWindowTest::column(int c) const
{
    QStringList texts;
    for (int r = 0; r < model()->rowCount(); ++r)
        texts << model()->cellText(r, c);
    return texts;
}

int PatternWindowTest::rowOf(const QString &id) const
{
    for (int r = 0; r < model()->rowCount(); ++r)
        if (model()->cellText(r, int(holvane::pattern::Column::Id)) == id)
            return r;
    return -1;
}

void PatternWindowTest::keys(const QString &text)
{
    // The focus widget is looked up again for each character, because the first one may open an
    // editor that takes the focus. Characters outside Latin-1 have no key here.
    for (const QChar c : text)
        QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
}

void PatternWindowTest::key(Qt::Key k, Qt::KeyboardModifiers modifiers)
{
    QTest::keyClick(QApplication::focusWidget(), k, modifiers);
    QCoreApplication::processEvents();
}

void PatternWindowTest::go(int row, int column) const
{
    if (!m_form->isActiveWindow()) {
        m_form->activateWindow();
        // On failure QVERIFY leaves only go(); the calling helper carries on with its next step.
        QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    }
    sheet()->setFocus();
    sheet()->setCurrentIndex(model()->index(row, column));
}

void PatternWindowTest::goNewRow(int column) const
{
    go(model()->rowCount() - 1, column);
    key(Qt::Key_Return);
    // rowCount() is read again after Enter: with 6 rows before and one added, the current cell
    // must be in row 6, same column.
    QCOMPARE(sheet()->currentIndex(), model()->index(model()->rowCount() - 1, column));
}

void PatternWindowTest::type(int row, int column, const QString &text) const
{
    go(row, column);
    keys(text);
    key(Qt::Key_Return);
}

void PatternWindowTest::pasteAt(int row, int column, const QString &text) const
{
    go(row, column);
    // pasteText() is given no position, so go() has to set the current cell first. The clipboard
    // is not involved.
    m_form->pasteText(text);
}

} // namespace testsupport

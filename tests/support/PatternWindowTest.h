// SPDX-License-Identifier: MIT
#pragma once

// The Pattern window as its tests open it. A test class derived from PatternWindowTest gets, for
// each test function, a new TPatternForm shown and active with the keyboard in its sheet
// (m_form), the program's error reports recorded in m_reports instead of shown, and the steps a
// user drives the sheet with; the window goes at the end of each function. A test that needs
// more around its functions declares its own initTestCase(), init() or cleanup() slot, which
// QtTest then runs instead of this one's, and calls holvane::setup_application(), openWindow()
// or closeWindow() in it.

#include "patternwin/model/PatternModel.h"
#include "support/GuiTest.h"

#include <QObject>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <optional>

class TPatternForm;
class TPatternSheetView;

namespace testsupport {

// The README's bolt circle: six holes at MMC on a circle of 100, H4 out of its zone where
// measured and inside after the translate-and-rotate fit, every hole passing after it.
extern const QString boltCircleCsv;

class PatternWindowTest : public QObject
{
    Q_OBJECT

public:
    PatternWindowTest();
    ~PatternWindowTest() override;

private slots:
    void initTestCase();
    void init() { openWindow(); }
    void cleanup() { closeWindow(); }

protected:
    // A new window, resized first when size is given, shown and active, its sheet focused;
    // reports are recorded from here on.
    void openWindow(QSize size = {});
    // The window goes, then the recording of reports, and a pattern-file opener a test wired to
    // a main window.
    void closeWindow();

    holvane::TPatternModel *model() const;
    TPatternSheetView *sheet() const;
    // What a cell shows, and what a result column shows or holds in role.
    QString display(int row, int column) const;
    QString result(int row, holvane::ResultField field) const;
    QVariant resultRole(int row, holvane::ResultField field, int role) const;
    // "0.0100" with the locale's decimal separator, as the sheet shows numbers.
    QString num(QString text) const;
    // Every row's text of the input column c.
    QStringList column(int c) const;
    // The first row whose ID is id, or -1.
    int rowOf(const QString &id) const;

    // Keys go to the widget with the keyboard focus: the sheet, then the cell's editor.
    static void keys(const QString &text);
    // An edit ended with Enter is committed from the event loop, as with a real keyboard.
    static void key(Qt::Key k, Qt::KeyboardModifiers modifiers = {});
    // The keyboard into the sheet at the cell (row, column); after a dialog the window is made
    // active again first, as the window manager would.
    void go(int row, int column) const;
    // The current cell goes into a new row below the last, as Enter on the last row does.
    void goNewRow(int column) const;
    // Text typed into a cell as a user types it: the cell's editor opened by the keys, then Enter.
    void type(int row, int column, const QString &text) const;
    // Tab-separated text pasted at the cell (row, column), as Ctrl+V pastes it.
    void pasteAt(int row, int column, const QString &text) const;
    void pasteBoltCircle() const { pasteAt(0, 0, boltCircleCsv); }

    std::unique_ptr<TPatternForm> m_form;
    QStringList m_reports;

private:
    std::optional<CapturedReports> m_capture;
};

} // namespace testsupport

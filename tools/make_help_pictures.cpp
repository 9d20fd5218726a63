// SPDX-License-Identifier: MIT
// Renders our own main window offscreen in the states the help page shows and writes the
// three pictures into the given folder (the repository's resources/). Not a build step: run it
// whenever the main window's look changes, and commit the pictures.
//   QT_QPA_PLATFORM=offscreen make-help-pictures resources      (or: make help-pictures)
#include "app/AppSetup.h"
#include "app/MainUnit.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QTest>
#include <QTextStream>

namespace {

QTextStream &err()
{
    static QTextStream stream(stderr);
    return stream;
}

struct BoxEntry
{
    QLineEdit *box;
    const char *text;
};

// Puts the window in a state: the check boxes first, then every box emptied and filled in,
// as a user would type them; the window recomputes on each change.
// False when the windows could not be activated as needed.
bool enter(TMainForm &form, bool diameter, bool mmc, std::initializer_list<BoxEntry> entries)
{
    form.activateWindow();
    if (!QTest::qWaitForWindowActive(&form)) {
        err() << "the main window does not become active\n";
        return false;
    }
    form.ClearButtonClick();
    form.DiaCheckbox->setChecked(diameter);
    form.MMCCheckbox->setChecked(mmc);
    for (const BoxEntry &entry : entries)
        entry.box->setText(QString::fromUtf8(entry.text));
    // No text cursor in the picture: another window takes the activation, as when the user
    // has moved on to the help page.
    static QWidget *elsewhere = [] {
        auto *window = new QWidget;
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->resize(10, 10);
        return window;
    }();
    elsewhere->show();
    elsewhere->activateWindow();
    const bool moved = QTest::qWaitForWindowActive(elsewhere);
    QApplication::processEvents();
    if (!moved)
        err() << "the main window keeps the activation\n";
    return moved;
}

// Checks that the window shows what the help page says the picture shows; a changed main
// window must not silently give the page a wrong picture.
bool expect(const QLabel *label, const char *text, const char *picture)
{
    if (label->text() == QString::fromUtf8(text))
        return true;
    err() << picture << ": " << label->objectName() << " shows \"" << label->text()
          << "\" instead of \"" << text << "\"\n";
    return false;
}

// The client area (below the menu bar), as the screen shows it.
QPixmap grabClient(TMainForm &form, const QRect &rect)
{
    return form.centralWidget()->grab(rect);
}

bool save(const QPixmap &picture, const QDir &folder, const char *name)
{
    const QString path = folder.filePath(QString::fromUtf8(name));
    if (!picture.save(path, "PNG")) {
        err() << "cannot write " << QDir::toNativeSeparators(path) << "\n";
        return false;
    }
    err() << "wrote " << QDir::toNativeSeparators(path) << " (" << picture.width() << " x "
          << picture.height() << ")\n";
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    holvane::setup_application();
    if (argc != 2) {
        err() << "usage: make-help-pictures RESOURCE-FOLDER\n";
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    if (!folder.exists()) {
        err() << "no folder " << argv[1] << "\n";
        return 2;
    }

    TMainForm form;
    MainForm = &form;
    form.show();
    if (!QTest::qWaitForWindowExposed(&form))
        return 1;
    const QSize client = form.centralWidget()->size();
    if (client != QSize(564, 334)) {
        err() << "the client area is " << client.width() << " x " << client.height()
              << ", not 564 x 334\n";
        return 1;
    }
    // The scaled layout sits at (2, 2); the pictures of the whole window start there.
    const QRect wholeWindow(2, 2, 560, 325);
    // The hole-diameter boxes with their captions and the basic value beside them.
    const QRect topLeftCorner(14, 0, 172, 90);

    bool ok = true;

    // The worked example: diameter mode with MMC, everything within tolerance.
    ok = enter(form, true, true,
               {{form.Tolerance, "0.005"},
                {form.MaxHoleDia, ".255"},
                {form.MinHoleDia, ".250"},
                {form.ActualHoleDia, ".2525"},
                {form.MaxYDim, "1.250"},
                {form.MinYDim, "1.240"},
                {form.ActualYDim, "1.246"},
                {form.MaxXDim, "1.500"},
                {form.MinXDim, "1.495"},
                {form.ActualXDim, "1.4975"}}) &&
         ok;
    ok = expect(form.MidDiaLabel, "(0.2525)", "Image1") && ok;
    ok = expect(form.MidYLabel, "(1.2450)", "Image1") && ok;
    ok = expect(form.MidXLabel, "(1.4975)", "Image1") && ok;
    ok = expect(form.HolvaneLabel, "0.0020", "Image1") && ok;
    ok = expect(form.TPMMCLabel, "0.0000", "Image1") && ok;
    ok = save(grabClient(form, wholeWindow), folder, "help-image1.png") && ok;

    // The short-cut method: only the tolerance and the deviations in X and Y.
    ok = enter(form, true, false,
               {{form.Tolerance, "0.01"}, {form.ActualYDim, "0.005"}, {form.ActualXDim, ".005"}}) &&
         ok;
    ok = expect(form.MidDiaLabel, "(0.0000)", "Image4") && ok;
    ok = expect(form.HolvaneLabel, "0.0141", "Image4") && ok;
    ok = expect(form.TPMMCLabel, "---", "Image4") && ok;
    ok = save(grabClient(form, wholeWindow), folder, "help-image4.png") && ok;

    // The plus/minus notation in the hole diameter's max box.
    ok = enter(form, true, false, {{form.MaxHoleDia, ".2525+-.005"}}) && ok;
    ok = expect(form.MidDiaLabel, "(0.2525)", "Image2") && ok;
    if (!form.MinHoleDia->text().isEmpty()) {
        err() << "Image2: MinHoleDia is not empty\n";
        ok = false;
    }
    ok = save(grabClient(form, topLeftCorner), folder, "help-image2.png") && ok;

    MainForm = nullptr;
    return ok ? 0 : 1;
}

// SPDX-License-Identifier: MIT
#include "app/AppSetup.h"
#include "app/CommandLine.h"
#include "app/MainUnit.h"
#include "app/OpenFiles.h"
#include "patternwin/window/PatternUnit.h"
#include "windows/AboutUnit.h"
#include "windows/HelpFormUnit.h"

#include <QApplication>

#include <cstdio>
#include <memory>

namespace {

int answer(const holvane::CommandLineAnswer &answer)
{
    std::fputs(answer.text.toLocal8Bit().constData(), answer.toStandardError ? stderr : stdout);
    return answer.exitCode;
}

} // namespace

int main(int argc, char *argv[])
{
    // --help and --version are answered before the application exists, so they need no display.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    if (const auto early = holvane::early_answer(arguments))
        return answer(*early);

    QApplication app(argc, argv);
    const holvane::StartRequest request = holvane::start_request(QCoreApplication::arguments());
    if (request.answer)
        return answer(*request.answer);
    holvane::setup_application();
    // The desktop entry that the windows belong to (resources/linux/holvane.desktop); their icon
    // is set once the main window has first painted (holvane::set_application_icon).
    QGuiApplication::setDesktopFileName(QStringLiteral("holvane"));

    // The main window; its construction runs its FormCreate, which computes the results for the
    // empty boxes. The help window, the About box and the Pattern window are built when they are
    // first wanted, so that a start pays for the main window only; each then lives until the
    // program ends.
    MainForm = new TMainForm;
    holvane::after_first_paint(*MainForm, holvane::set_application_icon);
    std::unique_ptr<THelpForm> helpForm;
    std::unique_ptr<TAboutBox> aboutBox;
    std::unique_ptr<TPatternForm> patternForm;

    // Closing the main window ends the program at once, also while the help window is open
    // (once the Pattern window's unsaved rows are saved or given up).
    QObject::connect(MainForm, &TMainForm::closed, &app, [] { QCoreApplication::exit(0); });
    holvane::connect_windows(
        *MainForm,
        [&helpForm] {
            helpForm = std::make_unique<THelpForm>();
            helpForm->setAttribute(Qt::WA_QuitOnClose, false);
            HelpForm = helpForm.get();
            return HelpForm;
        },
        [&aboutBox] {
            aboutBox = std::make_unique<TAboutBox>();
            aboutBox->setAttribute(Qt::WA_QuitOnClose, false);
            AboutBox = aboutBox.get();
            return AboutBox;
        },
        [&patternForm] {
            patternForm = std::make_unique<TPatternForm>();
            patternForm->setAttribute(Qt::WA_QuitOnClose, false);
            return patternForm.get();
        });

    MainForm->show();
    // Files named on the command line open once the window is up, each where it belongs; one
    // that cannot be read is reported then, and the program goes on.
    holvane::open_files_when_shown(*MainForm, request.files);
    const int code = app.exec();
    patternForm.reset();
    AboutBox = nullptr;
    aboutBox.reset();
    HelpForm = nullptr;
    helpForm.reset();
    delete MainForm;
    return code;
}

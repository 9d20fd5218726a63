// SPDX-License-Identifier: MIT
#include "app/AppSetup.h"

#include "app/MainUnit.h"
#include "app/OpenFiles.h"
#include "compute/CalculateRun.h"
#include "patternwin/window/PatternUnit.h"
#include "windows/AboutUnit.h"
#include "windows/AppInfo.h"
#include "windows/HelpFormUnit.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFont>
#include <QIcon>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QStyle>
#include <QStyleFactory>

#include <memory>
#include <utility>

namespace holvane {

void setup_application()
{
    QCoreApplication::setApplicationName(QStringLiteral("Holvane"));
    QCoreApplication::setApplicationVersion(applicationVersion());
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));

    QFont font(QStringLiteral("Liberation Sans"));
    // Should the font be missing, fall back on the closest sans rather than a wider one.
    font.setStyleHint(QFont::SansSerif);
    font.setFamilies(
        {QStringLiteral("Liberation Sans"), QStringLiteral("Arial"), QStringLiteral("Helvetica")});
    font.setPixelSize(ApplicationFontPixels);
    QApplication::setFont(font);
}

void set_application_icon()
{
    QIcon icon;
    for (const int size : {16, 24, 32, 48, 64, 128})
        icon.addFile(QStringLiteral(":/icons/%1x%1/apps/holvane.png").arg(size), QSize(size, size));
    QApplication::setWindowIcon(icon);
}

namespace {

// Waits for the window's first paint event, then queues the work behind it: the queued call
// runs once the painted picture has been flushed to the screen.
class FirstPaintWatch final : public QObject
{
public:
    FirstPaintWatch(QWidget &window, std::function<void()> work)
        : QObject(&window)
        , m_work(std::move(work))
    {
        window.installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            QMetaObject::invokeMethod(
                this,
                [this] {
                    const std::function<void()> work = std::move(m_work);
                    deleteLater();
                    work();
                },
                Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_work;
};

} // namespace

void after_first_paint(QWidget &window, std::function<void()> work)
{
    new FirstPaintWatch(window, std::move(work));
}

namespace {

// A window that is built by the first call, or one that exists already; nullptr once it is gone
// (or when building it gave none).
template <typename Window> using WindowSource = std::function<Window *()>;

template <typename Window> WindowSource<Window> built_on_first_use(std::function<Window *()> make)
{
    struct Lazy
    {
        std::function<Window *()> make;
        QPointer<Window> window;
    };
    auto state = std::make_shared<Lazy>(Lazy{std::move(make), {}});
    return [state]() -> Window * {
        if (state->make)
            state->window = std::exchange(state->make, {})();
        return state->window;
    };
}

template <typename Window> WindowSource<Window> existing(Window &window)
{
    return [pointer = QPointer<Window>(&window)]() -> Window * {
        return pointer;
    };
}

void connect_help_and_about(TMainForm &main, const WindowSource<THelpForm> &help,
                            const WindowSource<TAboutBox> &about)
{
    const auto showHelp = [help, &main] {
        if (THelpForm *form = help())
            form->showHelp(&main);
    };
    QObject::connect(&main, &TMainForm::helpRequested, &main, showHelp);
    // F1 opens the help on where the user is: the main window's page from the main window.
    auto *mainHelpKey = new QShortcut(QKeySequence::HelpContents, &main);
    QObject::connect(mainHelpKey, &QShortcut::activated, &main, showHelp);
    QObject::connect(&main, &TMainForm::aboutRequested, &main, [about] {
        if (TAboutBox *box = about())
            box->exec();
    });
}

// F1 in the Pattern window: its own topic, or the fits' from the fit's controls.
void connect_pattern_help(TPatternForm &pattern, const WindowSource<THelpForm> &help)
{
    auto *patternHelpKey = new QShortcut(QKeySequence::HelpContents, &pattern);
    QObject::connect(patternHelpKey, &QShortcut::activated, &pattern, [help, &pattern] {
        THelpForm *form = help();
        if (!form)
            return;
        const QWidget *focus = pattern.focusWidget();
        const bool onFit = focus && (focus == pattern.FitMode || focus == pattern.MaxShift ||
                                     focus == pattern.DatumShiftButton);
        form->showTopic(onFit ? help::Topic::Fits : help::Topic::PatternWindow, &pattern);
    });
}

// The Pattern window's connections; it is wired on its first use, or at once (now).
void connect_pattern_window(TMainForm &main, const WindowSource<THelpForm> &help,
                            std::function<TPatternForm *()> make, bool now)
{
    const WindowSource<TPatternForm> built = built_on_first_use(std::move(make));
    auto wired = std::make_shared<bool>(false);
    const auto window = [built, wired, help, &main]() -> TPatternForm * {
        TPatternForm *pattern = built();
        if (pattern && !std::exchange(*wired, true)) {
            pattern->setMainWindowSource([&main] { return main.current_inputs(); });
            connect_pattern_help(*pattern, help);
            // Files dropped on the Pattern window open where they belong, as on the main
            // window.
            accept_file_drops(*pattern, main);
        }
        return pattern;
    };
    if (now)
        window();
    QObject::connect(&main, &TMainForm::patternRequested, &main, [window] {
        if (TPatternForm *pattern = window()) {
            pattern->show();
            pattern->raise();
            pattern->activateWindow();
        }
    });
    // A Pattern window never built has no rows to lose; asking for it here would build it.
    main.setCloseQuery(
        [wired, built] { return !*wired || !built() || built()->maySaveOrDiscard(); });
    // Pattern files named on the command line or dropped on the main window open there, once
    // its unsaved rows are saved or given up.
    setPatternFileOpener([window](const QString &path) {
        TPatternForm *pattern = window();
        if (!pattern)
            return;
        pattern->show();
        pattern->raise();
        pattern->activateWindow();
        if (pattern->maySaveOrDiscard())
            pattern->openFile(path);
    });
}

} // namespace

void connect_windows(TMainForm &main, THelpForm &help, TAboutBox &about,
                     std::function<TPatternForm *()> makePattern)
{
    connect_windows(main, existing(help), existing(about), std::move(makePattern));
}

void connect_windows(TMainForm &main, THelpForm &help, TAboutBox &about, TPatternForm *pattern)
{
    connect_help_and_about(main, existing(help), existing(about));
    if (pattern)
        connect_pattern_window(
            main, existing(help), [pattern] { return pattern; }, true);
}

void connect_windows(TMainForm &main, std::function<THelpForm *()> makeHelp,
                     std::function<TAboutBox *()> makeAbout,
                     std::function<TPatternForm *()> makePattern)
{
    const WindowSource<THelpForm> help = built_on_first_use(std::move(makeHelp));
    connect_help_and_about(main, help, built_on_first_use(std::move(makeAbout)));
    if (makePattern)
        connect_pattern_window(main, help, std::move(makePattern), false);
}

} // namespace holvane

// SPDX-License-Identifier: MIT
#include "app/MainUnit.h"

#include "app/MainDesign.h"
#include "app/MainWorking.h"
#include "app/OpenFiles.h"
#include "geometry/ResizeRule.h"
#include "text/NumberFormat.h"
#include "widgets/BoxTextValidator.h"
#include "widgets/ErrorReport.h"
#include "widgets/RecentFiles.h"
#include "widgets/ScaledLayout.h"
#include "widgets/Shapes.h"
#include "widgets/StyleNames.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFile>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMetaObject>
#include <QPushButton>
#include <QScreen>
#include <QWindow>

#include <exception>
#include <utility>

TMainForm *MainForm = nullptr;
QString MyAppData;

namespace {

// The text of whatever a run threw.
QString failure_text(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return TMainForm::tr("Unknown error");
    }
}

template <typename T> T *control(QWidget *content, const char *name)
{
    T *found = content->findChild<T *>(QLatin1StringView(name));
    Q_ASSERT_X(found, "TMainForm", name);
    return found;
}

} // namespace

TMainForm::TMainForm(QWidget *parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(tr("Holvane"));
    m_decimalPoint = holvane::decimal_point();

    build_controls();
    holvane::prepare_working_labels(*this, m_decimalPoint);
    build_menu();
    wire_events();
    holvane::accept_file_drops(*this);

    QFile sheet(QStringLiteral(":/mainform.qss"));
    if (sheet.open(QIODevice::ReadOnly | QIODevice::Text))
        setStyleSheet(QString::fromUtf8(sheet.readAll()));

    // Client area 564 x 334 below the menu bar.
    resize(holvane::MinClientWidth, holvane::MinClientHeight + menuBar()->sizeHint().height());
    FormCreate();
}

TMainForm::~TMainForm()
{
    // The base class's destructor moves the focus away from a box, whose editingFinished would
    // then run this window's handlers on a half-destroyed object: take the boxes' signals and
    // event filters away first.
    for (QLineEdit *box : std::as_const(m_boxes)) {
        disconnect(box, nullptr, this, nullptr);
        box->removeEventFilter(this);
    }
    disconnect(DiaCheckbox, nullptr, this, nullptr);
    disconnect(MMCCheckbox, nullptr, this, nullptr);
    centralWidget()->removeEventFilter(this);
}

void TMainForm::build_controls()
{
    // The client area: everything below the menu bar. Its size drives the resize rule.
    auto *client = new QWidget(this);
    client->setObjectName(QStringLiteral("ClientArea"));
    client->setMinimumSize(holvane::MinClientWidth, holvane::MinClientHeight);
    setCentralWidget(client);

    // The design surface is a window of its own so that the scaled layout can host it, and a
    // child of the form so that findChild and the form's style sheet reach every control.
    Content = new QWidget(this, Qt::Window);
    Content->setObjectName(QStringLiteral("Content"));
    Content->setAutoFillBackground(true);
    build_main_design(Content);

    ScaledLayout1 = new TScaledLayout(Content, MainDesignWidth, MainDesignHeight, client);
    ScaledLayout1->setObjectName(QStringLiteral("ScaledLayout1"));
    ScaledLayout1->move(MainLayoutLeft, MainLayoutTop);

    Tolerance = control<QLineEdit>(Content, "Tolerance");
    MaxHoleDia = control<QLineEdit>(Content, "MaxHoleDia");
    MinHoleDia = control<QLineEdit>(Content, "MinHoleDia");
    MaxYDim = control<QLineEdit>(Content, "MaxYDim");
    MinYDim = control<QLineEdit>(Content, "MinYDim");
    MaxXDim = control<QLineEdit>(Content, "MaxXDim");
    MinXDim = control<QLineEdit>(Content, "MinXDim");
    ActualHoleDia = control<QLineEdit>(Content, "ActualHoleDia");
    ActualYDim = control<QLineEdit>(Content, "ActualYDim");
    ActualXDim = control<QLineEdit>(Content, "ActualXDim");
    m_boxes = {Tolerance, MaxHoleDia, MinHoleDia,    MaxYDim,    MinYDim,
               MaxXDim,   MinXDim,    ActualHoleDia, ActualYDim, ActualXDim};
    for (QLineEdit *box : std::as_const(m_boxes))
        box->setValidator(new TBoxTextValidator(box));

    DiaCheckbox = control<QCheckBox>(Content, "DiaCheckbox");
    MMCCheckbox = control<QCheckBox>(Content, "MMCCheckbox");
    DiaCheckbox->setChecked(true);

    MidDiaLabel = control<QLabel>(Content, "MidDiaLabel");
    MidYLabel = control<QLabel>(Content, "MidYLabel");
    MidXLabel = control<QLabel>(Content, "MidXLabel");
    HolvaneLabel = control<QLabel>(Content, "HolvaneLabel");
    BonusLabel = control<QLabel>(Content, "BonusLabel");
    TPMMCLabel = control<QLabel>(Content, "TPMMCLabel");
    Label6 = control<QLabel>(Content, "Label6");

    HelpButton = control<QPushButton>(Content, "HelpButton");
    HelpButton->setToolTip(tr("Help"));
    ClearButton = control<QPushButton>(Content, "ClearButton");
    PrintButton = control<QPushButton>(Content, "PrintButton");
    CloseButton = control<QPushButton>(Content, "CloseButton");

    DiaRectangle = control<TShape>(Content, "DiaRectangle");
    MMCRectangle = control<TShape>(Content, "MMCRectangle");
    DiaRectangle->setVisible(DiaCheckbox->isChecked());
    MMCRectangle->setVisible(MMCCheckbox->isChecked());
}

void TMainForm::build_menu()
{
    // Alt+S opens the menu (the title shows "System" with the S underlined), and so does F10.
    MenuItem1 = menuBar()->addMenu(tr("&System"));
    MenuItem1->setObjectName(QStringLiteral("MenuItem1"));

    const auto item = [this](QAction *&action, const char *name, const QString &text,
                             const QKeySequence &shortcut) {
        action = MenuItem1->addAction(text);
        action->setObjectName(QLatin1StringView(name));
        action->setShortcut(shortcut);
    };
    item(MenuOpen, "MenuOpen", tr("Open"), QKeySequence(Qt::CTRL | Qt::Key_O));
    MenuRecent = MenuItem1->addMenu(tr("Open Recent"));
    MenuRecent->setObjectName(QStringLiteral("MenuRecent"));
    RecentFiles = new TRecentFiles(
        MenuRecent, QStringLiteral("main/recentFiles"),
        [this](const QString &path) {
            holvane::runReported([this, path] {
                if (!load_from(path))
                    RecentFiles->remove(path);
            });
        },
        this);
    item(MenuSave, "MenuSave", tr("Save"), QKeySequence(Qt::CTRL | Qt::Key_S));
    item(MenuReport, "MenuReport", tr("Report..."), QKeySequence(Qt::CTRL | Qt::Key_R));
    item(MenuPattern, "MenuPattern", tr("Pattern..."), QKeySequence(Qt::CTRL | Qt::Key_T));
    item(MenuHelp, "MenuHelp", tr("Help"), {});
    item(MenuAbout, "MenuAbout", tr("About"), {});
    item(MenuOnTop, "MenuOnTop", tr("Stay On Top"), {});
    item(MenuQuit, "MenuQuit", tr("Quit"), QKeySequence(Qt::CTRL | Qt::Key_Q));

    auto *openMenu = new QAction(this);
    openMenu->setObjectName(QStringLiteral("MenuKey"));
    openMenu->setShortcut(QKeySequence(Qt::Key_F10));
    addAction(openMenu);
    connect(openMenu, &QAction::triggered, this,
            [this] { menuBar()->setActiveAction(MenuItem1->menuAction()); });

    MenuOnTop->setCheckable(true);
    MenuOnTop->setChecked(false);
    // Quit works from any window of the program, the help window included.
    MenuQuit->setShortcutContext(Qt::ApplicationShortcut);
}

void TMainForm::wire_events()
{
    for (QLineEdit *box : std::as_const(m_boxes)) {
        // textChanged: every change of the text, typed or set by the program (a set to the
        // text the box already holds emits nothing). editingFinished: Enter, or the box left
        // after an edit.
        connect(box, &QLineEdit::textChanged, this, [this, box] { ToleranceChangeTracking(box); });
        connect(box, &QLineEdit::editingFinished, this, [this, box] { ToleranceChange(box); });
        box->installEventFilter(this);
    }
    // A check box's handler runs on every change of its state and again on a click.
    connect(DiaCheckbox, &QCheckBox::toggled, this, &TMainForm::DiaCheckboxClick);
    connect(DiaCheckbox, &QCheckBox::clicked, this, &TMainForm::DiaCheckboxClick);
    connect(MMCCheckbox, &QCheckBox::toggled, this, &TMainForm::MMCCheckboxChange);
    connect(MMCCheckbox, &QCheckBox::clicked, this, &TMainForm::MMCCheckboxChange);

    connect(HelpButton, &QPushButton::clicked, this, &TMainForm::HelpButtonClick);
    connect(ClearButton, &QPushButton::clicked, this, &TMainForm::ClearButtonClick);
    connect(PrintButton, &QPushButton::clicked, this, &TMainForm::PrintButtonClick);
    connect(CloseButton, &QPushButton::clicked, this, &TMainForm::CloseButtonClick);

    connect(MenuOpen, &QAction::triggered, this, &TMainForm::MenuOpenClick);
    connect(MenuSave, &QAction::triggered, this, &TMainForm::MenuSaveClick);
    connect(MenuReport, &QAction::triggered, this, &TMainForm::MenuReportClick);
    connect(MenuPattern, &QAction::triggered, this, &TMainForm::MenuPatternClick);
    connect(MenuHelp, &QAction::triggered, this, &TMainForm::MenuHelpClick);
    connect(MenuAbout, &QAction::triggered, this, &TMainForm::MenuAboutClick);
    connect(MenuOnTop, &QAction::triggered, this, &TMainForm::MenuOnTopClick);
    connect(MenuQuit, &QAction::triggered, this, &TMainForm::MenuQuitClick);

    centralWidget()->installEventFilter(this);
}

namespace {

// Whether an edit box takes the key itself rather than let a shortcut have it. Before every key
// press Qt asks the box (ShortcutOverride), and a QLineEdit that is not read-only answers yes for
// every key below Qt::Key_Escape (characters) and for Backspace when no modifier, only Shift or
// only the keypad's is held, whether or not the key is also one of the standard keys it looks
// for. That look-up searches the platform's whole table of key bindings for each of some twenty
// standard keys, twice per key press: more than the computation the key then runs. The boxes
// answer these keys from here at once, with the same answer.
bool box_takes_key(const QKeyEvent &key)
{
    const Qt::KeyboardModifiers modifiers = key.modifiers();
    if (modifiers != Qt::NoModifier && modifiers != Qt::ShiftModifier &&
        modifiers != Qt::KeypadModifier)
        return false;
    return key.key() < Qt::Key_Escape || key.key() == Qt::Key_Backspace;
}

} // namespace

bool TMainForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (auto *box = qobject_cast<QLineEdit *>(watched);
            box && !box->isReadOnly() && box_takes_key(*key) && m_boxes.contains(box)) {
            key->accept();
            return true;
        }
    } else if (event->type() == QEvent::FocusIn) {
        if (auto *box = qobject_cast<QLineEdit *>(watched); box && m_boxes.contains(box)) {
            // A box asked to take the focus: by a click, Tab, a shortcut or the program. The
            // window merely becoming active again, or a menu closing, is not such a request.
            switch (static_cast<QFocusEvent *>(event)->reason()) {
            case Qt::MouseFocusReason:
            case Qt::TabFocusReason:
            case Qt::BacktabFocusReason:
            case Qt::ShortcutFocusReason:
            case Qt::OtherFocusReason:
                ToleranceCanFocus(box);
                break;
            default:
                break;
            }
        }
    } else if (event->type() == QEvent::FocusOut) {
        auto *box = qobject_cast<QLineEdit *>(watched);
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (box && m_boxes.contains(box) &&
            (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)) {
            // The window is giving way to another window or a menu, and the box keeps its
            // place as the window's focus: that is not leaving the box, so the change event
            // does not run for it (the text changes have all been computed already). Without
            // this, the message box of a failed run would make the run fail again as it opens.
            m_windowLosingFocus = true;
            static_cast<QObject *>(box)->event(event);
            m_windowLosingFocus = false;
            return true;
        }
        if (box && m_boxes.contains(box)) {
            // A box left for another control shows its text from the first character again, not
            // scrolled to where the cursor was.
            const bool handled = static_cast<QObject *>(box)->event(event);
            box->setCursorPosition(0);
            return handled;
        }
    } else if (event->type() == QEvent::Resize && watched == centralWidget()) {
        FormResize();
    }
    return QMainWindow::eventFilter(watched, event);
}

void TMainForm::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (!m_placed) {
        m_placed = true;
        // Centred on the screen when first shown.
        if (QScreen *s = screen()) {
            const QRect area = s->availableGeometry();
            QRect frame = frameGeometry();
            frame.moveCenter(area.center());
            move(frame.topLeft());
        }
    }
}

void TMainForm::closeEvent(QCloseEvent *event)
{
    // Closing ends the program; it asks nothing, except what the close query asks (the Pattern
    // window's unsaved rows).
    if (m_closeQuery && !m_closeQuery()) {
        event->ignore();
        return;
    }
    event->accept();
    emit closed();
}

void TMainForm::FormCreate()
{
    GetMyAppData();
    set_tab_order();
    // Giving Tolerance the focus recomputes, so the window first shows the results for empty
    // boxes. A window not yet shown sends no focus event, so run the handler here if the focus
    // change did not.
    const quint64 before = m_calculateRuns;
    Tolerance->setFocus(Qt::OtherFocusReason);
    if (m_calculateRuns == before)
        ToleranceCanFocus(Tolerance);
}

void TMainForm::FormResize()
{
    QWidget *client = centralWidget();
    const auto outcome =
        holvane::apply_resize_rule(isMinimized(), client->width(), client->height(),
                                   ScaledLayout1->originalWidth(), ScaledLayout1->originalHeight());
    if (!outcome)
        return;
    if (outcome->clientWidth != client->width() || outcome->clientHeight != client->height()) {
        // This raises another resize event; the rule gives the same answer for it.
        resize(width() + outcome->clientWidth - client->width(),
               height() + outcome->clientHeight - client->height());
    }
    ScaledLayout1->setLayoutSize(outcome->width, outcome->height);
}

void TMainForm::set_tab_order()
{
    QWidget *const order[] = {Tolerance,   MaxHoleDia,  MinHoleDia,  MaxYDim,
                              MinYDim,     MaxXDim,     MinXDim,     ActualHoleDia,
                              ActualYDim,  ActualXDim,  DiaCheckbox, MMCCheckbox,
                              PrintButton, ClearButton, CloseButton, HelpButton};
    for (std::size_t i = 0; i + 1 < std::size(order); ++i)
        QWidget::setTabOrder(order[i], order[i + 1]);
}

void TMainForm::ToleranceChangeTracking(QLineEdit *)
{
    run_calculate();
}

void TMainForm::ToleranceChange(QLineEdit *)
{
    if (m_windowLosingFocus)
        return;
    run_calculate();
}

void TMainForm::ToleranceCanFocus(QLineEdit *)
{
    run_calculate();
}

void TMainForm::DiaCheckboxClick()
{
    DiaRectangle->setVisible(DiaCheckbox->isChecked());
    run_calculate();
}

void TMainForm::MMCCheckboxChange()
{
    MMCRectangle->setVisible(MMCCheckbox->isChecked());
    run_calculate();
}

void TMainForm::HelpButtonClick()
{
    emit helpRequested();
}

void TMainForm::ClearButtonClick()
{
    // Each box that held text recomputes as it empties; the last run sees every box empty.
    for (QLineEdit *box : {Tolerance, MaxHoleDia, MinHoleDia, MaxYDim, MinYDim, MaxXDim, MinXDim,
                           ActualHoleDia, ActualXDim, ActualYDim})
        box->setText(QString());
    set_tab_order();
}

void TMainForm::CloseButtonClick()
{
    close();
}

void TMainForm::MenuPatternClick()
{
    emit patternRequested();
}

void TMainForm::MenuHelpClick()
{
    HelpButtonClick();
}

void TMainForm::MenuAboutClick()
{
    emit aboutRequested();
}

void TMainForm::MenuOnTopClick()
{
    m_stayOnTop = !m_stayOnTop;
    // Change the hint on the existing window rather than re-creating it (which would hide it
    // and lose its place); before the window exists, the flag is taken when it is created.
    overrideWindowFlags(m_stayOnTop ? windowFlags() | Qt::WindowStaysOnTopHint
                                    : windowFlags() & ~Qt::WindowStaysOnTopHint);
    if (QWindow *window = windowHandle())
        window->setFlag(Qt::WindowStaysOnTopHint, m_stayOnTop);
    MenuOnTop->setChecked(m_stayOnTop);
}

void TMainForm::MenuQuitClick()
{
    close();
}

void TMainForm::run_calculate()
{
    try {
        calculate();
        if (m_runDepth == 0 && m_nestedFailure)
            report_failure(failure_text(std::exchange(m_nestedFailure, nullptr)));
    } catch (...) {
        // The run has shown "---" for its results; what it wrote before it stopped stays.
        holvane::apply_style_names();
        if (m_runDepth > 0) {
            // Nested inside a run that emptied a min box: that run takes the failure over and
            // stops, and reports it when it is the outermost one.
            m_nestedFailure = std::current_exception();
        } else {
            m_nestedFailure = nullptr;
            report_failure(failure_text(std::current_exception()));
        }
    }
}

void TMainForm::take_nested_failure()
{
    if (m_nestedFailure)
        std::rethrow_exception(std::exchange(m_nestedFailure, nullptr));
}

void TMainForm::report_failure(const QString &text)
{
    // One report per user action: a keystroke, Clear or Open may run the computation many
    // times, every run failing the same way. The first failure is reported once control is
    // back in the event loop, when the action is over.
    if (m_reportQueued)
        return;
    m_reportQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this, text] {
            m_reportQueued = false;
            holvane::reportError(text);
        },
        Qt::QueuedConnection);
}

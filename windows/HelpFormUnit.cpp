// SPDX-License-Identifier: MIT
#include "windows/HelpFormUnit.h"

#include "windows/HelpContent.h"

#include "geometry/ResizeRule.h"
#include "widgets/FittedPicture.h"
#include "widgets/ScaledLayout.h"

#include <QAction>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QScreen>
#include <QScrollArea>
#include <QTextBrowser>

#include <algorithm>

THelpForm *HelpForm = nullptr;

namespace {

using holvane::help::HelpItem;
using holvane::help::ItemKind;
using holvane::help::Topic;
using PendingPicture = THelpForm::PendingPicture;

constexpr QSize designClientSize(554, 351);
constexpr QPoint scaledLayoutPos(0, 0);
constexpr float scaledLayoutWidth = 547;
constexpr float scaledLayoutHeight = 343;
constexpr QRect scrollBoxRect(9, 6, 529, 329);
// The topics open at a size that shows a topic's text without scrolling sideways.
constexpr QSize topicsSize(780, 560);

// The labels that FormCreate passes through strip(), in its order. Label1, Label16 and Label17
// hold no carriage return.
constexpr const char *strippedLabels[] = {"Label7",  "Label2",  "Label5",  "Label8",  "Label9",
                                          "Label4",  "Label3",  "Label6",  "Label11", "Label12",
                                          "Label10", "Label13", "Label14", "Label15"};

QWidget *makeItem(const HelpItem &item, QWidget *content, std::vector<PendingPicture> &pictures)
{
    QWidget *widget = nullptr;
    switch (item.kind) {
    case ItemKind::Heading:
    case ItemKind::BodyText: {
        auto *label = new QLabel(THelpForm::tr(item.content), content);
        if (item.fontPixels > 0 || item.bold) {
            QFont font = label->font();
            if (item.fontPixels > 0)
                font.setPixelSize(item.fontPixels);
            font.setBold(item.bold);
            label->setFont(font);
        }
        if (item.kind == ItemKind::BodyText) {
            label->setWordWrap(true);
            label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        } else {
            label->setAlignment((item.centred ? Qt::AlignHCenter : Qt::AlignLeft) |
                                Qt::AlignVCenter);
        }
        widget = label;
        break;
    }
    case ItemKind::Picture:
    case ItemKind::PictureAtPixelSize: {
        // A picture of the main window is scaled into its box, keeping its proportions; the
        // small corner picture is drawn at its own pixel size.
        QLabel *picture =
            item.kind == ItemKind::Picture ? new TFittedPicture(content) : new QLabel(content);
        // Decoded on the first showing (loadPictures): the pictures are only needed once the
        // window is seen.
        pictures.push_back({picture, item.content});
        picture->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        widget = picture;
        break;
    }
    case ItemKind::RedRule: {
        widget = new QWidget(content);
        QPalette red = widget->palette();
        red.setColor(QPalette::Window, Qt::red);
        widget->setPalette(red);
        widget->setAutoFillBackground(true);
        break;
    }
    }
    widget->setObjectName(QString::fromUtf8(item.name));
    widget->setGeometry(item.rect);
    return widget;
}

} // namespace

void strip(QLabel &label)
{
    QString text = label.text();
    // Backwards, so that a deletion never shifts a position still to be visited.
    for (qsizetype i = text.size() - 1; i >= 0; --i) {
        if (text.at(i) == u'\r')
            text.remove(i, 1);
    }
    label.setText(text);
}

THelpForm::THelpForm(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("HelpForm"));
    setWindowTitle(tr("Holvane Help"));
    // Top-most from the first showing; a window of its own even when given a parent.
    setWindowFlags(Qt::Window | Qt::WindowStaysOnTopHint);
    // Closing only hides it, and it never keeps the program running once the main window has
    // closed.
    setAttribute(Qt::WA_QuitOnClose, false);
    resize(designClientSize);
    buildControls();
    buildTopics();
    FormCreate(this);
}

void THelpForm::buildTopics()
{
    Topics = new QWidget(this);
    Topics->setObjectName(QStringLiteral("Topics"));
    Topics->hide();
    auto *layout = new QHBoxLayout(Topics);
    TopicList = new QListWidget(Topics);
    TopicList->setObjectName(QStringLiteral("TopicList"));
    TopicText = new QTextBrowser(Topics);
    TopicText->setObjectName(QStringLiteral("TopicText"));
    TopicText->setOpenLinks(false);
    for (const holvane::help::TopicPage &page : holvane::help::topicPages())
        TopicList->addItem(tr(page.title));
    TopicList->setFixedWidth(TopicList->sizeHintForColumn(0) + 24);
    layout->addWidget(TopicList);
    layout->addWidget(TopicText, 1);
    connect(TopicList, &QListWidget::currentRowChanged, this, [this](int row) {
        const auto pages = holvane::help::topicPages();
        if (row < 0 || std::size_t(row) >= pages.size())
            return;
        if (pages[std::size_t(row)].topic == Topic::MainWindow) {
            setTopicsShown(false);
            return;
        }
        TopicText->setHtml(tr(pages[std::size_t(row)].html));
    });

    // The page itself stays as it is; its context menu leads to the other topics.
    Content->setContextMenuPolicy(Qt::ActionsContextMenu);
    for (const holvane::help::TopicPage &page : holvane::help::topicPages()) {
        if (page.topic == Topic::MainWindow)
            continue;
        auto *action = new QAction(tr("Help on: %1").arg(tr(page.title)), Content);
        const Topic topic = page.topic;
        connect(action, &QAction::triggered, this, [this, topic] { showTopic(topic); });
        Content->addAction(action);
    }
}

Topic THelpForm::currentTopic() const
{
    if (!Topics->isVisibleTo(this))
        return Topic::MainWindow;
    const auto pages = holvane::help::topicPages();
    const int row = TopicList->currentRow();
    return row >= 0 && std::size_t(row) < pages.size() ? pages[std::size_t(row)].topic
                                                       : Topic::MainWindow;
}

void THelpForm::setTopicsShown(bool shown)
{
    if (shown == Topics->isVisibleTo(this))
        return;
    const QPoint centre = geometry().center();
    if (shown) {
        m_pageSize = size();
        ScaledLayout1->hide();
        setMinimumSize(420, 300);
        Topics->show();
        resize(m_topicsSize.isValid() ? m_topicsSize : topicsSize);
    } else {
        m_topicsSize = size();
        Topics->hide();
        ScaledLayout1->show();
        // Back to the page's size; the scaling rule takes over again from there.
        resize(m_pageSize.isValid() ? m_pageSize : designClientSize);
        FormResize(this);
    }
    if (isVisible()) {
        QRect frame = geometry();
        frame.moveCenter(centre);
        if (const QScreen *screen = this->screen()) {
            const QRect available = screen->availableGeometry();
            frame.moveLeft(
                std::clamp(frame.left(), available.left(),
                           std::max(available.left(), available.right() - frame.width())));
            frame.moveTop(
                std::clamp(frame.top(), available.top(),
                           std::max(available.top(), available.bottom() - frame.height())));
        }
        move(frame.topLeft() - (geometry().topLeft() - pos()));
    }
}

void THelpForm::placeOnFirstShowing(QWidget *near)
{
    if (m_placed)
        return;
    m_placed = true;
    const QScreen *screen = near ? near->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // Centred on the screen's free area, rather than wherever the window system would put a
    // window that names no place (often its top-left corner).
    QRect frame(QPoint(), size());
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
}

void THelpForm::buildControls()
{
    // The design surface is hosted by the scaling container, which needs it to be a window of
    // its own; as the form's child, findChild on the form still reaches every control.
    Content = new QWidget(this, Qt::Window);
    Content->setObjectName(QStringLiteral("Content"));
    Content->setAutoFillBackground(true);

    FramedVertScrollBox1 = new QScrollArea(Content);
    FramedVertScrollBox1->setObjectName(QStringLiteral("FramedVertScrollBox1"));
    FramedVertScrollBox1->setGeometry(scrollBoxRect);
    FramedVertScrollBox1->setFrameShape(QFrame::StyledPanel);
    FramedVertScrollBox1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FramedVertScrollBox1->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    FramedVertScrollBox1->setWidgetResizable(false);

    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("HelpContent"));
    content->setFixedSize(holvane::help::contentWidth, holvane::help::contentHeight);
    for (const HelpItem &item : holvane::help::helpItems())
        makeItem(item, content, m_pendingPictures);
    FramedVertScrollBox1->setWidget(content);

    ScaledLayout1 = new TScaledLayout(Content, scaledLayoutWidth, scaledLayoutHeight, this);
    ScaledLayout1->setObjectName(QStringLiteral("ScaledLayout1"));
    ScaledLayout1->move(scaledLayoutPos);
}

void THelpForm::FormCreate(QObject *)
{
    for (const char *name : strippedLabels) {
        if (auto *label = findChild<QLabel *>(QLatin1String(name)))
            strip(*label);
    }
}

void THelpForm::FormResize(QObject *)
{
    if (Topics && Topics->isVisibleTo(this)) {
        // The topics fill the window at any size; the scaling rule is the page's.
        Topics->setGeometry(rect());
        return;
    }
    const auto outcome =
        holvane::apply_resize_rule(isMinimized(), width(), height(), ScaledLayout1->originalWidth(),
                                   ScaledLayout1->originalHeight());
    if (!outcome)
        return;
    // Designed 554 wide, the window is widened to the common minimum the first time the rule
    // runs (its first showing); from then on the window system keeps it from getting smaller.
    setMinimumSize(holvane::MinClientWidth, holvane::MinClientHeight);
    if (outcome->clientWidth != width() || outcome->clientHeight != height())
        resize(outcome->clientWidth, outcome->clientHeight); // the rule answers the same again
    ScaledLayout1->setLayoutSize(outcome->width, outcome->height);
}

void THelpForm::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    FormResize(this);
}

void THelpForm::loadPictures()
{
    for (const PendingPicture &pending : m_pendingPictures)
        pending.label->setPixmap(QPixmap(QString::fromUtf8(pending.path)));
    m_pendingPictures.clear();
}

void THelpForm::showEvent(QShowEvent *event)
{
    loadPictures();
    QWidget::showEvent(event);
}

void THelpForm::showHelp(QWidget *near)
{
    showTopic(Topic::MainWindow, near);
}

void THelpForm::showTopic(Topic topic, QWidget *near)
{
    setTopicsShown(topic != Topic::MainWindow);
    if (topic != Topic::MainWindow) {
        const auto pages = holvane::help::topicPages();
        for (std::size_t i = 0; i < pages.size(); ++i)
            if (pages[i].topic == topic)
                TopicList->setCurrentRow(int(i));
    }
    placeOnFirstShowing(near);
    show();
    raise();
    activateWindow();
}

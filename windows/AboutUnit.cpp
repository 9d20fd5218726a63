// SPDX-License-Identifier: MIT
#include "windows/AboutUnit.h"

#include "windows/AboutParts.h"
#include "windows/AppInfo.h"
#include "windows/FloatAnimation.h"
#include "windows/StarRing.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QGraphicsBlurEffect>
#include <QLabel>
#include <QPushButton>
#include <QWindow>

#include <cmath>
#include <numbers>

TAboutBox *AboutBox = nullptr;

namespace {

constexpr QSize clientSize(305, 273);

constexpr int rotationMs = 12000;
constexpr int blurOneWayMs = 4000;
constexpr int slideMs = 4000;
constexpr qreal slideStartY = 280;
constexpr qreal slideEndY = 50;
constexpr qreal blurMost = 3.0;

// The blur pulse as one run of the animation: out to the far value and back, each half with a
// sinusoidal in-out ease. (1 - cos 2 pi t) / 2 is the in-out sine ease of 2t on the way out and
// of 2 - 2t on the way back, so one formula covers both halves.
qreal outAndBackSine(qreal progress)
{
    return (1.0 - std::cos(2.0 * std::numbers::pi * progress)) / 2.0;
}

QLabel *makeLabel(const char *name, const char *styleName)
{
    auto *label = new QLabel;
    label->setObjectName(QLatin1String(name));
    label->setProperty("styleName", QLatin1String(styleName));
    label->setAlignment(Qt::AlignCenter);
    return label;
}

} // namespace

TAboutBox::TAboutBox(QWidget *parent)
    : QDialog(parent)
{
    m_sinceCreation.start();
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(tr("About"));
    // Only a close button in the title bar; top-most from the first showing, so that making it
    // top-most later never has to change the flags of a visible window (which would hide it).
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
    setWindowModality(Qt::ApplicationModal);
    setFixedSize(clientSize);
    // It is hidden, never destroyed, on close, and never keeps the program running by itself.
    setAttribute(Qt::WA_QuitOnClose, false);

    // The style book: the RedStyle and BlueStyle text styles and the button's look.
    QFile styleBook(QStringLiteral(":/about.qss"));
    if (styleBook.open(QIODevice::ReadOnly))
        setStyleSheet(QString::fromUtf8(styleBook.readAll()));
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
    setAutoFillBackground(true);

    QCoreApplication::setApplicationVersion(holvane::applicationVersion());

    buildControls();
    connect(m_closeButton, &QPushButton::clicked, this,
            [this] { CloseButtonClick(m_closeButton); });
    FormCreate(this);
}

void TAboutBox::buildControls()
{
    m_layout1 = new QWidget(this);
    m_layout1->setObjectName(QStringLiteral("Layout1"));
    m_layout1->setGeometry(QRect(QPoint(0, 0), clientSize));

    // Designed 600 x 600 at (-85, -100) and scaled by 0.8 from its top-left corner, so it
    // covers 480 x 480 around the middle of the box.
    m_imageControl1 = new TImageControl(m_layout1);
    m_imageControl1->setObjectName(QStringLiteral("ImageControl1"));
    m_imageControl1->setGeometry(-85, -100, 480, 480);
    // The ring's picture is drawn on the first showing (showEvent), not when the box is built.

    m_floatAnimation1 = new TFloatAnimation(m_imageControl1, "rotationAngle", m_imageControl1);
    m_floatAnimation1->setObjectName(QStringLiteral("FloatAnimation1"));
    m_floatAnimation1->setStartValue(0.0);
    m_floatAnimation1->setEndValue(360.0);
    m_floatAnimation1->setDuration(rotationMs);
    m_floatAnimation1->setLoopCount(-1);

    m_gaussianBlurEffect1 = new QGraphicsBlurEffect(m_imageControl1);
    m_gaussianBlurEffect1->setObjectName(QStringLiteral("GaussianBlurEffect1"));
    m_gaussianBlurEffect1->setBlurRadius(0.0);
    m_gaussianBlurEffect1->setEnabled(false);
    m_imageControl1->setGraphicsEffect(m_gaussianBlurEffect1);

    m_floatAnimation2 =
        new TFloatAnimation(m_gaussianBlurEffect1, "blurRadius", m_gaussianBlurEffect1);
    m_floatAnimation2->setObjectName(QStringLiteral("FloatAnimation2"));
    m_floatAnimation2->setStartValue(0.0);
    m_floatAnimation2->setEndValue(blurMost);
    m_floatAnimation2->setDuration(2 * blurOneWayMs);
    QEasingCurve pulse;
    pulse.setCustomType(outAndBackSine);
    m_floatAnimation2->setEasingCurve(pulse);
    m_floatAnimation2->setLoopCount(-1);

    // Layout2 is 205 x 225; its labels reach 35 units left and 41 right of it, 12 above it.
    m_layout2 = new TOverhangLayout(this, QRect(50, 24, 205, 225), QMargins(35, 12, 41, 0));
    m_layout2->setObjectName(QStringLiteral("Layout2"));

    m_label1 = makeLabel("Label1", "RedStyle");
    QFont titleFont = m_label1->font();
    titleFont.setPixelSize(20);
    titleFont.setBold(true);
    m_label1->setFont(titleFont);
    m_layout2->place(m_label1, QRect(-29, -12, 275, 39));
    m_label4 = makeLabel("Label4", "BlueStyle");
    m_layout2->place(m_label4, QRect(-35, 69, 275, 15));
    m_label6 = makeLabel("Label6", "BlueStyle");
    m_layout2->place(m_label6, QRect(-35, 99, 275, 15));
    m_label7 = makeLabel("Label7", "BlueStyle");
    m_layout2->place(m_label7, QRect(-35, 114, 275, 15));

    m_floatAnimation3 = new TFloatAnimation(m_layout2, "positionY", m_layout2);
    m_floatAnimation3->setObjectName(QStringLiteral("FloatAnimation3"));
    m_floatAnimation3->setStartValue(slideStartY);
    m_floatAnimation3->setEndValue(slideEndY);
    m_floatAnimation3->setDuration(slideMs);

    m_closeButton = new QPushButton(tr("Close"));
    m_closeButton->setObjectName(QStringLiteral("CloseButton"));
    m_closeButton->setAutoDefault(false);
    m_layout2->place(m_closeButton, QRect(62, 150, 80, 22));

    // The rotation is on from the start, but only keeps its phase until the box is first shown.
    m_floatAnimation1->setEnabledDormant();
}

void TAboutBox::FormCreate(QObject *)
{
    m_layout2->setPositionY(slideStartY); // out of view below the box
    m_label1->setText(holvane::productTitle());
    m_label4->setText(holvane::versionLine(holvane::applicationVersion()));
    m_label6->setText(holvane::makerWebAddress());
    m_label7->setText(QString());
}

void TAboutBox::FormActivate(QObject *)
{
    m_gaussianBlurEffect1->setEnabled(true);
    m_floatAnimation1->setEnabled(true);
    m_floatAnimation2->setEnabled(true);
    m_floatAnimation3->setEnabled(true);
    makeTopMost();
}

void TAboutBox::FormClose(QObject *)
{
    m_gaussianBlurEffect1->setEnabled(false);
    m_floatAnimation1->setEnabled(false);
    m_floatAnimation2->setEnabled(false);
    m_floatAnimation3->setEnabled(false);
}

void TAboutBox::CloseButtonClick(QObject *)
{
    close();
}

void TAboutBox::done(int result)
{
    FormClose(this);
    QDialog::done(result);
}

void TAboutBox::makeTopMost()
{
    // QWidget::setWindowFlags() on a visible window hides it, and hiding a modal dialog ends its
    // modal run; the flag is set before the first showing, so here it is only made sure of, on
    // the native window, which changes it in place.
    if (QWindow *window = windowHandle()) {
        if (!window->flags().testFlag(Qt::WindowStaysOnTopHint))
            window->setFlag(Qt::WindowStaysOnTopHint, true);
    }
}

bool TAboutBox::event(QEvent *event)
{
    const bool handled = QDialog::event(event);
    if (event->type() == QEvent::WindowActivate)
        FormActivate(this);
    return handled;
}

void TAboutBox::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_shownBefore) {
        m_shownBefore = true;
        m_imageControl1->setPicture(holvane::starRingPicture());
        // Start ticking only now, at the phase the rotation would have reached had it run
        // since construction.
        m_floatAnimation1->resume(static_cast<int>(m_sinceCreation.elapsed() % rotationMs));
    }
    // Animations paused by a hide that did not close the box go on.
    m_floatAnimation1->resume();
    m_floatAnimation2->resume();
    m_floatAnimation3->resume();
    // A window manager activates a shown modal dialog, which runs FormActivate; without one
    // (a bare X server) nothing would, and the texts would stay out of view. Ask for the
    // activation, and start the animations now in any case: running FormActivate again on the
    // activation changes nothing.
    activateWindow();
    FormActivate(this);
}

void TAboutBox::hideEvent(QHideEvent *event)
{
    // Hidden without closing (the program ending, say): keep the animation timer quiet.
    m_floatAnimation1->pauseIfRunning();
    m_floatAnimation2->pauseIfRunning();
    m_floatAnimation3->pauseIfRunning();
    QDialog::hideEvent(event);
}

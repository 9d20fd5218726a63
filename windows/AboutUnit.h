// SPDX-License-Identifier: MIT
#pragma once

#include <QDialog>
#include <QElapsedTimer>

class QGraphicsBlurEffect;
class QLabel;
class QPushButton;
class TFloatAnimation;
class TImageControl;
class TOverhangLayout;

// The About box: product title, version and web address over a slowly turning ring of stars.
// Built once, when first wanted; shown modally by the main window's About command, hidden on
// close.
//
// Its three animations run on Qt's animation timer:
//   FloatAnimation1  the ring's rotation, 0..360 degrees in 12 s, endless, on from construction;
//   FloatAnimation2  the blur pulse, 0..3 and back in 4 s each way (sinusoidal), endless;
//   FloatAnimation3  the slide-in of the texts, y 280 -> 50 in 4 s, once.
// A hidden box costs nothing: before the first showing the rotation only keeps its phase
// (the time since construction), and closing stops every animation.
class TAboutBox : public QDialog
{
    Q_OBJECT

public:
    explicit TAboutBox(QWidget *parent = nullptr);

    // Event handlers, named after the window's events.
    void FormCreate(QObject *sender);
    void FormActivate(QObject *sender);
    void FormClose(QObject *sender);
    void CloseButtonClick(QObject *sender);

    // Every way of closing ends here: the Close button and the title-bar button through
    // closeEvent() -> reject(), Escape through reject() alone.
    void done(int result) override;

protected:
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void buildControls();
    void makeTopMost();

    QWidget *m_layout1 = nullptr;
    TImageControl *m_imageControl1 = nullptr;
    TFloatAnimation *m_floatAnimation1 = nullptr;
    QGraphicsBlurEffect *m_gaussianBlurEffect1 = nullptr;
    TFloatAnimation *m_floatAnimation2 = nullptr;
    TOverhangLayout *m_layout2 = nullptr;
    QLabel *m_label1 = nullptr;
    QLabel *m_label4 = nullptr;
    QLabel *m_label6 = nullptr;
    QLabel *m_label7 = nullptr;
    TFloatAnimation *m_floatAnimation3 = nullptr;
    QPushButton *m_closeButton = nullptr;

    QElapsedTimer m_sinceCreation; // the rotation's phase until the first showing
    bool m_shownBefore = false;
};

extern TAboutBox *AboutBox;

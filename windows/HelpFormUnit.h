// SPDX-License-Identifier: MIT
#pragma once

#include <QWidget>

#include <vector>

class QLabel;
class QScrollArea;
class TScaledLayout;

// Removes every carriage return from the label's text; line feeds and everything else stay.
// The text is set again also when nothing was removed.
void strip(QLabel &label);

// The help window: one scrollable page explaining the program. Built once at start-up, shown
// without blocking the main window, only hidden when closed (so it keeps its scroll position),
// and never what keeps the program running.
class THelpForm : public QWidget
{
    Q_OBJECT

public:
    explicit THelpForm(QWidget *parent = nullptr);

    // Shows the one help window, or raises it where it is when it is already open.
    void showHelp();

    void FormCreate(QObject *sender);
    void FormResize(QObject *sender);

    // Controls, by their design names (findChild reaches every item of the page too).
    TScaledLayout *ScaledLayout1 = nullptr;
    QWidget *Content = nullptr; // the 547 x 343 design surface inside ScaledLayout1
    QScrollArea *FramedVertScrollBox1 = nullptr;

    // A picture of the page still to be decoded, and the resource it comes from.
    struct PendingPicture
    {
        QLabel *label;
        const char *path;
    };

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void buildControls();
    // Sets the pictures that are still undecoded; nothing once they are all set.
    void loadPictures();

    std::vector<PendingPicture> m_pendingPictures;
};

extern THelpForm *HelpForm;

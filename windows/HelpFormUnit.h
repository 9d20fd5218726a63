// SPDX-License-Identifier: MIT
#pragma once

#include "windows/HelpTopics.h"

#include <QWidget>

#include <vector>

class QLabel;
class QListWidget;
class QScrollArea;
class QTextBrowser;
class TScaledLayout;

// Removes every carriage return from the label's text; line feeds and everything else stay.
// The text is set again also when nothing was removed.
void strip(QLabel &label);

// The help window: one scrollable page explaining the program. Built once, when first wanted;
// shown without blocking the main window, only hidden when closed (so it keeps its scroll
// position), and never what keeps the program running.
//
// Beside that page, which is the main window's, it holds the help on the rest of the program
// (the Pattern window, the fits, the report, holvane-batch): a list of topics with the chosen
// one's text, filling the window in place of the page. The page's context menu leads there, and
// the list's first topic back.
class THelpForm : public QWidget
{
    Q_OBJECT

public:
    explicit THelpForm(QWidget *parent = nullptr);

    // Shows the one help window with the main window's page, or raises it where it is when it
    // is already open. The first showing centres it on the screen of near (else the primary
    // screen).
    void showHelp(QWidget *near = nullptr);
    // Shows the help on a topic (the main window's page for Topic::MainWindow).
    void showTopic(holvane::help::Topic topic, QWidget *near = nullptr);
    // The topic shown: Topic::MainWindow while the page is.
    holvane::help::Topic currentTopic() const;

    void FormCreate(QObject *sender);
    void FormResize(QObject *sender);

    // Controls, by their design names (findChild reaches every item of the page too).
    TScaledLayout *ScaledLayout1 = nullptr;
    QWidget *Content = nullptr; // the 547 x 343 design surface inside ScaledLayout1
    QScrollArea *FramedVertScrollBox1 = nullptr;
    // The other topics: the list and the chosen topic's text, in Topics.
    QWidget *Topics = nullptr;
    QListWidget *TopicList = nullptr;
    QTextBrowser *TopicText = nullptr;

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
    void buildTopics();
    // Shows the page (Topic::MainWindow) or the topics, keeping the window's centre where it is.
    void setTopicsShown(bool shown);
    void placeOnFirstShowing(QWidget *near);
    // Sets the pictures that are still undecoded; nothing once they are all set.
    void loadPictures();

    std::vector<PendingPicture> m_pendingPictures;
    bool m_placed = false;
    QSize m_pageSize;   // the window's size with the page, kept while the topics are shown
    QSize m_topicsSize; // and with the topics
};

extern THelpForm *HelpForm;

// SPDX-License-Identifier: MIT
#pragma once

#include <QCheckBox>

// A check box whose text wraps onto as many lines as its width needs (a plain QCheckBox keeps
// it on one line). The text stays exactly as given; only the painting wraps it. The whole box
// takes clicks.
class TWrapCheckBox : public QCheckBox
{
    Q_OBJECT

public:
    explicit TWrapCheckBox(const QString &text, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
    bool hitButton(const QPoint &pos) const override;
};

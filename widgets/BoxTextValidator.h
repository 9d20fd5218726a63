// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QValidator>

// Keeps control characters out of an input box (see holvane::clean_box_text). Every change of
// the box's text passes through validate() - typing, pasting, dropping, undo and setText alike -
// so the validator knows the text before each change and can tell what the change put in. Only
// that part is cleaned: what the box already held stays, on both sides of it. Every text is
// acceptable; the validator only ever mends.
class TBoxTextValidator final : public QValidator
{
    Q_OBJECT

public:
    using QValidator::QValidator;

    State validate(QString &input, int &pos) const override;

private:
    mutable QString m_last; // the box's text after the previous change
};

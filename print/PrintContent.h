// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QSizeF>
#include <QString>

class QPrinter;
class QWidget;

namespace holvane {

struct PrintResult
{
    QString error; // empty when printed; otherwise the message for the user

    bool ok() const { return error.isEmpty(); }
};

// Prints one page: the picture of a scaled layout at the top-left of the printable area, five
// sixths of the shorter printable side wide (see geometry/PrintGeometry.h). content is the layout's
// design surface, whose visible child controls are drawn as vectors in their stacking order;
// layoutSize is the layout's current size, which gives the picture's ratio. The printer is set
// to the resolution closest to 1200 dpi it offers (a PDF file takes 1200 exactly) and to print
// within its margins.
//
// A PDF file is printed into a temporary file and, only once it is whole (not empty, a PDF,
// and ending with the PDF trailer "%%EOF"), written over the chosen file (or the file a
// symbolic link leads to) through the program's one safe writer (datafile/SafeFile.h).
// Otherwise the old file stays as it was and the error is returned; a chosen name that is not
// a regular file (a device such as /dev/full, a named pipe) is refused. The printer keeps the
// chosen file name.
PrintResult printContent(QWidget &content, QSizeF layoutSize, QPrinter &printer);

// True when bytes look like a whole PDF file: "%PDF-" at the start, "%%EOF" at the end (and at
// most white space after it). Qt's PDF writers ignore failed writes, so a PDF cut short by a
// full disk is found by this.
bool is_complete_pdf(const QByteArray &bytes);

} // namespace holvane

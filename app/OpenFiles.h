// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;
class TMainForm;

// Opening a file where it belongs, whichever way it comes: named on the command line, dropped on
// a window. Data files open in the main window as Open opens them; pattern files (a table of
// features) open in the Pattern window, which connects itself through setPatternFileOpener.
namespace holvane {

enum class FileKind {
    DataFile,   // the main window's: .hvfile, and any name that is not a pattern file's
    PatternFile // the Pattern window's: .csv, .tsv, .txt, .qif (any letter case), and a QIF file
                // by its content
};

FileKind file_kind(const QString &path);

// Opens a pattern file that exists and can be read (the Pattern window shows itself and loads
// it, reporting its own errors).
using PatternFileOpener = std::function<void(const QString &path)>;

// Replaces the pattern file opener and returns the previous one. An empty opener restores the
// default, which reports that pattern files open in the Pattern window.
PatternFileOpener setPatternFileOpener(PatternFileOpener opener);

// Opens the file where it belongs: a data file into the main window through load_from, a
// pattern file through the pattern file opener. A file that does not exist, is a folder or
// cannot be read is reported (holvane::reportError) and nothing changes. True when the file was
// handed on.
bool open_file(TMainForm &main, const QString &path);

// Opens each file in turn once the event loop runs, that is after the window has been shown.
void open_files_when_shown(TMainForm &main, const QStringList &paths);

// Files dropped anywhere on the main window open by open_file: a drag carrying local files is
// taken by the window, not by the box under the mouse (which still takes dropped text).
void accept_file_drops(TMainForm &main);

// Files dropped on another window (where no control under the mouse takes them) open by
// open_file too: a data file in the main window, a pattern file in the Pattern window.
void accept_file_drops(QWidget &window, TMainForm &main);

} // namespace holvane

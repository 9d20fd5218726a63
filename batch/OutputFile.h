// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// The files holvane-batch writes besides standard output (the summary), each named on the
// command line.
namespace holvane::batch {

// A file the run has open: its descriptor, and what it is called in a message ("the input").
struct OpenFile
{
    int fd = -1;
    std::string what;
};

// Why an output file at path must not be written, or empty: a regular file at path that is
// one of the open files (the same device and inode), which its replacement would lose. To be
// asked before anything is read. A device or a named pipe at path is never refused: it is
// written into, not replaced.
std::string output_file_refusal(const std::string &path, const std::vector<OpenFile> &open);

// Whether two output files named on the command line are one file, whose second write would
// replace the first: the same regular file (through a symbolic or a hard link), or, where it
// does not exist yet, the same name once symbolic links and folders are resolved. A device or a
// named pipe is written into, not replaced: naming it twice is no conflict. To be asked before
// anything is read.
bool same_output_file(const std::string &first, const std::string &second);

// Writes text to the output file at path: into a device or a named pipe as they are (so that
// /dev/null and /dev/stdout work as a shell's redirection does), anything else through the
// program's one safe writer, which replaces a file whole or not at all. Returns the error, or
// empty when the whole text was written.
std::string write_output_file(const std::string &path, std::string_view text);
// The same with the text handed over a piece at a time: next() gives the next piece, an empty
// one at the end.
std::string write_output_file(const std::string &path,
                              const std::function<std::string_view()> &next);

} // namespace holvane::batch

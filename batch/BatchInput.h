// SPDX-License-Identifier: MIT
#pragma once

#include "table/TableRun.h"

#include <string>
#include <vector>

// holvane-batch's input: a file or standard input. A CSV table goes to the run as it comes; a
// QIF file (known by its first bytes) is read whole and goes to the run as the CSV text of its
// table.
namespace holvane::batch {

class BatchInput
{
public:
    BatchInput() = default;
    BatchInput(const BatchInput &) = delete;
    BatchInput &operator=(const BatchInput &) = delete;
    ~BatchInput();

    // Opens path (empty or "-": standard input); false with error set when it cannot.
    bool open(const std::string &path, std::string &error);
    // Reads the first bytes and, when they begin a QIF file, the whole file as its table;
    // false with error set when the QIF file cannot be read (with the line and column).
    bool read_qif(std::string &error);
    int fd() const { return m_fd; }
    // Points streams.read and streams.readErrorText at this input.
    void connect(table::BatchStreams &streams);

    bool qif() const { return m_qif; }
    // A QIF file's comment lines (units, source, the characteristics left aside).
    const std::vector<std::string> &comments() const { return m_comments; }

private:
    long readFile(char *buffer, std::size_t size);

    int m_fd = -1;
    bool m_ownFd = false;
    int m_readErrno = 0;
    std::string m_name; // for messages and the QIF source comment
    std::string m_head; // the first bytes read, still to be handed on
    std::size_t m_headUsed = 0;
    bool m_qif = false;
    std::vector<std::string> m_comments;
};

} // namespace holvane::batch

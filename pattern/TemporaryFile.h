// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// A file without a name in the system's temporary folder ($TMPDIR, else /tmp), for what a run
// puts aside until its input has ended. Having no name, it goes when it is closed and whenever
// the program ends, by a signal (SIGINT, SIGTERM, even SIGKILL) as well. Failures throw
// std::system_error.
namespace holvane::pattern {

class TemporaryFile
{
public:
    TemporaryFile();
    ~TemporaryFile();
    TemporaryFile(const TemporaryFile &) = delete;
    TemporaryFile &operator=(const TemporaryFile &) = delete;

    // Appends data at the end.
    void append(std::string_view data);
    void append(const void *data, std::size_t size)
    {
        append(std::string_view(static_cast<const char *>(data), size));
    }
    // Reads size bytes from offset, which must be written already.
    void read(std::uint64_t offset, void *into, std::size_t size) const;
    std::uint64_t size() const { return m_size; }

private:
    int m_fd = -1;
    std::uint64_t m_size = 0;
};

} // namespace holvane::pattern

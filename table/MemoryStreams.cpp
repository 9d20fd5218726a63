// SPDX-License-Identifier: MIT
#include "table/MemoryStreams.h"

#include <algorithm>
#include <cstring>

namespace holvane::table {

// Hands out text in pieces through a position kept inside the read callback, and gathers the
// writes in the caller's string.
BatchStreams memory_streams(std::string_view text, std::string &output, std::size_t readSize)
{
    BatchStreams streams;
    // With 0, every read would return 0 bytes while text is still left.
    readSize = std::max<std::size_t>(readSize, 1);
    streams.read = [text, readSize, position = std::size_t(0)](char *buffer,
                                                               std::size_t size) mutable -> long {
        // Five bytes with a readSize of 2 come as 2, 2, 1 and then 0.
        const std::size_t n = std::min({size, readSize, text.size() - position});
        if (n > 0)
            std::memcpy(buffer, text.data() + position, n);
        position += n;
        return static_cast<long>(n);
    };
    streams.readErrorText = [] {
        return std::string();
    };
    streams.write = [&output](std::string_view data) {
        output.append(data);
        return true;
    };
    return streams;
}

} // namespace holvane::table

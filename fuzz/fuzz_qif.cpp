// SPDX-License-Identifier: MIT
// Feeds arbitrary bytes to the QIF reader, whole and through a device that hands out a few bytes
// per read, as a pipe does. Whatever the bytes:
//   - a table that was read has a header and rows of exactly as many cells, its comment lines;
//   - a table that was not read has a message and no rows;
//   - the result does not depend on how the bytes arrive.
#include "qif/QifReader.h"

#include <QIODevice>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

using holvane::qif::QifTable;

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

class TrickleDevice : public QIODevice
{
public:
    explicit TrickleDevice(std::string_view data)
        : m_data(data)
    {
        open(ReadOnly);
    }
    bool isSequential() const override { return true; }
    bool atEnd() const override { return m_at >= m_data.size(); }
    qint64 bytesAvailable() const override
    {
        return static_cast<qint64>(m_data.size() - m_at) + QIODevice::bytesAvailable();
    }

protected:
    qint64 readData(char *buffer, qint64 size) override
    {
        const auto n = std::min<qint64>({size, 7, static_cast<qint64>(m_data.size() - m_at)});
        std::memcpy(buffer, m_data.data() + m_at, static_cast<std::size_t>(n));
        m_at += static_cast<std::size_t>(n);
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    std::string_view m_data;
    std::size_t m_at = 0;
};

void check_shape(const QifTable &table)
{
    if (!table.ok()) {
        check(table.rows.empty());
        return;
    }
    check(!table.names.empty());
    check(table.comments.size() >= 2);
    for (const auto &row : table.rows)
        check(row.size() == table.names.size());
    check(table.readerErrors.size() == table.rows.size());
    check(table.readerErrorAt <= table.names.size());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char *>(data), size);
    (void)holvane::qif::looks_like_qif(input);

    const QifTable whole = holvane::qif::read_qif(input, "fuzz.qif");
    check_shape(whole);

    TrickleDevice device(input);
    const QifTable pieces = holvane::qif::read_qif(device, "fuzz.qif");
    check(pieces.ok() == whole.ok());
    check(pieces.rows == whole.rows);
    check(pieces.readerErrors == whole.readerErrors);
    check(pieces.comments == whole.comments);
    check(pieces.leftAside == whole.leftAside);
    return 0;
}

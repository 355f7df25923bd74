// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

// inflateGzip against zlib on deflate data that the input is: both must accept the same data
// and give the same bytes, and ours must stop at its limit. A difference or a crash ends the run.

#include "gzipinflate.h"

#include <zlib.h>

#include <cstdio>
#include <cstdlib>

namespace
{
constexpr qsizetype limit = 1 << 20;

// zlib's reading of raw deflate data: its bytes and how much input it took, or false.
bool zlibInflate(const uint8_t *data, size_t size, QByteArray *output, size_t *consumed)
{
    z_stream stream{};
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) {
        std::abort();
    }
    stream.next_in = const_cast<Bytef *>(data);
    stream.avail_in = uInt(size);
    output->clear();
    char buffer[16384];
    int result = Z_OK;
    while (result == Z_OK && output->size() <= limit) {
        stream.next_out = reinterpret_cast<Bytef *>(buffer);
        stream.avail_out = sizeof buffer;
        result = inflate(&stream, Z_NO_FLUSH);
        output->append(buffer, int(sizeof buffer - stream.avail_out));
        if (result == Z_OK && stream.avail_in == 0 && stream.avail_out != 0) {
            break;
        }
    }
    *consumed = size - stream.avail_in;
    inflateEnd(&stream);
    return result == Z_STREAM_END;
}

void appendLittleEndian(QByteArray &data, quint32 value)
{
    for (int shift = 0; shift < 32; shift += 8) {
        data.append(char((value >> shift) & 0xFF));
    }
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray expected;
    size_t consumed = 0;
    const bool valid = zlibInflate(data, size, &expected, &consumed);

    // The same deflate data in a gzip member with the trailer zlib's bytes call for.
    QByteArray file("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03", 10);
    file.append(reinterpret_cast<const char *>(data), int(valid ? consumed : size));
    appendLittleEndian(file, quint32(crc32(0, reinterpret_cast<const Bytef *>(expected.constData()), uInt(expected.size()))));
    appendLittleEndian(file, quint32(expected.size()));

    QByteArray got;
    const bool ours = inflateGzip(file, limit, &got);
    const bool shouldAccept = valid && expected.size() <= limit;
    if (ours != shouldAccept || (ours && got != expected)) {
        std::fprintf(stderr,
                     "zlib: %s, %d bytes; ours: %s, %d bytes\n",
                     valid ? "valid" : "invalid",
                     int(expected.size()),
                     ours ? "accepted" : "refused",
                     int(got.size()));
        std::abort();
    }
    return 0;
}

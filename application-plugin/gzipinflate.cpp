// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

#include "gzipinflate.h"

#include <array>

// The plugin needs only Qt, and Qt offers no bounded gzip reader of its own: this is a
// decoder of deflate data (RFC 1951) in gzip members (RFC 1952), as strict as zlib's.

namespace
{
// Unpacks gzip data held in memory and refuses it once the output would pass the caller's limit.
// inflateGzip walks the members: skipHeader finds the deflate data, an Inflater appends the bytes
// to the shared output, and the trailer is compared with what was appended. The Inflater's block
// handlers share one bit buffer, and the two Huffman kinds build their tables with construct
// before codes decodes the symbols. Missing input sets m_failed while bits answers 0, so callers
// must test that flag before they trust a result.
constexpr int maxBits = 15;
constexpr int maxLiteralCodes = 286;
constexpr int maxDistanceCodes = 30;
// The fixed code gives lengths to 288 symbols, two more than a block may use: codes refuses 286
// and 287, as 286 - 257 = 29 lies past its length tables.
constexpr int fixedLiteralCodes = 288;

// Entry n is what eight single-bit steps make of the byte n, so that crc32Of can take a whole byte
// at a time.
constexpr std::array<quint32, 256> crcTable()
{
    std::array<quint32, 256> table{};
    for (quint32 n = 0; n < 256; ++n) {
        quint32 crc = n;
        for (int bit = 0; bit < 8; ++bit) {
            crc = crc & 1 ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
        }
        table[n] = crc;
    }
    return table;
}

// The register starts as all ones and is inverted at the end, so an empty range gives 0.
quint32 crc32Of(const char *data, qsizetype size)
{
    static constexpr std::array<quint32, 256> table = crcTable();
    quint32 crc = 0xFFFFFFFFu;
    for (qsizetype i = 0; i < size; ++i) {
        crc = table[(crc ^ quint8(data[i])) & 0xFF] ^ (crc >> 8);
    }
    return ~crc;
}

// A canonical Huffman code: the number of codes of each length, and the symbols in code order.
struct Huffman {
    // Entry 0 counts the symbols that have no code.
    std::array<short, maxBits + 1> count{};
    std::array<short, fixedLiteralCodes> symbol{};
};

class Inflater
{
public:
    // Inflates from @p start of @p input, appending to @p output, whose bytes from
    // @p memberStart on are this member's: distances reach back within them only.
    Inflater(const QByteArray &input, qsizetype start, QByteArray &output, qsizetype memberStart, qsizetype limit)
        : m_input(reinterpret_cast<const uchar *>(input.constData()))
        , m_size(input.size())
        , m_position(start)
        , m_output(output)
        , m_memberStart(memberStart)
        , m_limit(limit)
    {
    }

    // Inflates one deflate stream; answers false on bad data, missing input or too much output.
    bool run()
    {
        bool last = false;
        while (!last) {
            last = bits(1) == 1;
            const int type = bits(2);
            bool good = false;
            switch (type) {
            case 0:
                good = stored();
                break;
            case 1:
                good = fixed();
                break;
            case 2:
                good = dynamic();
                break;
            default:
                good = false;
                break;
            }
            // The flag is tested as well as the answer: a block header cut short reads as zeros,
            // which look like a valid type.
            if (!good || m_failed) {
                return false;
            }
        }
        return true;
    }

    // Where the input goes on after the stream: at the next whole byte.
    qsizetype position() const
    {
        // bits keeps fewer than 8 unused bits, so m_position already stands just after the last
        // byte used, even partly.
        return m_position;
    }

private:
    // Takes the next bits, lowest first, and loads a byte only while too few are buffered. With 3
    // bits buffered and 5 needed, one byte makes 11 and 6 stay for the next call. Asking for 0
    // bits reads nothing and answers 0. The largest request is 13 bits, so at most 12 + 8 = 20 are
    // held and 32 are enough.
    int bits(int need)
    {
        quint32 value = m_bitBuffer;
        while (m_bitCount < need) {
            if (m_position >= m_size) {
                m_failed = true;
                return 0;
            }
            value |= quint32(m_input[m_position++]) << m_bitCount;
            m_bitCount += 8;
        }
        m_bitBuffer = value >> need;
        m_bitCount -= need;
        return int(value & ((1u << need) - 1));
    }

    bool put(char byte)
    {
        if (m_output.size() >= m_limit) {
            return false;
        }
        m_output.append(byte);
        return true;
    }

    // Copies an uncompressed block: a 16-bit length, its complement, both low byte first, then the
    // bytes themselves.
    bool stored()
    {
        // The rest of the current byte is dropped.
        m_bitBuffer = 0;
        m_bitCount = 0;
        if (m_size - m_position < 4) {
            return false;
        }
        const int length = m_input[m_position] | m_input[m_position + 1] << 8;
        const int complement = m_input[m_position + 2] | m_input[m_position + 3] << 8;
        m_position += 4;
        // A length of 5 needs the complement 0xFFFA. Input and limit are both tested before the
        // copy; a length of 0 is valid and adds nothing.
        if (length != (~complement & 0xFFFF) || m_size - m_position < length || m_output.size() + length > m_limit) {
            return false;
        }
        m_output.append(reinterpret_cast<const char *>(m_input + m_position), length);
        m_position += length;
        return true;
    }

    // Codes of one length are consecutive numbers: first is the lowest of the current length and
    // index the place of its symbol. With one code of 1 bit and two of 2 bits, the input 1, 0
    // fails at length 1, then gives value 2, first 2 and index 1, so symbol[1]. Missing input can
    // still yield a symbol, hence the callers' test of m_failed.
    int decode(const Huffman &code)
    {
        int value = 0;
        int first = 0;
        int index = 0;
        for (int length = 1; length <= maxBits; ++length) {
            value |= bits(1);
            const int count = code.count[length];
            if (value - count < first) {
                return code.symbol[index + (value - first)];
            }
            index += count;
            first += count;
            first <<= 1;
            value <<= 1;
        }
        // No code of 15 bits or fewer matched: an incomplete code.
        return -1;
    }

    // Answers 0 for a complete code, more for an incomplete one, less for an over-subscribed one.
    static int construct(Huffman &code, const short *lengths, int symbols)
    {
        code.count.fill(0);
        for (int symbol = 0; symbol < symbols; ++symbol) {
            ++code.count[lengths[symbol]];
        }
        // No symbol has a code. This passes as complete, so a block of literals alone needs no
        // distance code; decoding with it answers -1.
        if (code.count[0] == symbols) {
            return 0;
        }
        // Counts the codes still free, doubling with each bit: lengths 1, 2, 2 give 2 - 1 = 1,
        // then 2 - 2 = 0, a complete code.
        int left = 1;
        for (int length = 1; length <= maxBits; ++length) {
            left <<= 1;
            left -= code.count[length];
            if (left < 0) {
                return left;
            }
        }
        // Where each length's symbols begin in the table. Filling it in ascending symbol order
        // gives the canonical order that decode relies on.
        std::array<short, maxBits + 1> offsets{};
        for (int length = 1; length < maxBits; ++length) {
            offsets[length + 1] = short(offsets[length] + code.count[length]);
        }
        for (int symbol = 0; symbol < symbols; ++symbol) {
            if (lengths[symbol] != 0) {
                code.symbol[offsets[lengths[symbol]]++] = short(symbol);
            }
        }
        return left;
    }

    bool codes(const Huffman &literals, const Huffman &distances)
    {
        static constexpr short lengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                                 31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
        static constexpr short lengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
        static constexpr short distanceBase[30] = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
                                                   193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
        static constexpr short distanceExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
        for (;;) {
            int symbol = decode(literals);
            if (symbol < 0 || m_failed) {
                return false;
            }
            if (symbol < 256) {
                if (!put(char(symbol))) {
                    return false;
                }
                continue;
            }
            if (symbol == 256) {
                return true;
            }
            symbol -= 257;
            if (symbol >= 29) {
                return false;
            }
            // The base plus extra bits gives the length: symbol 270 becomes 13, base 23 with 2
            // extra bits, so 23 to 26.
            const int length = lengthBase[symbol] + bits(lengthExtra[symbol]);
            symbol = decode(distances);
            if (symbol < 0 || symbol >= 30) {
                return false;
            }
            const qsizetype distance = distanceBase[symbol] + bits(distanceExtra[symbol]);
            // This one test of m_failed covers the extra bits of the length, the distance symbol
            // and its extra bits, before anything is copied.
            if (m_failed || distance > m_output.size() - m_memberStart || m_output.size() + length > m_limit) {
                return false;
            }
            // The copy may overlap what it writes: byte by byte.
            for (int i = 0; i < length; ++i) {
                // The output grows with each byte, so the source moves along: after "ab", distance
                // 2 and length 5 append "ababa".
                m_output.append(m_output.at(m_output.size() - distance));
            }
        }
    }

    bool fixed()
    {
        Huffman literals;
        Huffman distances;
        std::array<short, fixedLiteralCodes> lengths{};
        for (int symbol = 0; symbol < fixedLiteralCodes; ++symbol) {
            lengths[symbol] = symbol < 144 ? 8 : symbol < 256 ? 9 : symbol < 280 ? 7 : 8;
        }
        construct(literals, lengths.data(), fixedLiteralCodes);
        lengths.fill(5);
        // 30 codes of 5 bits leave two of the 32 unused. The code is incomplete on purpose, so the
        // answer is not looked at, and decode gives -1 for those two.
        construct(distances, lengths.data(), maxDistanceCodes);
        return codes(literals, distances);
    }

    bool dynamic()
    {
        static constexpr short order[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
        const int literalCount = bits(5) + 257;
        const int distanceCount = bits(5) + 1;
        const int codeCount = bits(4) + 4;
        if (m_failed || literalCount > maxLiteralCodes || distanceCount > maxDistanceCodes) {
            return false;
        }
        // Literal and distance lengths share one array because a repeat may run from the first
        // group into the second. The 19 code lengths stored here first are all overwritten, as at
        // least 257 + 1 = 258 lengths follow.
        std::array<short, maxLiteralCodes + maxDistanceCodes> lengths{};
        // Lengths that are not sent stay 0, so those symbols have no code.
        for (int index = 0; index < codeCount; ++index) {
            lengths[order[index]] = short(bits(3));
        }
        Huffman lengthCode;
        // The code of the code lengths must be complete.
        if (m_failed || construct(lengthCode, lengths.data(), 19) != 0) {
            return false;
        }
        int index = 0;
        while (index < literalCount + distanceCount) {
            int symbol = decode(lengthCode);
            if (symbol < 0 || m_failed) {
                return false;
            }
            if (symbol < 16) {
                lengths[index++] = short(symbol);
                continue;
            }
            short length = 0;
            // 16 repeats the previous length 3 to 6 times, 17 writes 3 to 10 zeros and 18 writes
            // 11 to 138. A count cut short by missing input is caught at the next decode.
            if (symbol == 16) {
                if (index == 0) {
                    return false;
                }
                length = lengths[index - 1];
                symbol = 3 + bits(2);
            } else if (symbol == 17) {
                symbol = 3 + bits(3);
            } else {
                symbol = 11 + bits(7);
            }
            if (index + symbol > literalCount + distanceCount) {
                return false;
            }
            while (symbol-- > 0) {
                lengths[index++] = length;
            }
        }
        // Without an end-of-block code the block could not end.
        if (lengths[256] == 0) {
            return false;
        }
        // An incomplete code is allowed only as a single code of one bit.
        Huffman literals;
        int error = construct(literals, lengths.data(), literalCount);
        if (error < 0 || (error > 0 && literalCount != literals.count[0] + literals.count[1])) {
            return false;
        }
        Huffman distances;
        // The distance lengths start right after the literalCount lengths read, not at a fixed
        // place.
        error = construct(distances, lengths.data() + literalCount, distanceCount);
        if (error < 0 || (error > 0 && distanceCount != distances.count[0] + distances.count[1])) {
            return false;
        }
        return codes(literals, distances);
    }

    // Points into the caller's array, which must stay alive and unchanged while inflating.
    const uchar *m_input;
    qsizetype m_size;
    qsizetype m_position;
    QByteArray &m_output;
    qsizetype m_memberStart;
    qsizetype m_limit;
    // Bits loaded but not yet used, the next one lowest; m_bitCount tells how many.
    quint32 m_bitBuffer = 0;
    int m_bitCount = 0;
    // Once set, it stays set for the whole stream.
    bool m_failed = false;
};

// Needs four readable bytes. Each is widened before its shift, as a byte of 0x80 or more shifted
// by 24 would not fit an int.
quint32 littleEndian32(const uchar *bytes)
{
    return quint32(bytes[0]) | quint32(bytes[1]) << 8 | quint32(bytes[2]) << 16 | quint32(bytes[3]) << 24;
}

// The position of the deflate data after the member header at @p start, or -1.
qsizetype skipHeader(const QByteArray &data, qsizetype start)
{
    enum Flags {
        HeaderCrc = 0x02,
        Extra = 0x04,
        Name = 0x08,
        Comment = 0x10,
        Reserved = 0xE0,
    };
    const auto *bytes = reinterpret_cast<const uchar *>(data.constData());
    const qsizetype size = data.size();
    if (size - start < 10 || bytes[start] != 0x1F || bytes[start + 1] != 0x8B || bytes[start + 2] != 8 || (bytes[start + 3] & Reserved) != 0) {
        return -1;
    }
    const int flags = bytes[start + 3];
    qsizetype position = start + 10;
    if (flags & Extra) {
        if (size - position < 2) {
            return -1;
        }
        // This may jump past the end; the tests below compare with size before they read.
        position += 2 + (bytes[position] | bytes[position + 1] << 8);
    }
    for (const int text : {int(Name), int(Comment)}) {
        if (!(flags & text)) {
            continue;
        }
        while (position < size && bytes[position] != 0) {
            ++position;
        }
        // Steps over the closing NUL. If there was none, position is now beyond size, which the
        // last test refuses.
        ++position;
    }
    if (flags & HeaderCrc) {
        // The header's own checksum is the low 16 bits of the CRC-32 over the header bytes before
        // it.
        if (size - position < 2 || (bytes[position] | bytes[position + 1] << 8) != int(crc32Of(data.constData() + start, position - start) & 0xFFFF)) {
            return -1;
        }
        position += 2;
    }
    return position <= size ? position : -1;
}
}

bool isGzip(const QByteArray &data)
{
    return data.startsWith("\x1f\x8b");
}

// output must not be the array passed as data, since it is emptied first. After false it may hold
// part of the content. The limit counts all members together.
bool inflateGzip(const QByteArray &data, qsizetype limit, QByteArray *output)
{
    output->clear();
    qsizetype position = 0;
    // Members follow each other; what follows the last one, if it starts no member, is not read.
    do {
        const qsizetype deflated = skipHeader(data, position);
        if (deflated < 0) {
            return false;
        }
        const qsizetype memberStart = output->size();
        Inflater inflater(data, deflated, *output, memberStart, limit);
        if (!inflater.run()) {
            return false;
        }
        position = inflater.position();
        if (data.size() - position < 8) {
            return false;
        }
        const auto *trailer = reinterpret_cast<const uchar *>(data.constData()) + position;
        const qsizetype memberSize = output->size() - memberStart;
        // The trailer holds the size modulo 2^32, hence the cast of memberSize.
        if (littleEndian32(trailer) != crc32Of(output->constData() + memberStart, memberSize) || littleEndian32(trailer + 4) != quint32(memberSize)) {
            return false;
        }
        position += 8;
    } while (data.size() - position >= 2 && data.at(position) == '\x1f' && data.at(position + 1) == '\x8b');
    return true;
}

#include "Extensions/Base64.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

namespace {

constexpr char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Each character's six bits already in place for its position in a group of four, so a group
// is four lookups and three ORs; anything outside the alphabet sets the top bit.
struct DecodeTable
{
    static constexpr std::uint32_t invalid = 0x80000000u;
    std::uint32_t shifted[4][256];
    constexpr DecodeTable() : shifted()
    {
        for (int position = 0; position < 4; ++position)
            for (int c = 0; c < 256; ++c)
                shifted[position][c] = invalid;
        for (int i = 0; i < 64; ++i)
            for (int position = 0; position < 4; ++position)
                shifted[position][static_cast<unsigned char>(kBase64Alphabet[i])]
                    = std::uint32_t(i) << (18 - 6 * position);
    }
};
constexpr DecodeTable kDecode;

// Two output characters for every 12 bits, so each three input bytes take two lookups.
template <typename Char>
struct PairTable
{
    Char pairs[4096][2];
    constexpr PairTable() : pairs()
    {
        for (int i = 0; i < 4096; ++i) {
            pairs[i][0] = Char(kBase64Alphabet[i >> 6]);
            pairs[i][1] = Char(kBase64Alphabet[i & 63]);
        }
    }
};
constexpr PairTable<char16_t> kWidePairs;
constexpr PairTable<char> kNarrowPairs;

template <typename Char>
void putPair(Char *o, const PairTable<Char> &table, unsigned twelveBits)
{
    std::memcpy(o, table.pairs[twelveBits], sizeof(Char) * 2);
}

// Writes the Base64 of SIZE bytes at IN to O, which holds (size + 2) / 3 * 4 characters.
template <typename Char>
void encodeInto(const unsigned char *in, qsizetype size, Char *o, const PairTable<Char> &table)
{
    qsizetype i = 0;
    // Six bytes a step from one eight-byte load: four lookups, no byte shuffling.
    for (; i + 8 <= size; i += 6) {
        std::uint64_t word;
        std::memcpy(&word, in + i, 8);
        word = __builtin_bswap64(word);
        putPair(o, table, unsigned(word >> 52) & 0xFFF);
        putPair(o + 2, table, unsigned(word >> 40) & 0xFFF);
        putPair(o + 4, table, unsigned(word >> 28) & 0xFFF);
        putPair(o + 6, table, unsigned(word >> 16) & 0xFFF);
        o += 8;
    }
    for (; i + 3 <= size; i += 3) {
        const unsigned triple = unsigned(in[i]) << 16 | unsigned(in[i + 1]) << 8 | in[i + 2];
        putPair(o, table, triple >> 12);
        putPair(o + 2, table, triple & 0xFFF);
        o += 4;
    }
    if (const qsizetype rest = size - i) {
        const unsigned triple = unsigned(in[i]) << 16 | (rest == 2 ? unsigned(in[i + 1]) << 8 : 0u);
        o[0] = Char(kBase64Alphabet[triple >> 18]);
        o[1] = Char(kBase64Alphabet[(triple >> 12) & 63]);
        o[2] = rest == 2 ? Char(kBase64Alphabet[(triple >> 6) & 63]) : Char('=');
        o[3] = Char('=');
    }
}

// The bits of one group of four characters, or a value with DecodeTable::invalid set.
template <typename Char>
std::uint32_t groupBits(const Char *p, std::uint32_t &wide)
{
    const unsigned c0 = p[0], c1 = p[1], c2 = p[2], c3 = p[3];
    if constexpr (sizeof(Char) > 1)
        wide |= (c0 | c1 | c2 | c3) >> 8;
    return kDecode.shifted[0][c0 & 0xFF] | kDecode.shifted[1][c1 & 0xFF]
         | kDecode.shifted[2][c2 & 0xFF] | kDecode.shifted[3][c3 & 0xFF];
}

template <typename Char>
std::optional<QByteArray> decodeStrictOf(const Char *in, qsizetype size)
{
    if (size % 4 != 0)
        return std::nullopt;
    if (size == 0)
        return QByteArray();
    qsizetype padding = 0;
    if (in[size - 1] == Char('='))
        padding = in[size - 2] == Char('=') ? 2 : 1;
    QByteArray out(size / 4 * 3 - padding, Qt::Uninitialized);
    auto *o = reinterpret_cast<unsigned char *>(out.data());
    const qsizetype fullGroups = size / 4 - (padding ? 1 : 0);
    // Errors are gathered and looked at once at the end: bad input is rare, and the loop
    // stays free of branches.
    std::uint32_t seen = 0, wide = 0;
    for (qsizetype g = 0; g < fullGroups; ++g) {
        const std::uint32_t triple = groupBits(in + g * 4, wide);
        seen |= triple;
        o[0] = static_cast<unsigned char>(triple >> 16);
        o[1] = static_cast<unsigned char>(triple >> 8);
        o[2] = static_cast<unsigned char>(triple);
        o += 3;
    }
    if ((seen & DecodeTable::invalid) || wide)
        return std::nullopt;
    if (padding) {
        const Char *p = in + size - 4;
        const Char last[4] = {p[0], p[1], padding == 2 ? Char('A') : p[2], Char('A')};
        const std::uint32_t triple = groupBits(last, wide);
        if ((triple & DecodeTable::invalid) || wide)
            return std::nullopt;
        o[0] = static_cast<unsigned char>(triple >> 16);
        if (padding == 1)
            o[1] = static_cast<unsigned char>(triple >> 8);
    }
    return out;
}

} // namespace

namespace Base64 {

QString encode(const QByteArray &bytes)
{
    QString out((bytes.size() + 2) / 3 * 4, Qt::Uninitialized);
    encodeInto(reinterpret_cast<const unsigned char *>(bytes.constData()), bytes.size(),
               reinterpret_cast<char16_t *>(out.data()), kWidePairs);
    return out;
}

qsizetype encodeInto(QByteArrayView bytes, char16_t *out)
{
    encodeInto(reinterpret_cast<const unsigned char *>(bytes.data()), bytes.size(), out, kWidePairs);
    return (bytes.size() + 2) / 3 * 4;
}

QByteArray encodeToAscii(QByteArrayView bytes)
{
    QByteArray out((bytes.size() + 2) / 3 * 4, Qt::Uninitialized);
    encodeInto(reinterpret_cast<const unsigned char *>(bytes.data()), bytes.size(), out.data(),
               kNarrowPairs);
    return out;
}

void encodeToAscii(QByteArrayView bytes, const std::function<void(QByteArrayView)> &write)
{
    // A multiple of three bytes a part, so only the last part has padding; small enough to stay
    // in the cache between the encoding and the write.
    constexpr qsizetype partBytes = 3 * 64 * 1024;
    const std::unique_ptr<char[]> buffer(new char[partBytes / 3 * 4]);
    const auto *in = reinterpret_cast<const unsigned char *>(bytes.data());
    for (qsizetype at = 0; at < bytes.size(); at += partBytes) {
        const qsizetype size = std::min(partBytes, bytes.size() - at);
        encodeInto(in + at, size, buffer.get(), kNarrowPairs);
        write(QByteArrayView(buffer.get(), (size + 2) / 3 * 4));
    }
}

std::optional<QByteArray> decodeStrict(QStringView text)
{
    return decodeStrictOf(text.utf16(), text.size());
}

std::optional<QByteArray> decodeStrict(QByteArrayView text)
{
    return decodeStrictOf(reinterpret_cast<const unsigned char *>(text.data()), text.size());
}

} // namespace Base64

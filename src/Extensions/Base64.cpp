#include "Extensions/Base64.h"

namespace {

constexpr char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

struct DecodeTable
{
    signed char values[256];
    constexpr DecodeTable() : values()
    {
        for (int i = 0; i < 256; ++i)
            values[i] = -1;
        for (int i = 0; i < 64; ++i)
            values[static_cast<unsigned char>(kBase64Alphabet[i])] = static_cast<signed char>(i);
    }
};
constexpr DecodeTable kDecode;

// Two output characters for every 12 bits, so each three input bytes take two lookups.
struct PairTable
{
    char16_t pairs[4096][2];
    constexpr PairTable() : pairs()
    {
        for (int i = 0; i < 4096; ++i) {
            pairs[i][0] = char16_t(kBase64Alphabet[i >> 6]);
            pairs[i][1] = char16_t(kBase64Alphabet[i & 63]);
        }
    }
};
constexpr PairTable kPairs;

} // namespace

namespace Base64 {

QString encode(const QByteArray &bytes)
{
    const qsizetype size = bytes.size();
    QString out((size + 2) / 3 * 4, Qt::Uninitialized);
    auto *o = reinterpret_cast<char16_t *>(out.data());
    const auto *in = reinterpret_cast<const unsigned char *>(bytes.constData());
    qsizetype i = 0;
    for (; i + 3 <= size; i += 3) {
        const unsigned triple = unsigned(in[i]) << 16 | unsigned(in[i + 1]) << 8 | in[i + 2];
        const char16_t *high = kPairs.pairs[triple >> 12];
        const char16_t *low = kPairs.pairs[triple & 0xFFF];
        o[0] = high[0];
        o[1] = high[1];
        o[2] = low[0];
        o[3] = low[1];
        o += 4;
    }
    if (const qsizetype rest = size - i) {
        const unsigned triple = unsigned(in[i]) << 16 | (rest == 2 ? unsigned(in[i + 1]) << 8 : 0u);
        o[0] = char16_t(kBase64Alphabet[triple >> 18]);
        o[1] = char16_t(kBase64Alphabet[(triple >> 12) & 63]);
        o[2] = rest == 2 ? char16_t(kBase64Alphabet[(triple >> 6) & 63]) : u'=';
        o[3] = u'=';
    }
    return out;
}

std::optional<QByteArray> decodeStrict(QStringView text)
{
    const qsizetype size = text.size();
    if (size % 4 != 0)
        return std::nullopt;
    if (size == 0)
        return QByteArray();
    const char16_t *in = text.utf16();
    qsizetype padding = 0;
    if (in[size - 1] == u'=')
        padding = in[size - 2] == u'=' ? 2 : 1;
    QByteArray out(size / 4 * 3 - padding, Qt::Uninitialized);
    auto *o = reinterpret_cast<unsigned char *>(out.data());
    const qsizetype fullGroups = size / 4 - (padding ? 1 : 0);
    auto value = [](char16_t c) -> int { return c < 256 ? kDecode.values[c] : -1; };
    for (qsizetype g = 0; g < fullGroups; ++g) {
        const char16_t *p = in + g * 4;
        const int a = value(p[0]), b = value(p[1]), c = value(p[2]), d = value(p[3]);
        if ((a | b | c | d) < 0)
            return std::nullopt;
        const unsigned triple = unsigned(a) << 18 | unsigned(b) << 12 | unsigned(c) << 6 | unsigned(d);
        o[0] = static_cast<unsigned char>(triple >> 16);
        o[1] = static_cast<unsigned char>(triple >> 8);
        o[2] = static_cast<unsigned char>(triple);
        o += 3;
    }
    if (padding) {
        const char16_t *p = in + size - 4;
        const int a = value(p[0]), b = value(p[1]);
        if ((a | b) < 0)
            return std::nullopt;
        if (padding == 2) {
            *o = static_cast<unsigned char>(a << 2 | b >> 4);
        } else {
            const int c = value(p[2]);
            if (c < 0)
                return std::nullopt;
            o[0] = static_cast<unsigned char>(a << 2 | b >> 4);
            o[1] = static_cast<unsigned char>((b & 0xF) << 4 | c >> 2);
        }
    }
    return out;
}

} // namespace Base64

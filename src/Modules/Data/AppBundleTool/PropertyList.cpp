#include "Modules/Data/AppBundleTool/PropertyList.h"

#include "Modules/Data/AppBundleTool/MachOReader.h"

#include <QDateTime>
#include <QStringDecoder>
#include <QTimeZone>

#include <plist/plist.h>

#include <algorithm>
#include <cctype>
#include <vector>

#include <sys/stat.h>

namespace PropertyList {
namespace {

struct PlistFree
{
    plist_t node;
    ~PlistFree()
    {
        if (node)
            plist_free(node);
    }
};

quint64 bigEndian(const unsigned char *data, int width)
{
    quint64 value = 0;
    for (int i = 0; i < width; ++i)
        value = (value << 8) | data[i];
    return value;
}

// Nesting of <dict> and <array> in an XML list, counted before the recursive parser runs.
bool xmlNestsTooDeep(const QByteArray &bytes)
{
    int depth = 0;
    qsizetype at = 0;
    while ((at = bytes.indexOf('<', at)) >= 0) {
        const QByteArrayView rest = QByteArrayView(bytes).sliced(at);
        if (rest.startsWith("<!--")) {
            const qsizetype end = bytes.indexOf("-->", at);
            if (end < 0)
                break;
            at = end + 3;
            continue;
        }
        if (rest.startsWith("<![CDATA[")) {
            const qsizetype end = bytes.indexOf("]]>", at);
            if (end < 0)
                break;
            at = end + 3;
            continue;
        }
        const bool opens = rest.startsWith("<dict") || rest.startsWith("<array");
        const bool closes = rest.startsWith("</dict") || rest.startsWith("</array");
        const qsizetype end = bytes.indexOf('>', at);
        const bool selfClosing = end > 0 && bytes.at(end - 1) == '/';
        if (opens && !selfClosing && ++depth > maximumDepth)
            return true;
        if (closes)
            --depth;
        at = end < 0 ? bytes.size() : end + 1;
    }
    return false;
}

// A NUL byte or a character reference to U+0000: not XML, and libplist's string accessors
// abort on the text it would make.
bool xmlHoldsNul(const QByteArray &bytes)
{
    if (bytes.contains('\0'))
        return true;
    qsizetype at = 0;
    while ((at = bytes.indexOf("&#", at)) >= 0) {
        at += 2;
        const bool hex = at < bytes.size() && (bytes.at(at) == 'x' || bytes.at(at) == 'X');
        if (hex)
            ++at;
        bool zero = true;
        bool digits = false;
        while (at < bytes.size() && (hex ? std::isxdigit(uchar(bytes.at(at))) : std::isdigit(uchar(bytes.at(at))))) {
            zero = zero && bytes.at(at) == '0';
            digits = true;
            ++at;
        }
        if (digits && zero)
            return true;
    }
    return false;
}

class Converter
{
public:
    std::optional<QVariant> convert(plist_t node, int depth)
    {
        if (!node || depth > maximumDepth || ++m_nodes > maximumNodes)
            return std::nullopt;
        switch (plist_get_node_type(node)) {
        case PLIST_DICT: {
            QVariantMap map;
            plist_dict_iter iter = nullptr;
            plist_dict_new_iter(node, &iter);
            if (!iter)
                return map;
            while (true) {
                char *key = nullptr;
                plist_t item = nullptr;
                plist_dict_next_item(node, iter, &key, &item);
                if (!item) {
                    free(key);
                    break;
                }
                auto converted = convert(item, depth + 1);
                const QString name = QString::fromUtf8(key ? key : "");
                free(key);
                if (!converted) {
                    free(iter);
                    return std::nullopt;
                }
                map.insert(name, *converted);
            }
            free(iter);
            return map;
        }
        case PLIST_ARRAY: {
            QVariantList list;
            const uint32_t size = plist_array_get_size(node);
            for (uint32_t index = 0; index < size; ++index) {
                auto converted = convert(plist_array_get_item(node, index), depth + 1);
                if (!converted)
                    return std::nullopt;
                list.append(*converted);
            }
            return list;
        }
        case PLIST_STRING:
        case PLIST_KEY: {
            char *text = nullptr;
            plist_get_string_val(node, &text);
            const QString value = QString::fromUtf8(text ? text : "");
            free(text);
            return value;
        }
        case PLIST_BOOLEAN: {
            uint8_t value = 0;
            plist_get_bool_val(node, &value);
            return bool(value);
        }
        case PLIST_UINT: {
            uint64_t value = 0;
            plist_get_uint_val(node, &value);
            return qint64(value);
        }
        case PLIST_REAL: {
            double value = 0;
            plist_get_real_val(node, &value);
            return value;
        }
        case PLIST_DATA: {
            char *data = nullptr;
            uint64_t length = 0;
            plist_get_data_val(node, &data, &length);
            const QByteArray value(data, qsizetype(length));
            free(data);
            return value;
        }
        case PLIST_DATE: {
            int32_t seconds = 0;
            int32_t micros = 0;
            plist_get_date_val(node, &seconds, &micros);
            const QDateTime reference(QDate(2001, 1, 1), QTime(0, 0), QTimeZone::utc());
            return reference.addMSecs(qint64(seconds) * 1000 + micros / 1000);
        }
        case PLIST_UID: {
            uint64_t value = 0;
            plist_get_uid_val(node, &value);
            return qint64(value);
        }
        default:
            return std::nullopt;
        }
    }

private:
    qint64 m_nodes = 0;
};

// Old-style strings: "key" = "value"; with /* */ and // comments; bare words allowed.
class StringsReader
{
public:
    explicit StringsReader(QString text) : m_text(std::move(text)) {}

    std::optional<QVariantMap> read()
    {
        QVariantMap table;
        while (true) {
            skipSpace();
            if (m_at >= m_text.size())
                return table;
            const auto key = token();
            if (!key)
                return std::nullopt;
            skipSpace();
            QString value = *key;
            if (peek() == QLatin1Char('=')) {
                ++m_at;
                skipSpace();
                const auto read = token();
                if (!read)
                    return std::nullopt;
                value = *read;
                skipSpace();
            }
            if (peek() != QLatin1Char(';'))
                return std::nullopt;
            ++m_at;
            table.insert(*key, value);
        }
    }

private:
    QChar peek() const { return m_at < m_text.size() ? m_text.at(m_at) : QChar(); }

    void skipSpace()
    {
        while (m_at < m_text.size()) {
            const QChar c = m_text.at(m_at);
            if (c.isSpace()) {
                ++m_at;
            } else if (m_text.mid(m_at, 2) == QLatin1String("/*")) {
                const qsizetype end = m_text.indexOf(QLatin1String("*/"), m_at + 2);
                m_at = end < 0 ? m_text.size() : end + 2;
            } else if (m_text.mid(m_at, 2) == QLatin1String("//")) {
                const qsizetype end = m_text.indexOf(QLatin1Char('\n'), m_at);
                m_at = end < 0 ? m_text.size() : end + 1;
            } else {
                return;
            }
        }
    }

    std::optional<QString> token()
    {
        if (peek() == QLatin1Char('"'))
            return quoted();
        QString word;
        while (m_at < m_text.size()) {
            const QChar c = m_text.at(m_at);
            if (!(c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('.')
                  || c == QLatin1Char('-') || c == QLatin1Char('/') || c == QLatin1Char('$')))
                break;
            word += c;
            ++m_at;
        }
        return word.isEmpty() ? std::nullopt : std::optional<QString>(word);
    }

    std::optional<QString> quoted()
    {
        ++m_at;
        QString value;
        while (m_at < m_text.size()) {
            const QChar c = m_text.at(m_at++);
            if (c == QLatin1Char('"'))
                return value;
            if (c != QLatin1Char('\\')) {
                value += c;
                continue;
            }
            if (m_at >= m_text.size())
                return std::nullopt;
            const QChar escaped = m_text.at(m_at++);
            switch (escaped.unicode()) {
            case 'n': value += QLatin1Char('\n'); break;
            case 't': value += QLatin1Char('\t'); break;
            case 'r': value += QLatin1Char('\r'); break;
            case 'U':
            case 'u': {
                const QString hex = m_text.mid(m_at, 4);
                bool ok = false;
                const uint code = hex.toUInt(&ok, 16);
                if (!ok || hex.size() != 4)
                    return std::nullopt;
                value += QChar(char16_t(code));
                m_at += 4;
                break;
            }
            default: value += escaped; break;
            }
        }
        return std::nullopt;
    }

    QString m_text;
    qsizetype m_at = 0;
};

std::optional<QString> decodeText(const QByteArray &bytes)
{
    QStringDecoder::Encoding encoding = QStringDecoder::Utf8;
    QByteArray body = bytes;
    if (bytes.startsWith("\xFF\xFE")) {
        encoding = QStringDecoder::Utf16LE;
        body = bytes.mid(2);
    } else if (bytes.startsWith("\xFE\xFF")) {
        encoding = QStringDecoder::Utf16BE;
        body = bytes.mid(2);
    } else if (bytes.startsWith("\xEF\xBB\xBF")) {
        body = bytes.mid(3);
    } else if (bytes.size() >= 2 && bytes.at(0) != 0 && bytes.at(1) == 0) {
        encoding = QStringDecoder::Utf16LE; // UTF-16 without a mark, mostly ASCII
    } else if (bytes.size() >= 2 && bytes.at(0) == 0 && bytes.at(1) != 0) {
        encoding = QStringDecoder::Utf16BE;
    }
    QStringDecoder decoder(encoding);
    QString text = decoder.decode(body);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

} // namespace

bool binaryListIsCyclicOrTooDeep(const QByteArray &bytes)
{
    if (!bytes.startsWith("bplist00") || bytes.size() < 8 + 32)
        return false;
    const auto *data = reinterpret_cast<const unsigned char *>(bytes.constData());
    const qint64 size = bytes.size();
    const unsigned char *trailer = data + size - 32;
    const int offsetSize = trailer[6];
    const int refSize = trailer[7];
    const quint64 objectCount = bigEndian(trailer + 8, 8);
    const quint64 topObject = bigEndian(trailer + 16, 8);
    const quint64 tableOffset = bigEndian(trailer + 24, 8);
    if (offsetSize < 1 || offsetSize > 8 || refSize < 1 || refSize > 8 || objectCount == 0
        || topObject >= objectCount || tableOffset >= quint64(size)
        || objectCount > (quint64(size) - tableOffset) / quint64(offsetSize))
        return true; // malformed: let nobody parse it
    const auto objectOffset = [&](quint64 index) -> std::optional<quint64> {
        const quint64 at = tableOffset + index * quint64(offsetSize);
        const quint64 offset = bigEndian(data + at, offsetSize);
        if (offset >= tableOffset)
            return std::nullopt;
        return offset;
    };
    // Depth-first walk with the objects on the current path marked: meeting one again is a
    // cycle. Each object is expanded once (a shared child is not walked twice).
    enum : unsigned char { unseen, onPath, done };
    std::vector<unsigned char> state(size_t(objectCount), unseen);
    struct Frame
    {
        quint64 object;
        quint64 next;
        quint64 count;
        quint64 refs;
    };
    std::vector<Frame> stack;
    // libplist's string accessors abort on a string whose text holds a NUL character.
    const auto stringHoldsNul = [&](quint64 at, quint64 length, int unit) -> bool {
        if (length == 0x0F) {
            if (at >= quint64(size))
                return true;
            const int intMarker = data[at];
            const int width = 1 << (intMarker & 0x0F);
            if ((intMarker >> 4) != 1 || width > 8 || at + 1 + quint64(width) > quint64(size))
                return true;
            length = bigEndian(data + at + 1, width);
            at += 1 + quint64(width);
        }
        if (length > quint64(size) / quint64(unit) || at + length * quint64(unit) > quint64(size))
            return true;
        for (quint64 i = 0; i < length; ++i) {
            const unsigned char *code = data + at + i * quint64(unit);
            if (code[0] == 0 && (unit == 1 || code[1] == 0))
                return true;
        }
        return false;
    };
    const auto children = [&](quint64 object, quint64 &count, quint64 &refs) -> bool {
        const auto offset = objectOffset(object);
        if (!offset)
            return false;
        const unsigned char marker = data[*offset];
        const int kind = marker >> 4;
        count = 0;
        refs = 0;
        quint64 length = marker & 0x0F;
        quint64 at = *offset + 1;
        if (kind == 0x5 || kind == 0x6)
            return !stringHoldsNul(at, length, kind == 0x6 ? 2 : 1);
        if (kind != 0xA && kind != 0xC && kind != 0xD)
            return true; // not a container
        if (length == 0x0F) {
            if (at >= quint64(size))
                return false;
            const int intMarker = data[at];
            const int width = 1 << (intMarker & 0x0F);
            if ((intMarker >> 4) != 1 || width > 8 || at + 1 + quint64(width) > quint64(size))
                return false;
            length = bigEndian(data + at + 1, width);
            at += 1 + quint64(width);
        }
        const quint64 entries = kind == 0xD ? length * 2 : length;
        if (length > objectCount * 2 || at + entries * quint64(refSize) > tableOffset)
            return false;
        count = entries;
        refs = at;
        return true;
    };
    quint64 count = 0;
    quint64 refs = 0;
    if (!children(topObject, count, refs))
        return true;
    state[size_t(topObject)] = onPath;
    stack.push_back({topObject, 0, count, refs});
    while (!stack.empty()) {
        Frame &frame = stack.back();
        if (frame.next == frame.count) {
            state[size_t(frame.object)] = done;
            stack.pop_back();
            continue;
        }
        const quint64 child = bigEndian(data + frame.refs + frame.next * quint64(refSize), refSize);
        ++frame.next;
        if (child >= objectCount || state[size_t(child)] == onPath)
            return true;
        if (state[size_t(child)] == done)
            continue;
        if (!children(child, count, refs))
            return true;
        if (int(stack.size()) >= maximumDepth)
            return true;
        state[size_t(child)] = onPath;
        stack.push_back({child, 0, count, refs});
    }
    return false;
}

std::optional<QVariant> value(const QByteArray &bytes)
{
    if (bytes.isEmpty() || bytes.size() > maximumFileSize)
        return std::nullopt;
    const bool binary = bytes.startsWith("bplist00");
    if (binary ? binaryListIsCyclicOrTooDeep(bytes) : (xmlNestsTooDeep(bytes) || xmlHoldsNul(bytes)))
        return std::nullopt;
    if (!binary && !bytes.contains("<plist") && !bytes.trimmed().startsWith("<?xml"))
        return std::nullopt;
    plist_t root = nullptr;
    if (binary)
        plist_from_bin(bytes.constData(), uint32_t(bytes.size()), &root);
    else
        plist_from_xml(bytes.constData(), uint32_t(bytes.size()), &root);
    const PlistFree guard{root};
    if (!root)
        return std::nullopt;
    Converter converter;
    return converter.convert(root, 0);
}

std::optional<QVariantMap> dictionary(const QByteArray &bytes)
{
    const auto parsed = value(bytes);
    if (!parsed || parsed->typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    return parsed->toMap();
}

std::optional<QVariantMap> stringsTable(const QByteArray &bytes)
{
    if (bytes.size() > maximumFileSize)
        return std::nullopt;
    const auto text = decodeText(bytes);
    if (!text)
        return std::nullopt;
    return StringsReader(*text).read();
}

std::optional<QVariantMap> dictionaryOrStrings(const QByteArray &bytes)
{
    if (auto map = dictionary(bytes))
        return map;
    return stringsTable(bytes);
}

std::optional<QByteArray> readRegularFile(const QString &path, qint64 limit)
{
    const MachOReader::FileHandle file(path);
    struct stat info{};
    if (!file.isOpen() || ::fstat(file.descriptor(), &info) != 0 || info.st_size > limit)
        return std::nullopt;
    // One byte more than expected tells a file that grew past the limit meanwhile.
    auto bytes = MachOReader::readData(file, 0, std::min<qint64>(qint64(info.st_size), limit) + 1);
    if (!bytes || bytes->size() > limit)
        return std::nullopt;
    return bytes;
}

} // namespace PropertyList

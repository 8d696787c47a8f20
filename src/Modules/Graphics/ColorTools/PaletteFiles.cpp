#include "Modules/Graphics/ColorTools/PaletteFiles.h"

#include "Extensions/ColorExtensions.h"

#include <QRegularExpression>
#include <QtEndian>

#include <cmath>
#include <limits>

namespace PaletteFiles {

QString displayName(const PaletteColor &color)
{
    return color.name ? *color.name : PaletteColor::generatedName(color.hex);
}

namespace {

bool isLineBreak(char16_t c)
{
    return c == u'\n' || c == u'\v' || c == u'\f' || c == u'\r' || c == 0x85 || c == 0x2028
        || c == 0x2029;
}

// A decimal integer in ASCII digits with one optional sign, 0 to 255.
std::optional<int> channel(QStringView field)
{
    QStringView digits = field;
    bool negative = false;
    if (digits.startsWith(u'+') || digits.startsWith(u'-')) {
        negative = digits.front() == u'-';
        digits = digits.mid(1);
    }
    if (digits.isEmpty())
        return std::nullopt;
    qint64 value = 0;
    for (QChar c : digits) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        if (value > (std::numeric_limits<qint64>::max() - 9) / 10)
            return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
    }
    if (negative)
        value = -value;
    if (value < 0 || value > 255)
        return std::nullopt;
    return int(value);
}

QStringView trimmedBlanks(QStringView text)
{
    while (!text.isEmpty() && (text.front() == u' ' || text.front() == u'\t'))
        text = text.mid(1);
    while (!text.isEmpty() && (text.back() == u' ' || text.back() == u'\t'))
        text.chop(1);
    return text;
}

} // namespace

std::optional<ColorPalette> parseGPL(const QString &text, const QString &fallbackName)
{
    ColorPalette palette;
    palette.name = fallbackName;
    qsizetype start = 0;
    const qsizetype length = text.size();
    while (start <= length) {
        qsizetype end = start;
        while (end < length && !isLineBreak(text.at(end).unicode()))
            ++end;
        const QString line = text.mid(start, end - start).trimmed();
        start = end + 1;
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const QString lower = line.toLower();
        if (lower == QLatin1String("gimp palette"))
            continue;
        if (lower.startsWith(QLatin1String("name:"))) {
            const QStringView value = trimmedBlanks(QStringView(line).mid(5));
            if (!value.isEmpty())
                palette.name = value.toString();
            continue;
        }
        if (lower.startsWith(QLatin1String("columns:")))
            continue;
        static const QRegularExpression whiteSpace(QStringLiteral("\\s+"),
                                                   QRegularExpression::UseUnicodePropertiesOption);
        const QStringList fields = line.split(whiteSpace, Qt::SkipEmptyParts);
        if (fields.size() < 3)
            continue;
        const std::optional<int> r = channel(fields[0]);
        const std::optional<int> g = channel(fields[1]);
        const std::optional<int> b = channel(fields[2]);
        if (!r || !g || !b)
            continue;
        const QString hex = QString::asprintf("#%02X%02X%02X", *r, *g, *b);
        const QString name = fields.size() > 3 ? fields.mid(3).join(u' ')
                                               : PaletteColor::generatedName(hex);
        palette.colors.append({hex, name});
    }
    return palette;
}

QString gplContents(const ColorPalette &palette)
{
    QStringList lines {QStringLiteral("GIMP Palette"), QStringLiteral("Name: ") + palette.name,
                       QStringLiteral("Columns: 5"), QStringLiteral("#")};
    for (const PaletteColor &color : palette.colors) {
        const std::optional<ColorExtensions::RGB> rgb = ColorExtensions::rgbFromHex(color.hex);
        if (!rgb)
            continue;
        lines.append(QString::asprintf("%3d %3d %3d\t", int(rgb->red * 255), int(rgb->green * 255),
                                       int(rgb->blue * 255))
                     + displayName(color));
    }
    return lines.join(u'\n') + u'\n';
}

namespace {

class ASEReader
{
public:
    explicit ASEReader(const QByteArray &data) : m_data(data) { }

    qsizetype offset = 0;

    [[nodiscard]] qsizetype remaining() const { return m_data.size() - offset; }

    std::optional<QByteArray> readData(qsizetype count)
    {
        if (count < 0 || remaining() < count)
            return std::nullopt;
        QByteArray bytes = m_data.mid(offset, count);
        offset += count;
        return bytes;
    }
    std::optional<QString> readASCII(qsizetype count)
    {
        const std::optional<QByteArray> bytes = readData(count);
        if (!bytes)
            return std::nullopt;
        for (char c : *bytes)
            if (static_cast<unsigned char>(c) > 127)
                return std::nullopt;
        return QString::fromLatin1(*bytes);
    }
    std::optional<quint16> readUInt16()
    {
        if (remaining() < 2)
            return std::nullopt;
        const quint16 value = qFromBigEndian<quint16>(m_data.constData() + offset);
        offset += 2;
        return value;
    }
    std::optional<quint32> readUInt32()
    {
        if (remaining() < 4)
            return std::nullopt;
        const quint32 value = qFromBigEndian<quint32>(m_data.constData() + offset);
        offset += 4;
        return value;
    }
    std::optional<float> readFloat32()
    {
        const std::optional<quint32> bits = readUInt32();
        if (!bits)
            return std::nullopt;
        float value = 0;
        std::memcpy(&value, &*bits, sizeof value);
        return value;
    }
    std::optional<QList<float>> readFloat32Array(int count)
    {
        QList<float> values;
        for (int i = 0; i < count; ++i) {
            const std::optional<float> value = readFloat32();
            if (!value)
                return std::nullopt;
            values.append(*value);
        }
        return values;
    }
    std::optional<QString> readUTF16BEString()
    {
        const std::optional<quint16> length = readUInt16();
        if (!length)
            return std::nullopt;
        if (remaining() < qsizetype(*length) * 2)
            return std::nullopt;
        QList<char16_t> units;
        units.reserve(*length);
        for (int i = 0; i < *length; ++i)
            units.append(*readUInt16());
        while (!units.isEmpty() && units.back() == 0)
            units.removeLast();
        return QString(reinterpret_cast<const QChar *>(units.constData()), units.size());
    }

private:
    const QByteArray &m_data;
};

class ASEWriter
{
public:
    QByteArray data;

    void writeUInt16(quint16 value)
    {
        char bytes[2];
        qToBigEndian(value, bytes);
        data.append(bytes, 2);
    }
    void writeUInt32(quint32 value)
    {
        char bytes[4];
        qToBigEndian(value, bytes);
        data.append(bytes, 4);
    }
    void writeFloat32(float value)
    {
        quint32 bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        writeUInt32(bits);
    }
    void writeASCII(const char *text) { data.append(text); }
    void writeUTF16BE(const QList<char16_t> &units)
    {
        for (char16_t unit : units)
            writeUInt16(unit);
    }
    void writeHeader(quint32 blockCount)
    {
        writeASCII("ASEF");
        writeUInt16(1);
        writeUInt16(0);
        writeUInt32(blockCount);
    }
    void writeRGBColor(const QString &name, const ColorExtensions::RGB &rgb)
    {
        QList<char16_t> units;
        for (QChar c : name)
            units.append(c.unicode());
        units.append(0);
        const quint16 n = quint16(units.size());
        writeUInt16(0x0001);
        writeUInt32(quint32(2 * n + 20));
        writeUInt16(n);
        writeUTF16BE(units);
        writeASCII("RGB ");
        writeFloat32(float(rgb.red));
        writeFloat32(float(rgb.green));
        writeFloat32(float(rgb.blue));
        writeUInt16(0);
    }
};

int byteOf(float value)
{
    if (std::isnan(value))
        return 0;
    const float clamped = value > 1 ? 1.0f : (value <= 0 ? 0.0f : value);
    return int(std::round(clamped * 255.0f));
}

} // namespace

std::optional<ColorPalette> parseASE(const QByteArray &data, const QString &fallbackName)
{
    ASEReader reader(data);
    if (reader.readASCII(4) != QStringLiteral("ASEF"))
        return std::nullopt;
    if (!reader.readUInt16() || !reader.readUInt16())
        return std::nullopt;
    const std::optional<quint32> blockCount = reader.readUInt32();
    if (!blockCount)
        return std::nullopt;
    ColorPalette palette;
    palette.name = fallbackName;
    for (quint32 block = 0; block < *blockCount; ++block) {
        const std::optional<quint16> type = reader.readUInt16();
        const std::optional<quint32> length = type ? reader.readUInt32() : std::nullopt;
        if (!type || !length)
            break;
        const qint64 end = qint64(reader.offset) + qint64(*length);
        if (end > data.size())
            break;
        if (*type == 0x0001) {
            const QString name = reader.readUTF16BEString().value_or(QString());
            const std::optional<QString> model = reader.readASCII(4);
            if (model) {
                const QString kind = model->trimmed().toUpper();
                int count = 0;
                if (kind == QLatin1String("RGB") || kind == QLatin1String("LAB"))
                    count = 3;
                else if (kind == QLatin1String("CMYK"))
                    count = 4;
                else if (kind == QLatin1String("GRAY"))
                    count = 1;
                const QList<float> values = reader.readFloat32Array(count).value_or(QList<float>());
                (void)reader.readUInt16();
                if (kind == QLatin1String("RGB") && values.size() == 3) {
                    const QString hex = QString::asprintf("#%02X%02X%02X", byteOf(values[0]),
                                                          byteOf(values[1]), byteOf(values[2]));
                    palette.colors.append(
                        {hex, name.isEmpty() ? PaletteColor::generatedName(hex) : name});
                }
            }
        } else if (*type == 0xC001) {
            const std::optional<QString> name = reader.readUTF16BEString();
            if (name && !name->isEmpty() && palette.name == fallbackName)
                palette.name = *name;
        }
        reader.offset = qsizetype(end);
    }
    if (palette.colors.isEmpty())
        return std::nullopt;
    return palette;
}

QByteArray aseContents(const ColorPalette &palette)
{
    QList<std::pair<QString, ColorExtensions::RGB>> kept;
    for (const PaletteColor &color : palette.colors) {
        const std::optional<ColorExtensions::RGB> rgb = ColorExtensions::rgbFromHex(color.hex);
        if (!rgb)
            continue;
        QString name = displayName(color);
        // The name length field holds its terminator too.
        if (name.size() > 65534)
            name.truncate(65534);
        kept.append({name, *rgb});
    }
    ASEWriter writer;
    writer.writeHeader(quint32(kept.size()));
    for (const auto &[name, rgb] : kept)
        writer.writeRGBColor(name, rgb);
    return writer.data;
}

} // namespace PaletteFiles

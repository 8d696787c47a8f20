#include "Modules/Graphics/Base64Image/Base64ImageMode.h"

#include "Platform/UserDefaults.h"

#include <QTextBoundaryFinder>

namespace Base64ImageModes {

QString rawValue(Base64ImageMode mode)
{
    return mode == Base64ImageMode::decode ? QStringLiteral("Decode") : QStringLiteral("Encode");
}

Base64ImageMode fromRawValue(const QString &raw)
{
    return raw == QLatin1String("Decode") ? Base64ImageMode::decode : Base64ImageMode::encode;
}

} // namespace Base64ImageModes

namespace Base64ImageTexts {

QString formatBytes(qint64 bytes)
{
    const double kilobytes = double(bytes) / 1024.0;
    if (kilobytes < 1024.0)
        return QString::asprintf("%.1f KB", kilobytes);
    return QString::asprintf("%.1f MB", kilobytes / 1024.0);
}

QString dimensions(double width, double height)
{
    return QStringLiteral("%1 \u00d7 %2 px").arg(qint64(width)).arg(qint64(height));
}

qint64 perceivedLength(QStringView text)
{
    // Base64 is plain ASCII without CR: then every code unit is one character, and a pasted
    // megabyte needs no boundary scan.
    bool plain = true;
    for (const QChar c : text) {
        if (c.unicode() >= 0x80 || c == u'\r') {
            plain = false;
            break;
        }
    }
    if (plain)
        return text.size();
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.data(), int(text.size()));
    qint64 count = 0;
    while (finder.toNextBoundary() > 0)
        ++count;
    return count;
}

QString characters(qint64 count)
{
    return QString::number(count) + QStringLiteral(" characters");
}

} // namespace Base64ImageTexts

Base64ImageFrame::Base64ImageFrame(QString windowID, UserDefaults &defaults)
    : m_windowID(std::move(windowID)), m_defaults(defaults)
{ }

QString Base64ImageFrame::modeKey() const
{
    return QStringLiteral("base64Image.") + m_windowID + QStringLiteral(".mode");
}

QString Base64ImageFrame::modeRaw() const
{
    return m_defaults.string(modeKey()).value_or(QStringLiteral("Encode"));
}

Base64ImageMode Base64ImageFrame::mode() const
{
    return Base64ImageModes::fromRawValue(modeRaw());
}

void Base64ImageFrame::setMode(Base64ImageMode mode)
{
    m_defaults.setString(modeKey(), Base64ImageModes::rawValue(mode));
}

#pragma once

#include <QString>
#include <QStringView>

#include <array>

class UserDefaults;

enum class Base64ImageMode { encode, decode };

namespace Base64ImageModes {

inline constexpr std::array<Base64ImageMode, 2> allCases{Base64ImageMode::encode, Base64ImageMode::decode};

// "Encode" or "Decode".
[[nodiscard]] QString rawValue(Base64ImageMode mode);
// The case spelled exactly RAW; the encoder for anything else.
[[nodiscard]] Base64ImageMode fromRawValue(const QString &raw);

} // namespace Base64ImageModes

// The texts the two panes show about an image and its Base64 text. Any thread.
namespace Base64ImageTexts {

// Kilobytes below 1024 KB, megabytes above, one decimal with a point: "0.5 KB", "1.0 MB".
[[nodiscard]] QString formatBytes(qint64 bytes);
// "1200 × 800 px": each side truncated toward zero.
[[nodiscard]] QString dimensions(double width, double height);
// The characters of TEXT as a reader counts them: a CR LF break or a letter with its accents
// is one.
[[nodiscard]] qint64 perceivedLength(QStringView text);
// "30 characters".
[[nodiscard]] QString characters(qint64 count);

} // namespace Base64ImageTexts

// The Base64 image tool's frame for one window: which side it shows, kept in the user defaults
// under the window's identifier and written only when the user picks a side. Main thread.
class Base64ImageFrame final
{
public:
    Base64ImageFrame(QString windowID, UserDefaults &defaults);

    [[nodiscard]] QString modeKey() const;
    // The stored text as it is, "Encode" when there is none.
    [[nodiscard]] QString modeRaw() const;
    [[nodiscard]] Base64ImageMode mode() const;
    void setMode(Base64ImageMode mode);

private:
    QString m_windowID;
    UserDefaults &m_defaults;
};

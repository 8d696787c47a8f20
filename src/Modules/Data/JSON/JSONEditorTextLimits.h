#pragma once

#include <QByteArrayView>
#include <QString>

#include <optional>

// What the editor's text view can take without crashing or hanging: Qt's text layout keeps a
// block's sizes in int (a line of hundreds of megabytes crashes it), and layout time grows
// steeply with bracket nesting. Texts beyond these limits are refused with a message instead.
// Pure: any thread.
namespace JSONEditorTextLimits {

inline constexpr qsizetype maximumLineLength = qsizetype(32) << 20;
inline constexpr int maximumNestingDepth = 20'000;

// Why UTF8 cannot be shown in the editor, or nothing when it can.
[[nodiscard]] std::optional<QString> refusal(QByteArrayView utf8);

} // namespace JSONEditorTextLimits

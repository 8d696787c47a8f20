#pragma once

#include <QByteArrayView>
#include <QString>

#include <optional>

// What the editor's text view can take without hanging: layout time grows steeply with bracket
// nesting. Texts beyond this limit are refused with a message instead. (Long lines are held in
// blocks of a few thousand characters, so their length needs no limit below the file size's.)
// Pure: any thread.
namespace JSONEditorTextLimits {

inline constexpr int maximumNestingDepth = 20'000;

// Why UTF8 cannot be shown in the editor, or nothing when it can.
[[nodiscard]] std::optional<QString> refusal(QByteArrayView utf8);

} // namespace JSONEditorTextLimits

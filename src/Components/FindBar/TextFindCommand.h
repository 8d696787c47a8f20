#pragma once

#include <QUuid>

// What a tool asks of its find bar: focus its field, or select the next or previous match.
enum class TextFindAction { focus, next, previous };

// One find command. Every command a tool makes carries a fresh id, so two Find Next commands
// in a row are two different values and the bar acts on both.
struct TextFindCommand
{
    QUuid id = QUuid::createUuid();
    TextFindAction action = TextFindAction::focus;

    [[nodiscard]] static TextFindCommand make(TextFindAction action) { return {QUuid::createUuid(), action}; }

    friend bool operator==(const TextFindCommand &, const TextFindCommand &) = default;
};

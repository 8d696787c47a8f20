#pragma once

#include <QUuid>

#include <optional>

// A request to move a text view's caret to a line and column (both from 1; the column in UTF-16
// code units from the line's start). A view acts on each id once, however often it sees it.
struct TextJumpRequest
{
    QUuid id = QUuid::createUuid();
    int line = 1;
    int column = 1;
    // When set, the place itself in UTF-16 units of the view's text, which the code editor
    // takes instead of the line and column: no count of the lines before it.
    std::optional<qsizetype> offset;

    friend bool operator==(const TextJumpRequest &, const TextJumpRequest &) = default;
};

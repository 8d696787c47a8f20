#pragma once

#include <QUuid>

// A request to move a text view's caret to a line and column (both from 1; the column in UTF-16
// code units from the line's start). A view acts on each id once, however often it sees it.
struct TextJumpRequest
{
    QUuid id = QUuid::createUuid();
    int line = 1;
    int column = 1;

    friend bool operator==(const TextJumpRequest &, const TextJumpRequest &) = default;
};

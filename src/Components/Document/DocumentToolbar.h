#pragma once

#include "Components/TextViews/HighlightedRange.h"
#include "Components/TextViews/TextJumpRequest.h"
#include "Components/TextViews/TextRange.h"

#include <QList>
#include <QPalette>
#include <QString>

#include <functional>
#include <optional>

class DocumentSession;
class QAction;
class QMenu;
class QToolBar;

// The document commands a tool's toolbar leads with. Tests and the window menus find them by
// name: PREFIX + "New", "Open", "Save" and "Find".
struct DocumentToolbarCommands
{
    QString prefix;
    // What the tooltips call the document: "Create a new NOUN document.", "Find in NOUN."
    QString noun;
    // What the buttons do; the session's own New, Save and Find when left empty.
    std::function<void()> newDocument;
    std::function<void()> save;
    std::function<void()> find;
};

namespace DocumentToolbar {

// New, Open (its menu holds the session's recent files, filled anew each time it opens) and
// Save, then a separator. Returns the Open menu.
QMenu *addFileCommands(QToolBar *toolbar, DocumentSession *session, const DocumentToolbarCommands &commands);

// Find, then a separator.
QAction *addFind(QToolBar *toolbar, DocumentSession *session, const DocumentToolbarCommands &commands);

// The find bar's current match as a text view marks it: the selection colour, see-through so
// the selected text stays readable.
[[nodiscard]] QList<HighlightedRange> findMarks(const std::optional<TextRange> &match, const QPalette &palette);

// VIEW (any of the text views) marks MATCH and goes where JUMP says.
template <typename TextView>
void showFindMatch(TextView *view, const std::optional<TextRange> &match,
                   const std::optional<TextJumpRequest> &jump, const QPalette &palette)
{
    view->setHighlightedRanges(findMarks(match, palette));
    view->setJumpRequest(jump);
}

} // namespace DocumentToolbar

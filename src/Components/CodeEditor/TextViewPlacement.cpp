#include "Components/CodeEditor/TextViewPlacement.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextDocument>

TextViewPlacement TextViewPlacement::of(const QPlainTextEdit &view)
{
    const QTextDocument *document = view.document();
    return {document->blockCount(), document->lineCount(), view.verticalScrollBar()->value(),
            view.horizontalScrollBar()->value(), view.viewport()->size()};
}

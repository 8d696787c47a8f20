#pragma once

#include "Components/CodeEditor/CodeEditorBridge.h"

#include <QString>

// Stands in for a live code editor: holds the text and applies edits the way the editor does
// (a range outside the text is ignored).
class FakeEditorBridge final : public CodeEditorBridge
{
public:
    QString text;
    int edits = 0;

    QString currentText() const override { return text; }
    void applyTextEdit(TextRange range, const QString &replacement) override
    {
        if (range.location < 0 || range.end() > text.size())
            return;
        text.replace(range.location, range.length, replacement);
        ++edits;
    }
    void applyScrollProgress(double) override {}
};

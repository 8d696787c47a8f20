#pragma once

#include "Components/CodeEditor/TextSnapshot.h"

#include <QObject>
#include <QPointer>

#include <functional>

class QTextDocument;

// Keeps a TextSnapshot equal to a QTextDocument's text as it changes, whoever changes it
// (typing, undo, the Vim mode, the tool's bridge), so the text can be read and handed to
// background work without copying the document. Line breaks in the snapshot are "\n", one
// per block boundary.
class DocumentTextMirror final : public QObject
{
    Q_OBJECT
public:
    explicit DocumentTextMirror(QTextDocument *document, QObject *parent = nullptr);

    [[nodiscard]] const TextSnapshot &snapshot() const { return m_snapshot; }
    [[nodiscard]] QTextDocument *document() const;

    // Replaces the whole document with TEXT (line breaks normalised), as one change that
    // cannot be undone and that clears the document's undo history.
    void replaceDocumentText(const QString &text);
    // The same, with the replacement done by REPLACE (a view's own setPlainText, which also
    // puts its caret at the start) given the normalised text.
    void replaceDocumentText(const QString &text, const std::function<void(const QString &)> &replace);

    // The text as the document will hold it: "\r\n", "\r" and the paragraph separators the
    // document turns into block boundaries all become "\n".
    [[nodiscard]] static QString normalizedForDocument(const QString &text);
    // The document's text with "\n" between blocks, read from the document itself.
    [[nodiscard]] static QString documentText(const QTextDocument *document);

private:
    void onContentsChange(int position, int charsRemoved, int charsAdded);
    void resynchronise();

    QPointer<QTextDocument> m_document;
    TextSnapshot m_snapshot;
    bool m_isReplacing = false;
};

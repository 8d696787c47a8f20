#include "Components/CodeEditor/DocumentTextMirror.h"

#include <QTextCursor>
#include <QTextDocument>

namespace {

constexpr char16_t kParagraphSeparator = 0x2029;
// The document takes these two as frame boundaries and breaks the block there.
constexpr char16_t kBeginningOfFrame = 0xFDD0;
constexpr char16_t kEndOfFrame = 0xFDD1;

bool needsNormalising(QChar ch)
{
    const char16_t u = ch.unicode();
    return u == u'\r' || u == kParagraphSeparator || u == kBeginningOfFrame || u == kEndOfFrame;
}

void replaceBlockSeparators(QString &text)
{
    text.replace(QChar(kParagraphSeparator), QChar(u'\n'));
}

} // namespace

DocumentTextMirror::DocumentTextMirror(QTextDocument *document, QObject *parent)
    : QObject(parent), m_document(document), m_snapshot(documentText(document))
{
    connect(document, &QTextDocument::contentsChange, this, &DocumentTextMirror::onContentsChange);
}

QTextDocument *DocumentTextMirror::document() const
{
    return m_document.data();
}

QString DocumentTextMirror::normalizedForDocument(const QString &text)
{
    const auto first = std::find_if(text.cbegin(), text.cend(), needsNormalising);
    if (first == text.cend())
        return text;
    QString result;
    result.reserve(text.size());
    result.append(QStringView(text).first(first - text.cbegin()));
    for (auto it = first; it != text.cend(); ++it) {
        const QChar ch = *it;
        if (ch == u'\r') {
            if (it + 1 != text.cend() && *(it + 1) == u'\n')
                ++it;
            result.append(u'\n');
        } else if (needsNormalising(ch)) {
            result.append(u'\n');
        } else {
            result.append(ch);
        }
    }
    return result;
}

QString DocumentTextMirror::documentText(const QTextDocument *document)
{
    if (!document)
        return {};
    // toRawText keeps no-break spaces and line separators, which toPlainText rewrites.
    QString text = document->toRawText();
    replaceBlockSeparators(text);
    return text;
}

void DocumentTextMirror::replaceDocumentText(const QString &text)
{
    replaceDocumentText(text, [this](const QString &normalized) { m_document->setPlainText(normalized); });
}

void DocumentTextMirror::replaceDocumentText(const QString &text,
                                             const std::function<void(const QString &)> &replace)
{
    if (!m_document)
        return;
    const QString normalized = normalizedForDocument(text);
    // Whoever hears of the document's change reads the new text here.
    m_snapshot = TextSnapshot(normalized);
    m_isReplacing = true;
    replace(normalized);
    m_isReplacing = false;
    if (m_snapshot.length() != m_document->characterCount() - 1)
        resynchronise();
}

void DocumentTextMirror::onContentsChange(int position, int charsRemoved, int charsAdded)
{
    if (m_isReplacing || !m_document)
        return;
    // The counts may include the document's final block separator, which is not text.
    const qsizetype oldLength = m_snapshot.length();
    const qsizetype newLength = m_document->characterCount() - 1;
    const qsizetype from = std::clamp<qsizetype>(position, 0, oldLength);
    const qsizetype removed = std::clamp<qsizetype>(charsRemoved, 0, oldLength - from);
    const qsizetype added = std::clamp<qsizetype>(charsAdded, 0, std::max<qsizetype>(0, newLength - from));
    if (oldLength - removed + added != newLength) {
        resynchronise();
        return;
    }
    QString inserted;
    if (added > 0 && added <= 8) {
        // Typing: a few characters, read one by one without a cursor.
        for (qsizetype i = 0; i < added; ++i) {
            const QChar ch = m_document->characterAt(static_cast<int>(from + i));
            inserted += ch == QChar(kParagraphSeparator) ? QChar(u'\n') : ch;
        }
    } else if (added > 0) {
        QTextCursor cursor(m_document);
        cursor.setPosition(static_cast<int>(from));
        cursor.setPosition(static_cast<int>(from + added), QTextCursor::KeepAnchor);
        inserted = cursor.selectedText();
        replaceBlockSeparators(inserted);
    }
    m_snapshot.replace(from, removed, inserted);
}

void DocumentTextMirror::resynchronise()
{
    m_snapshot = TextSnapshot(documentText(m_document));
}

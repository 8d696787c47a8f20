#pragma once

#include "Components/TextViews/TextRange.h"
#include "Platform/TreeSitterGrammars.h"
#include "Theme/HighlightTheme.h"

#include <QObject>
#include <QPointer>
#include <QTextCharFormat>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class DocumentTextMirror;
class SerialQueue;
class QTextDocument;

// The tree-sitter highlighting of a text document: the parse and the highlight queries run on
// a serial queue of its own ("com.brindlex.fasttextview.parsing"), which keeps its own UTF-8
// copy of the text and its tree, both changed edit by edit, so typing costs the main thread
// only the hand-over of the edit. A large text is coloured in view from a parse of the window
// alone until the whole text's parse is done (or for good, when that parse runs out of time). The colours of the visible characters plus a margin come
// back as formats laid onto the lines' text layouts (never into the document: no undo steps,
// no change notifications); lines whose formats already match are left alone. Until a new
// colouring arrives (milliseconds later) the edited line keeps the formats it had.
//
// Results that a newer edit has overtaken are dropped by a revision number. Owned by one text
// view; main thread only.
class TreeSitterHighlighter final : public QObject
{
    Q_OBJECT
public:
    static constexpr qsizetype windowMargin = 8000;
    static constexpr int editPauseMs = 16;
    // Texts longer than this (in UTF-8 bytes) have the window in view coloured from a parse of
    // that region first, before the whole text's parse, which takes seconds at this size.
    static constexpr qsizetype RegionParseBytes = 256 * 1024;

    // Colours the document behind TEXT, which must outlive this object.
    TreeSitterHighlighter(TreeSitterGrammars::Syntax syntax, DocumentTextMirror *text,
                          QObject *parent = nullptr);
    ~TreeSitterHighlighter() override;

    [[nodiscard]] TreeSitterGrammars::Syntax syntax() const { return m_syntax; }

    // Colours and fonts by capture name; colours everything again.
    void setTheme(const HighlightTheme &theme);
    // Answers the characters on screen (empty when none are).
    void setVisibleRangeProvider(std::function<TextRange()> provider);
    // Checks soon (on the next main-loop turn) whether the visible characters are coloured.
    void visibleRangeMayHaveChanged();
    // The document holds another window of the text: its lines carry no colours yet.
    void documentWindowMoved();

    // The colour a capture name takes under THEME: its own, else that of its longest dotted
    // prefix; nothing when neither is there.
    [[nodiscard]] static std::optional<QColor> captureColor(const HighlightTheme &theme,
                                                             const QString &captureName);

    // State, for tests and measurements.
    [[nodiscard]] bool isBusy() const { return m_handledRequest < m_request; }
    [[nodiscard]] quint64 revision() const { return m_revision; }
    [[nodiscard]] std::optional<TextRange> colouredRange() const { return m_colouredRange; }
    [[nodiscard]] int appliedColouringCount() const { return m_appliedCount; }
    [[nodiscard]] int droppedColouringCount() const { return m_droppedCount; }
    [[nodiscard]] bool lastParseWasIncremental() const { return m_lastParseIncremental; }
    [[nodiscard]] QString lastError() const { return m_lastError; }
    [[nodiscard]] const QStringList &captureNames() const { return m_captureNames; }

Q_SIGNALS:
    void colouringApplied(TextRange window);

private:
    struct Shared;
    struct Result;

    void followEdit(qsizetype position, qsizetype charsRemoved, qsizetype charsAdded);
    void requestColouring(std::optional<TextRange> visible);
    void checkVisibleRange();
    void scheduleJob();
    void applyResult(const Result &result);
    [[nodiscard]] QTextDocument *document() const;
    [[nodiscard]] qsizetype textLength() const;

    TreeSitterGrammars::Syntax m_syntax;
    QPointer<DocumentTextMirror> m_text;
    std::shared_ptr<Shared> m_shared;
    std::unique_ptr<SerialQueue> m_queue;
    QStringList m_captureNames;
    std::vector<QTextCharFormat> m_formats;
    std::function<TextRange()> m_visibleRange;
    std::optional<TextRange> m_lastVisible;
    std::optional<TextRange> m_colouredRange;
    // The last colouring laid on, for the lines of a window that moves.
    std::shared_ptr<const Result> m_lastApplied;
    QTimer m_visibleCheck;
    QTimer m_editPause;
    qsizetype m_knownLength = 0;
    quint64 m_revision = 0;
    quint64 m_request = 0;
    quint64 m_handledRequest = 0;
    int m_appliedCount = 0;
    int m_droppedCount = 0;
    bool m_lastParseIncremental = false;
    QString m_lastError;
};

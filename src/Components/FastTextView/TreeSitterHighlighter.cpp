#include "Components/FastTextView/TreeSitterHighlighter.h"

#include "Components/CodeEditor/DocumentTextMirror.h"
#include "Components/FastTextView/TreeSitterDocument.h"
#include "Components/TextPatterns/TextLayoutFormats.h"
#include "Platform/SerialQueue.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <atomic>
#include <mutex>

namespace {

using TextLayoutFormats::FormatRanges;
using TextLayoutFormats::clippedTo;
using TextLayoutFormats::outside;

// Capture names the themes do not carry, and the name whose colour stands in for them.
const QHash<QString, QString> &captureAliases()
{
    static const QHash<QString, QString> aliases{
        {QStringLiteral("property"), QStringLiteral("string.special.key")},
        {QStringLiteral("text.uri"), QStringLiteral("markup.link.url")},
        {QStringLiteral("text.reference"), QStringLiteral("markup.link.label")},
    };
    return aliases;
}

std::optional<QString> resolvedCaptureName(const HighlightTheme &theme, QString name)
{
    if (!theme.colors.contains(name)) {
        if (const auto alias = captureAliases().constFind(name); alias != captureAliases().constEnd())
            name = *alias;
    }
    while (true) {
        if (theme.colors.contains(name))
            return name;
        const qsizetype dot = name.lastIndexOf(u'.');
        if (dot < 0)
            return std::nullopt;
        name.truncate(dot);
    }
}

} // namespace

struct TreeSitterHighlighter::Shared
{
    struct Edit
    {
        bool replacesAll = false;
        qsizetype position = 0;
        qsizetype removed = 0;
        QString inserted;
    };

    std::mutex mutex;
    std::vector<Edit> edits;
    quint64 editsRevision = 0;
    std::optional<TextRange> window;
    quint64 request = 0;
    bool jobQueued = false;
    std::optional<std::vector<bool>> painted;
    std::atomic<size_t> cancel{0};
    std::atomic<bool> closing{false};

    // The queue's own, touched only there.
    std::unique_ptr<TreeSitterDocument> document;
};

struct TreeSitterHighlighter::Result
{
    quint64 revision = 0;
    quint64 request = 0;
    std::optional<TextRange> window;
    QList<TreeSitterDocument::Span> spans;
    bool incremental = false;
    QString error;
};

TreeSitterHighlighter::TreeSitterHighlighter(TreeSitterGrammars::Syntax syntax, DocumentTextMirror *text,
                                             QObject *parent)
    : QObject(parent), m_syntax(syntax), m_text(text), m_shared(std::make_shared<Shared>())
{
    m_shared->document = std::make_unique<TreeSitterDocument>(syntax);
    m_shared->document->setCancellationFlag(&m_shared->cancel);
    m_captureNames = m_shared->document->captureNames();
    m_queue = std::make_unique<SerialQueue>(QStringLiteral("com.brindlex.fasttextview.parsing"),
                                            SerialQueue::QualityOfService::UserInitiated);
    m_editPause.setSingleShot(true);
    m_editPause.setInterval(editPauseMs);
    connect(&m_editPause, &QTimer::timeout, this, [this] { requestColouring(m_lastVisible); });
    m_visibleCheck.setSingleShot(true);
    m_visibleCheck.setInterval(0);
    connect(&m_visibleCheck, &QTimer::timeout, this, &TreeSitterHighlighter::checkVisibleRange);
    if (m_text) {
        // In the true text's offsets, once the mirror holds the edit.
        connect(m_text, &DocumentTextMirror::textChanged, this, &TreeSitterHighlighter::followEdit);
    }
    m_knownLength = textLength();
    std::lock_guard lock(m_shared->mutex);
    m_shared->edits.push_back({true, 0, 0, m_text ? m_text->snapshot().toString() : QString()});
    m_shared->editsRevision = ++m_revision;
}

TreeSitterHighlighter::~TreeSitterHighlighter()
{
    m_shared->closing = true;
    m_shared->cancel = 1;
    m_queue.reset(); // waits for the running job, which the flag cuts short
}

QTextDocument *TreeSitterHighlighter::document() const
{
    return m_text ? m_text->document() : nullptr;
}

qsizetype TreeSitterHighlighter::textLength() const
{
    return m_text ? m_text->snapshot().length() : 0;
}

std::optional<QColor> TreeSitterHighlighter::captureColor(const HighlightTheme &theme, const QString &captureName)
{
    const auto name = resolvedCaptureName(theme, captureName);
    if (!name)
        return std::nullopt;
    return theme.colors.value(*name);
}

void TreeSitterHighlighter::setTheme(const HighlightTheme &theme)
{
    m_formats.assign(static_cast<size_t>(m_captureNames.size()), QTextCharFormat());
    std::vector<bool> painted(static_cast<size_t>(m_captureNames.size()), false);
    // A run whose font is the text's own carries only its colour: a font in a format makes the
    // layout resolve it again for every run, a fifth of the cost of painting coloured lines.
    const std::optional<QFont> textFont = document() ? std::optional<QFont>(document()->defaultFont())
                                                     : std::nullopt;
    for (qsizetype i = 0; i < m_captureNames.size(); ++i) {
        const auto name = resolvedCaptureName(theme, m_captureNames[i]);
        if (!name)
            continue;
        QTextCharFormat format;
        format.setForeground(theme.colors.value(*name));
        if (const auto font = theme.fonts.constFind(*name); font != theme.fonts.constEnd() && *font != textFont)
            format.setFont(*font);
        m_formats[size_t(i)] = format;
        painted[size_t(i)] = true;
    }
    {
        std::lock_guard lock(m_shared->mutex);
        m_shared->painted = std::move(painted);
    }
    m_colouredRange.reset();
    requestColouring(m_lastVisible);
}

void TreeSitterHighlighter::setVisibleRangeProvider(std::function<TextRange()> provider)
{
    m_visibleRange = std::move(provider);
    visibleRangeMayHaveChanged();
}

void TreeSitterHighlighter::visibleRangeMayHaveChanged()
{
    if (!m_visibleCheck.isActive())
        m_visibleCheck.start();
}

void TreeSitterHighlighter::documentWindowMoved()
{
    m_colouredRange.reset();
    // The text is the same: the last colouring, in true offsets, colours the new lines at once.
    if (m_lastApplied && m_lastApplied->revision == m_revision) {
        const std::shared_ptr<const Result> last = m_lastApplied;
        applyResult(*last);
        return;
    }
    visibleRangeMayHaveChanged();
}

void TreeSitterHighlighter::checkVisibleRange()
{
    if (!m_visibleRange)
        return;
    const TextRange visible = m_visibleRange();
    if (visible.isEmpty() && textLength() > 0)
        return; // not on screen
    m_lastVisible = visible;
    if (m_colouredRange && m_colouredRange->location <= visible.location
        && visible.end() <= m_colouredRange->end())
        return;
    requestColouring(visible);
}

void TreeSitterHighlighter::requestColouring(std::optional<TextRange> visible)
{
    const qsizetype length = textLength();
    const TextRange around = visible.value_or(TextRange{0, 0});
    const qsizetype from = std::clamp<qsizetype>(around.location - windowMargin, 0, length);
    const qsizetype to = std::clamp<qsizetype>(around.end() + windowMargin, from, length);
    {
        std::lock_guard lock(m_shared->mutex);
        m_shared->window = TextRange{from, to - from};
        m_shared->request = ++m_request;
    }
    scheduleJob();
}

void TreeSitterHighlighter::scheduleJob()
{
    {
        std::lock_guard lock(m_shared->mutex);
        if (m_shared->jobQueued)
            return;
        m_shared->jobQueued = true;
    }
    std::shared_ptr<Shared> shared = m_shared;
    QPointer<TreeSitterHighlighter> self(this);
    m_queue->async([shared, self] {
        TreeSitterDocument &document = *shared->document;
        // Colours WINDOW from a parse of that region alone and hands it over at once, while the
        // whole text's parse is still to come (or failed).
        auto colourRegion = [&](const Result &base) {
            if (!base.window || !document.parseRegion(*base.window))
                return;
            Result early = base;
            early.request = 0; // the request stays open until the whole parse is done
            early.spans = document.highlight(*base.window);
            runOnMainThread([self, early = std::move(early)] {
                if (self)
                    self->applyResult(early);
            });
        };
        auto current = [&] {
            Result result;
            result.revision = shared->editsRevision;
            result.request = shared->request;
            result.window = shared->window;
            return result;
        };
        while (!shared->closing) {
            std::vector<Shared::Edit> edits;
            std::optional<std::vector<bool>> painted;
            Result before;
            {
                std::lock_guard lock(shared->mutex);
                edits.swap(shared->edits);
                painted.swap(shared->painted);
                shared->cancel = 0;
                before = current();
            }
            for (const Shared::Edit &edit : edits) {
                if (edit.replacesAll)
                    document.setText(edit.inserted);
                else
                    document.applyEdit(edit.position, edit.removed, edit.inserted);
            }
            if (painted)
                document.setPaintedCaptures(std::move(*painted));
            const bool regions = document.buffer().byteLength() > RegionParseBytes && document.needsFullParse();
            if (regions)
                colourRegion(before);
            // Meanwhile a window the view scrolled to is coloured from that region's own parse,
            // while no edit waits (the text being parsed is then no longer the view's).
            std::optional<TextRange> regionWindow = before.window;
            const bool parsed = document.parse([&] {
                Result now;
                {
                    std::lock_guard lock(shared->mutex);
                    if (!shared->edits.empty() || shared->closing)
                        return bool(shared->closing);
                    now = current();
                }
                if (regions && now.window && now.window != regionWindow) {
                    regionWindow = now.window;
                    colourRegion(now);
                }
                return false;
            });

            Result result;
            {
                std::lock_guard lock(shared->mutex);
                if (!shared->edits.empty() || shared->painted)
                    continue; // newer edits: colour the text they make instead
                shared->jobQueued = false;
                result = current();
            }
            if (shared->closing)
                return;
            if (result.window) {
                if (!document.hasTree())
                    document.parseRegion(*result.window);
                result.spans = document.highlight(*result.window);
            }
            result.incremental = parsed && document.lastParseWasIncremental();
            result.error = document.error();
            runOnMainThread([self, result = std::move(result)] {
                if (self)
                    self->applyResult(result);
            });
            return;
        }
    });
}

void TreeSitterHighlighter::followEdit(qsizetype position, qsizetype charsRemoved, qsizetype charsAdded)
{
    QTextDocument *doc = document();
    if (!doc || !m_text)
        return;

    // The edited line keeps its formats as they stand until the new colouring arrives: moving
    // them here makes the text view lay out the edit a second time.
    // The edit in the text's own terms; the counts may include the final block separator.
    const TextSnapshot &snapshot = m_text->snapshot();
    const qsizetype oldLength = m_knownLength;
    const qsizetype newLength = snapshot.length();
    const qsizetype from = std::clamp<qsizetype>(position, 0, oldLength);
    const qsizetype removed = std::clamp<qsizetype>(charsRemoved, 0, oldLength - from);
    const qsizetype added = std::clamp<qsizetype>(charsAdded, 0, std::max<qsizetype>(0, newLength - from));
    m_knownLength = newLength;
    Shared::Edit edit;
    if (oldLength - removed + added != newLength || (from == 0 && removed == oldLength)) {
        edit = {true, 0, 0, snapshot.toString()};
    } else {
        if (removed == 0 && added == 0)
            return;
        edit = {false, from, removed, snapshot.mid(from, added)};
    }
    {
        std::lock_guard lock(m_shared->mutex);
        if (edit.replacesAll) {
            m_shared->edits.clear();
            m_shared->cancel = 1; // a parse of the old text is wasted work now
        }
        m_shared->edits.push_back(std::move(edit));
        m_shared->editsRevision = ++m_revision;
    }
    m_colouredRange.reset();
    if (m_lastVisible && from < m_lastVisible->location)
        m_lastVisible->location = std::max(from, m_lastVisible->location + added - removed);
    // The parse starts a moment later, after the text view has laid out and painted the
    // edit, so the two do not compete; a burst of keystrokes goes to the queue together.
    ++m_request;
    if (!m_editPause.isActive())
        m_editPause.start();
}

void TreeSitterHighlighter::applyResult(const Result &result)
{
    m_handledRequest = std::max(m_handledRequest, result.request);
    if (result.revision != m_revision) {
        ++m_droppedCount; // a newer edit is on its way to the queue
        return;
    }
    m_lastParseIncremental = result.incremental;
    m_lastError = result.error;
    QTextDocument *doc = document();
    if (!doc || !result.window)
        return;
    const TextRange window = *result.window;
    if (m_lastApplied.get() != &result)
        m_lastApplied = std::make_shared<const Result>(result);

    // Lay the runs onto the lines the window covers, touching only lines that change.
    qsizetype spanIndex = 0;
    const auto &spans = result.spans;
    int dirtyFrom = -1;
    int dirtyTo = -1;
    auto flush = [&] {
        if (dirtyFrom >= 0)
            doc->markContentsDirty(dirtyFrom, dirtyTo - dirtyFrom);
        dirtyFrom = dirtyTo = -1;
    };
    // Offsets are the true text's; a long line's blocks each start at a true offset of their own.
    const TextRange shown = m_text->toDisplay(window);
    for (QTextBlock block = doc->findBlock(int(shown.location)); block.isValid() && block.position() < shown.end();
         block = block.next()) {
        const qsizetype blockStart = m_text->toTrue(block.position());
        const int displayStart = block.position();
        const int lineLength = block.length() - 1;
        const int clipFrom = int(std::max<qsizetype>(0, window.location - blockStart));
        const int clipTo = int(std::min<qsizetype>(lineLength, window.end() - blockStart));
        FormatRanges wanted;
        while (spanIndex < spans.size() && spans[spanIndex].range.end() <= blockStart + clipFrom)
            ++spanIndex;
        for (qsizetype i = spanIndex; i < spans.size(); ++i) {
            const TreeSitterDocument::Span &span = spans[i];
            if (span.range.location >= blockStart + clipTo)
                break;
            if (span.capture < 0 || size_t(span.capture) >= m_formats.size())
                continue;
            const int start = int(std::max<qsizetype>(span.range.location - blockStart, clipFrom));
            const int end = int(std::min<qsizetype>(span.range.end() - blockStart, clipTo));
            if (end > start)
                wanted.append({start, end - start, m_formats[size_t(span.capture)]});
        }
        QTextLayout *layout = block.layout();
        const FormatRanges current = layout->formats();
        if (clippedTo(current, clipFrom, clipTo) == wanted)
            continue;
        FormatRanges formats = outside(current, clipFrom, clipTo);
        formats.append(wanted);
        std::sort(formats.begin(), formats.end(), [](const auto &a, const auto &b) { return a.start < b.start; });
        layout->setFormats(formats);
        if (dirtyFrom >= 0 && dirtyTo != displayStart)
            flush();
        if (dirtyFrom < 0)
            dirtyFrom = displayStart;
        dirtyTo = displayStart + block.length();
    }
    flush();
    m_colouredRange = window;
    ++m_appliedCount;
    Q_EMIT colouringApplied(window);
    visibleRangeMayHaveChanged();
}

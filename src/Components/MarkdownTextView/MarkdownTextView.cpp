#include "Components/MarkdownTextView/MarkdownTextView.h"

#include "Components/CodeEditor/CodeEditorContainerView.h"
#include "Components/CodeEditor/CodeEditorGutterView.h"
#include "Components/CodeEditor/DocumentTextMirror.h"
#include "Components/MarkdownTextView/MarkdownTextHighlighting.h"
#include "Components/TextPatterns/TextLayoutFormats.h"
#include "Components/TextPatterns/TextLines.h"
#include "Platform/UserDefaults.h"
#include "Settings/SettingsManager.h"
#include "Theme/AppAppearance.h"
#include "Theme/Theme.h"
#include "Theme/ThemeManager.h"

#include <QApplication>
#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace {

const QString keyFontFamily = QStringLiteral("editorFontFamily");
const QString keyFontSize = QStringLiteral("editorFontSize");
const QString keyBackgroundLight = QStringLiteral("useThemeBackgroundLight");
const QString keyBackgroundDark = QStringLiteral("useThemeBackgroundDark");

} // namespace

MarkdownTextView::MarkdownTextView(const QString &text, const Options &options, ThemeManager *themeManager,
                                   UserDefaults *defaults, QWidget *parent)
    : QWidget(parent),
      m_themeManager(themeManager),
      m_defaults(defaults ? defaults : &UserDefaults::standard()),
      m_wordWrap(options.wordWrap)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_container = new CodeEditorContainerView(this);
    layout->addWidget(m_container);
    m_textView = new QPlainTextEdit;
    m_textView->setFrameShape(QFrame::NoFrame);
    m_textView->setReadOnly(!options.isEditable);
    m_textView->setUndoRedoEnabled(true);
    m_textView->setFont(baseFont());
    applyWrapping();
    m_container->setScrollView(m_textView);

    QPalette palette = m_textView->palette();
    palette.setColor(QPalette::Base, backgroundColor());
    palette.setColor(QPalette::Text, foregroundColor());
    m_textView->setPalette(palette);

    m_mirror = new DocumentTextMirror(m_textView->document(), this);
    m_isUpdating = true;
    m_mirror->replaceDocumentText(text);
    m_isUpdating = false;
    applyPass(this->text(), 0, m_mirror->snapshot().length());

    connect(m_textView->document(), &QTextDocument::contentsChange, this, &MarkdownTextView::contentsChanged);
    connect(m_textView, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_isUpdating && m_onTextChange)
            m_onTextChange(this->text());
    });

    CodeEditorGutterView *gutter = m_container->gutterView();
    gutter->configure(m_textView, baseFont(), backgroundColor());
    QPointer<CodeEditorContainerView> container(m_container);
    gutter->onPreferredWidthChange = [container] {
        if (container)
            container->updateGutterWidth();
    };
    m_showLineNumbers = options.showLineNumbers;
    m_container->setGutterVisible(m_showLineNumbers);

    // The appearance as it is now counts as applied.
    m_previousThemeName = theme().name;
    m_previousUseThemeBackground = useThemeBackground();
    m_previousFontFamily = m_defaults->string(keyFontFamily).value_or(SettingsManager::defaultFontFamily());
    m_previousFontSize = m_defaults->doubleValue(keyFontSize, 13.0);

    if (m_themeManager)
        connect(m_themeManager, &ThemeManager::themeChanged, this, &MarkdownTextView::refresh);
    connect(m_defaults, &UserDefaults::valueChanged, this, [this](const QString &key) {
        if (key == keyFontFamily || key == keyFontSize || key == keyBackgroundLight || key == keyBackgroundDark)
            refresh();
    });
    connect(&AppAppearance::shared(), &AppAppearance::effectiveAppearanceChanged, this, &MarkdownTextView::refresh);
}

const Theme &MarkdownTextView::theme() const
{
    return m_themeManager ? m_themeManager->theme() : Theme::light();
}

bool MarkdownTextView::useThemeBackground() const
{
    return m_defaults->boolValue(AppAppearance::shared().isDark() ? keyBackgroundDark : keyBackgroundLight, true);
}

QColor MarkdownTextView::backgroundColor() const
{
    const QColor system = QApplication::palette().color(QPalette::Active, QPalette::Base);
    return useThemeBackground() ? theme().backgroundColor.value_or(system) : system;
}

QColor MarkdownTextView::foregroundColor() const
{
    return theme().foregroundColor.value_or(Theme::platformTextColor());
}

QFont MarkdownTextView::baseFont() const
{
    const QString family = m_defaults->string(keyFontFamily).value_or(SettingsManager::defaultFontFamily());
    double size = m_defaults->doubleValue(keyFontSize, 13.0);
    if (!(size > 0 && size < 1000))
        size = 13.0;
    QFont font = !family.isEmpty() && QFontDatabase::hasFamily(family) ? QFont(family)
                                                                        : QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPointSizeF(size);
    return font;
}

QFont MarkdownTextView::headingFont(const QFont &base, int level)
{
    QFont font = base;
    font.setBold(true);
    font.setPointSizeF(base.pointSizeF() + std::max(0, (4 - level) * 2));
    return font;
}

QString MarkdownTextView::text() const
{
    return m_mirror->snapshot().toString();
}

void MarkdownTextView::setText(const QString &text)
{
    if (text == this->text())
        return;
    const QTextCursor before = m_textView->textCursor();
    const int start = before.selectionStart();
    const int end = before.selectionEnd();
    m_isUpdating = true;
    m_mirror->replaceDocumentText(text);
    m_isUpdating = false;
    const int length = m_textView->document()->characterCount() - 1;
    if (start <= length) {
        // A remembered selection reaching past the new text is cut at its end.
        QTextCursor restored(m_textView->document());
        restored.setPosition(start);
        restored.setPosition(std::min(end, length), QTextCursor::KeepAnchor);
        m_textView->setTextCursor(restored);
    }
    applyPass(this->text(), 0, m_mirror->snapshot().length());
    m_container->gutterView()->updateLineCount();
    applyHighlights();
}

void MarkdownTextView::setEditable(bool editable)
{
    if (m_textView->isReadOnly() == editable)
        m_textView->setReadOnly(!editable);
}

void MarkdownTextView::setShowLineNumbers(bool show)
{
    if (show == m_showLineNumbers)
        return;
    m_showLineNumbers = show;
    m_container->setGutterVisible(show);
}

void MarkdownTextView::setWordWrap(bool wrap)
{
    if (wrap == m_wordWrap)
        return;
    m_wordWrap = wrap;
    applyWrapping();
}

void MarkdownTextView::applyWrapping()
{
    m_textView->setLineWrapMode(m_wordWrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    m_textView->setHorizontalScrollBarPolicy(m_wordWrap ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    m_textView->viewport()->update();
}

void MarkdownTextView::refresh()
{
    const QString themeName = theme().name;
    const bool background = useThemeBackground();
    const QString family = m_defaults->string(keyFontFamily).value_or(SettingsManager::defaultFontFamily());
    const double size = m_defaults->doubleValue(keyFontSize, 13.0);
    const bool changed = !m_previousThemeName || *m_previousThemeName != themeName || !m_previousUseThemeBackground
                         || *m_previousUseThemeBackground != background || !m_previousFontFamily
                         || *m_previousFontFamily != family || !m_previousFontSize || *m_previousFontSize != size;
    if (!changed)
        return;
    m_previousThemeName = themeName;
    m_previousUseThemeBackground = background;
    m_previousFontFamily = family;
    m_previousFontSize = size;
    QPalette palette = m_textView->palette();
    palette.setColor(QPalette::Base, backgroundColor());
    palette.setColor(QPalette::Text, foregroundColor());
    m_textView->setPalette(palette);
    m_textView->setFont(baseFont());
    applyPass(this->text(), 0, m_mirror->snapshot().length());
    m_container->gutterView()->updateAppearance(baseFont(), backgroundColor());
}

void MarkdownTextView::applyPass(const QString &text, qsizetype from, qsizetype to)
{
    using namespace MarkdownTextHighlighting;
    const Theme &current = theme();
    const QFont base = baseFont();
    QFont bold = base;
    bold.setBold(true);
    QFont italic = base;
    italic.setItalic(true);
    QFont code = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    code.setPointSizeF(base.pointSizeF());
    code.setWeight(QFont::Normal);
    const TextAttributeLayers layers = highlight(text, from, to - from);
    TextLayoutFormats::apply(m_textView->document(), layers, [&](const TextAttributeLayers::Style &style) {
        QTextCharFormat format;
        if (style.color != 0)
            format.setForeground(current.color(tokenOf(style.color)));
        switch (style.font) {
        case BoldFont:
            format.setFont(bold);
            break;
        case ItalicFont:
            format.setFont(italic);
            break;
        case CodeFont:
            format.setFont(code);
            break;
        default:
            if (style.font > HeadingFont)
                format.setFont(headingFont(base, style.font - HeadingFont));
            break;
        }
        if (style.strikethrough)
            format.setFontStrikeOut(true);
        return format;
    });
}

void MarkdownTextView::contentsChanged(int position, int charsRemoved, int charsAdded)
{
    if (m_isUpdating)
        return;
    const QString text = this->text();
    if (charsAdded <= incrementalLimit && std::abs(charsAdded - charsRemoved) <= incrementalLimit) {
        const TextRange lines = TextLines::editedLines(text, {position, charsAdded});
        applyPass(text, lines.location, lines.end());
    } else {
        applyPass(text, 0, text.size());
    }
    m_container->gutterView()->updateLineCount();
}

void MarkdownTextView::setHighlightedRanges(const QList<HighlightedRange> &ranges)
{
    m_highlightedRanges = ranges;
    applyHighlights();
}

void MarkdownTextView::applyHighlights()
{
    QList<QTextEdit::ExtraSelection> selections;
    QTextDocument *document = m_textView->document();
    const qsizetype length = document->characterCount() - 1;
    for (const HighlightedRange &mark : m_highlightedRanges) {
        if (mark.range.location < 0 || mark.range.length <= 0 || mark.range.end() > length)
            continue;
        QTextEdit::ExtraSelection selection;
        selection.cursor = QTextCursor(document);
        selection.cursor.setPosition(int(mark.range.location));
        selection.cursor.setPosition(int(mark.range.end()), QTextCursor::KeepAnchor);
        selection.format.setBackground(mark.color);
        selections.append(selection);
    }
    m_textView->setExtraSelections(selections);
}

void MarkdownTextView::setJumpRequest(const std::optional<TextJumpRequest> &request)
{
    if (request)
        jump(*request);
}

void MarkdownTextView::jump(const TextJumpRequest &request)
{
    if (m_lastJumpID && *m_lastJumpID == request.id)
        return;
    if (request.column < 1)
        return;
    const QString text = this->text();
    const auto start = TextLines::platformLineStart(request.line, text);
    if (!start)
        return; // not recorded: the same request is tried again later
    m_lastJumpID = request.id;
    QTextCursor cursor(m_textView->document());
    cursor.setPosition(int(std::min<qsizetype>(*start + request.column - 1, text.size())));
    m_textView->setTextCursor(cursor);
    m_textView->ensureCursorVisible();
}

#include "Components/RegexTextView/RegexTextView.h"

#include "Components/RegexTextView/RegexPatternHighlighting.h"
#include "Components/TextPatterns/TextLayoutFormats.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QTimer>
#include <QVBoxLayout>

namespace {

QColor roleColor(int role, RegexTheme theme)
{
    using namespace RegexPatternHighlighting;
    switch (role) {
    case Foreground:
        return RegexThemes::foreground(theme);
    case Parenthesis:
        return RegexThemes::parenthesis(theme);
    case ParenthesisBackground:
        return RegexThemes::parenthesisBackground(theme);
    case Bracket:
        return RegexThemes::bracket(theme);
    case BracketBackground:
        return RegexThemes::bracketBackground(theme);
    case BeginEnd:
        return RegexThemes::beginEnd(theme);
    case Escape:
        return RegexThemes::escape(theme);
    case EscapeBackground:
        return RegexThemes::escapeBackground(theme);
    case Shorthand:
        return RegexThemes::shorthand(theme);
    case Quantifier:
        return RegexThemes::quantifier(theme);
    case QuantifierBackground:
        return RegexThemes::quantifierBackground(theme);
    default:
        return {};
    }
}

} // namespace

TextViewEx::TextViewEx(QWidget *parent) : QPlainTextEdit(parent) {}

void TextViewEx::mousePressEvent(QMouseEvent *event)
{
    if (onClick)
        onClick();
    QPlainTextEdit::mousePressEvent(event);
}

void TextViewEx::keyPressEvent(QKeyEvent *event)
{
    // Return inserts a line break ("\n"), also with Shift.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) && !isReadOnly()) {
        textCursor().insertText(QStringLiteral("\n"));
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

QMimeData *TextViewEx::createMimeDataFromSelection() const
{
    // Plain text only, never styles.
    auto *data = new QMimeData;
    QString selected = textCursor().selectedText();
    selected.replace(QChar::ParagraphSeparator, u'\n');
    data->setText(selected);
    return data;
}

RegexTextView::RegexTextView(const QString &text, bool isEditable, std::optional<QFont> font, RegexTheme theme,
                             std::function<void()> onTextChange, std::function<void()> onClick, QWidget *parent)
    : QWidget(parent), m_theme(theme), m_onTextChange(std::move(onTextChange))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_textView = new TextViewEx(this);
    layout->addWidget(m_textView);
    m_textView->setFrameShape(QFrame::NoFrame);
    m_textView->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_textView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_textView->setUndoRedoEnabled(true);
    m_textView->document()->setDocumentMargin(8);
    if (font)
        m_textView->setFont(*font);
    m_textView->onClick = onClick ? std::move(onClick) : std::function<void()>([] {});
    connect(m_textView, &QPlainTextEdit::textChanged, this, &RegexTextView::textDidChange);
    update(text, theme, isEditable);
}

QString RegexTextView::text() const
{
    QString text = m_textView->document()->toRawText();
    text.replace(QChar::ParagraphSeparator, u'\n');
    return text;
}

void RegexTextView::update(const QString &text, RegexTheme theme, bool isEditable)
{
    m_theme = theme;
    m_isUpdating = true;
    if (text != this->text()) {
        const QTextCursor selection = m_textView->textCursor();
        const int anchor = selection.anchor();
        const int position = selection.position();
        m_textView->setPlainText(text);
        // The selection put back where it still fits.
        const int length = m_textView->document()->characterCount() - 1;
        if (anchor <= length && position <= length) {
            QTextCursor restored(m_textView->document());
            restored.setPosition(anchor);
            restored.setPosition(position, QTextCursor::KeepAnchor);
            m_textView->setTextCursor(restored);
        }
    }
    highlight(m_textView, theme);
    m_isUpdating = false;
    m_textView->setReadOnly(!isEditable);
}

void RegexTextView::highlight(QPlainTextEdit *textView, RegexTheme theme)
{
    QPalette palette = textView->palette();
    palette.setColor(QPalette::Text, RegexThemes::foreground(theme));
    textView->setPalette(palette);
    QString text = textView->document()->toRawText();
    text.replace(QChar::ParagraphSeparator, u'\n');
    const TextAttributeLayers layers = RegexPatternHighlighting::highlight(text);
    TextLayoutFormats::apply(textView->document(), layers, [theme](const TextAttributeLayers::Style &style) {
        QTextCharFormat format;
        if (style.color != 0)
            format.setForeground(roleColor(style.color, theme));
        if (style.background != 0)
            format.setBackground(roleColor(style.background, theme));
        return format;
    });
}

void RegexTextView::textDidChange()
{
    if (m_isUpdating)
        return;
    QPointer<RegexTextView> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self)
            return;
        const QString text = self->text();
        if (self->m_writeText)
            self->m_writeText(text);
        if (self->m_onTextChange)
            self->m_onTextChange();
        // The caller's update follows; colour the text the user typed right away as well.
        if (self)
            highlight(self->m_textView, self->m_theme);
    });
}

#include "Components/HTTPTextView/HTTPTextView.h"

#include "Components/CodeEditor/DocumentTextMirror.h"
#include "Components/HTTPTextView/HTTPTextHighlighting.h"
#include "Components/HTTPTextView/NSTextViewGutter.h"
#include "Components/TextPatterns/TextAttributeLayers.h"
#include "Components/TextPatterns/TextLayoutFormats.h"
#include "Components/TextPatterns/TextLines.h"
#include "Platform/UserDefaults.h"
#include "Settings/SettingsManager.h"
#include "Theme/AppAppearance.h"
#include "Theme/Theme.h"
#include "Theme/ThemeManager.h"

#include <QApplication>
#include <QDebug>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QVBoxLayout>

namespace {

constexpr int BoldFont = 1;

const QString &keyFontFamily()
{
    static const QString key = QStringLiteral("editorFontFamily");
    return key;
}
const QString &keyFontSize()
{
    static const QString key = QStringLiteral("editorFontSize");
    return key;
}
const QString &keyBackgroundLight()
{
    static const QString key = QStringLiteral("useThemeBackgroundLight");
    return key;
}
const QString &keyBackgroundDark()
{
    static const QString key = QStringLiteral("useThemeBackgroundDark");
    return key;
}

} // namespace

// MARK: - HTTPNSTextView

HTTPNSTextView::HTTPNSTextView(QWidget *parent) : QPlainTextEdit(parent) {}

int HTTPNSTextView::caretLine() const
{
    const int start = textCursor().selectionStart();
    QTextCursor before(document());
    before.setPosition(0);
    before.setPosition(start, QTextCursor::KeepAnchor);
    QString text = before.selectedText();
    text.replace(QChar::ParagraphSeparator, u'\n');
    return TextLines::lineCount(text);
}

void HTTPNSTextView::keyPressEvent(QKeyEvent *event)
{
    // The main Return key only, as the platform's key code 36; other modifiers do not matter.
    if ((event->modifiers() & Qt::ControlModifier) && event->key() == Qt::Key_Return) {
        if (onCommandEnter)
            onCommandEnter(caretLine());
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void HTTPNSTextView::resizeEvent(QResizeEvent *event)
{
    QPlainTextEdit::resizeEvent(event);
    layoutGutter();
}

void HTTPNSTextView::layoutGutter()
{
    if (!gutter)
        return;
    const int width = int(std::ceil(gutter->ruleThickness()));
    setViewportMargins(width, 0, 0, 0);
    const QRect area = contentsRect();
    gutter->setGeometry(area.left(), area.top(), width, area.height());
}

// MARK: - HTTPTextView

HTTPTextView::HTTPTextView(const QString &text, bool isEditable, GutterUpdateHandler gutterUpdateHandler,
                           std::function<void(int)> onCommandEnter, ThemeManager *themeManager,
                           UserDefaults *defaults, QWidget *parent)
    : QWidget(parent),
      m_themeManager(themeManager),
      m_defaults(defaults ? defaults : &UserDefaults::standard()),
      m_gutterUpdateHandler(std::move(gutterUpdateHandler))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_textView = new HTTPNSTextView(this);
    layout->addWidget(m_textView);
    m_textView->setFrameShape(QFrame::NoFrame);
    m_textView->setReadOnly(!isEditable);
    m_textView->setUndoRedoEnabled(true);
    m_textView->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_textView->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_textView->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_textView->setFont(effectiveFont());

    m_mirror = new DocumentTextMirror(m_textView->document(), this);
    m_isUpdating = true;
    m_mirror->replaceDocumentText(text);
    m_isUpdating = false;
    m_textView->onCommandEnter = std::move(onCommandEnter);

    m_gutter = new NSTextViewGutter(m_textView, m_textView);
    m_textView->gutter = m_gutter;
    m_gutter->onThicknessChange = [this](qreal) { m_textView->layoutGutter(); };
    m_gutter->onThicknessChange(m_gutter->ruleThickness());
    m_gutter->updateBackgroundColor(effectiveBackgroundColor());
    m_gutter->show();

    m_previousText = this->text();
    m_previousLineCount = TextLines::lineCount(m_previousText);

    QPalette palette = m_textView->palette();
    palette.setColor(QPalette::Base, effectiveBackgroundColor());
    palette.setColor(QPalette::Text, foregroundColor());
    m_textView->setPalette(palette);
    applyFullPass(m_previousText);
    if (m_gutterUpdateHandler) {
        m_gutterUpdateHandler(m_gutter, m_previousText);
        m_gutter->updateThicknessForAccessories();
    }

    m_gutterUpdate.setSingleShot(true);
    m_gutterUpdate.setInterval(gutterUpdateDelayMs);
    connect(&m_gutterUpdate, &QTimer::timeout, this, [this] {
        if (m_gutter && m_gutterUpdateHandler) {
            m_gutterUpdateHandler(m_gutter, m_pendingGutterText);
            m_gutter->update();
        }
    });
    connect(m_textView->document(), &QTextDocument::contentsChange, this, &HTTPTextView::contentsChanged);
    connect(m_textView, &QPlainTextEdit::textChanged, this, &HTTPTextView::textDidChange);
    if (m_themeManager)
        connect(m_themeManager, &ThemeManager::themeChanged, this, &HTTPTextView::refresh);
    connect(m_defaults, &UserDefaults::valueChanged, this, [this](const QString &key) {
        if (key == keyFontFamily() || key == keyFontSize() || key == keyBackgroundLight() || key == keyBackgroundDark())
            refresh();
    });
    connect(&AppAppearance::shared(), &AppAppearance::effectiveAppearanceChanged, this, &HTTPTextView::refresh);
    // The first update after building applies the appearance.
    refresh();
}

HTTPTextView::~HTTPTextView()
{
    m_gutterUpdate.stop();
}

const Theme &HTTPTextView::theme() const
{
    const Theme &current = m_themeManager ? m_themeManager->theme() : Theme::light();
    return current;
}

bool HTTPTextView::useThemeBackground() const
{
    const bool dark = AppAppearance::shared().isDark();
    return m_defaults->boolValue(dark ? keyBackgroundDark() : keyBackgroundLight(), true);
}

QColor HTTPTextView::effectiveBackgroundColor() const
{
    const QColor system = QApplication::palette().color(QPalette::Active, QPalette::Base);
    if (!useThemeBackground())
        return system;
    return theme().backgroundColor.value_or(system);
}

QColor HTTPTextView::foregroundColor() const
{
    return theme().foregroundColor.value_or(Theme::platformTextColor());
}

QFont HTTPTextView::effectiveFont() const
{
    const QString family = m_defaults->string(keyFontFamily()).value_or(SettingsManager::defaultFontFamily());
    const double size = m_defaults->doubleValue(keyFontSize(), 13.0);
    const double usable = size > 0 && size < 1000 ? size : 13.0;
    if (!family.isEmpty() && QFontDatabase::hasFamily(family)) {
        QFont font(family);
        font.setPointSizeF(usable);
        return font;
    }
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSizeF(usable);
    font.setWeight(QFont::Normal);
    return font;
}

void HTTPTextView::refresh()
{
    const QString themeName = theme().name;
    const bool background = useThemeBackground();
    const QString family = m_defaults->string(keyFontFamily()).value_or(SettingsManager::defaultFontFamily());
    const double size = m_defaults->doubleValue(keyFontSize(), 13.0);
    const bool themeChanged = !m_previousThemeName || *m_previousThemeName != themeName;
    const bool backgroundChanged = !m_previousUseThemeBackground || *m_previousUseThemeBackground != background;
    const bool fontChanged = !m_previousFontFamily || *m_previousFontFamily != family || !m_previousFontSize
                             || *m_previousFontSize != size;
    if (!themeChanged && !backgroundChanged && !fontChanged)
        return;
    m_previousThemeName = themeName;
    m_previousUseThemeBackground = background;
    m_previousFontFamily = family;
    m_previousFontSize = size;
    QPalette palette = m_textView->palette();
    palette.setColor(QPalette::Base, effectiveBackgroundColor());
    palette.setColor(QPalette::Text, foregroundColor());
    m_textView->setPalette(palette);
    if (fontChanged) {
        m_textView->setFont(effectiveFont());
        m_gutter->setGutterFont(effectiveFont());
    }
    m_gutter->updateBackgroundColor(effectiveBackgroundColor());
    applyFullPass(text());
}

void HTTPTextView::setText(const QString &text)
{
    if (m_isUpdating || text == this->text())
        return;
    m_isUpdating = true;
    m_mirror->replaceDocumentText(text);
    m_isUpdating = false;
    m_previousText = this->text();
    m_previousLineCount = TextLines::lineCount(m_previousText);
    applyFullPass(m_previousText);
    if (m_gutterUpdateHandler) {
        m_gutterUpdateHandler(m_gutter, m_previousText);
        m_gutter->update();
    }
}

QString HTTPTextView::text() const
{
    return m_mirror->snapshot().toString();
}

void HTTPTextView::setEditable(bool editable)
{
    if (m_textView->isReadOnly() == editable)
        m_textView->setReadOnly(!editable);
}

void HTTPTextView::applyFullPass(const QString &text)
{
    applyPass(text, 0, text.size());
}

void HTTPTextView::applyPass(const QString &text, qsizetype from, qsizetype to)
{
    const Theme &current = theme();
    QFont bold = effectiveFont();
    bold.setBold(true);
    TextAttributeLayers layers({from, to - from});
    for (const HTTPTextHighlighting::Colouring &colouring :
         HTTPTextHighlighting::highlightLines(QStringView(text).mid(from, to - from), from, text.size())) {
        layers.set(colouring.range, static_cast<int>(colouring.token) + 1,
                   colouring.bold ? std::optional<int>(BoldFont) : std::nullopt);
    }
    TextLayoutFormats::apply(m_textView->document(), layers, [&](const TextAttributeLayers::Style &style) {
        QTextCharFormat format;
        if (style.color != 0)
            format.setForeground(current.color(static_cast<ThemeToken>(style.color - 1)));
        if (style.font == BoldFont)
            format.setFont(bold);
        return format;
    });
}

void HTTPTextView::contentsChanged(int position, int charsRemoved, int charsAdded)
{
    if (m_isUpdating)
        return;
    // Read once per edit; the change notification that follows uses it too.
    m_editedText = text();
    const QString &text = m_editedText;
    const qsizetype change = qsizetype(charsAdded) - charsRemoved;
    if (charsAdded <= incrementalLimit && std::abs(change) <= incrementalLimit) {
        // The edited lines, from the nearest request or separator line above.
        const TextRange lines = TextLines::editedLines(text, {position, charsAdded});
        const qsizetype start = HTTPTextHighlighting::incrementalPassStart(text, lines.location);
        applyPass(text, start, lines.end());
        return;
    }
    applyFullPass(text);
    const int count = TextLines::lineCount(text);
    if (count != m_previousLineCount) {
        m_gutter->update();
        m_gutter->setRuleThickness(m_gutter->requiredThickness());
        if (m_gutterUpdateHandler) {
            m_gutterUpdateHandler(m_gutter, text);
            // The buttons now stand where the new text wants them; shifting them again for
            // the same change would move them off their lines.
            m_previousLineCount = count;
        }
    }
}

void HTTPTextView::textDidChange()
{
    if (m_isUpdating)
        return;
    const QString text
        = m_editedText.isNull() ? this->text() : std::exchange(m_editedText, QString());
    const int count = TextLines::lineCount(text);
    if (m_onTextChange)
        m_onTextChange(text);
    m_textView->ensureCursorVisible();
    if (count != m_previousLineCount) {
        const int difference = count - m_previousLineCount;
        const qsizetype caret = std::min<qsizetype>(m_textView->textCursor().selectionStart(), text.size());
        const int caretLine = TextLines::lineCount(QStringView(text).left(caret));
        m_gutter->shiftAccessories(difference > 0 ? caretLine : caretLine + 1, difference);
    }
    m_previousLineCount = count;
    m_previousText = text;
    scheduleGutterUpdate();
}

void HTTPTextView::scheduleGutterUpdate()
{
    m_pendingGutterText = m_previousText;
    m_gutterUpdate.start();
}

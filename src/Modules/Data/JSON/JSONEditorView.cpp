#include "Modules/Data/JSON/JSONEditorView.h"

#include "Components/CodeEditor/CodeEditorTextView.h"
#include "Modules/Data/JSON/JSONDocumentSession.h"
#include "Components/CodeEditor/JSONSyntaxHighlighter.h"

#include <QVBoxLayout>

JSONEditorView::JSONEditorView(JSONDocumentSession *session, const QString &initialText,
                               const JSONTheme &theme, const CodeEditorAppearance &appearance,
                               bool vimKeybindings, QWidget *parent)
    : QWidget(parent), m_session(session)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_editor = new CodeEditorView(std::make_shared<const JSONSyntaxHighlighter>(theme), this);
    m_editor->setObjectName(QStringLiteral("jsonCodeEditor"));
    m_editor->setAppearance(appearance);
    m_editor->setVimKeybindingsEnabled(vimKeybindings);
    m_editor->setEditable(true);
    m_editor->setAutoIndentOnNewline(false);
    m_editor->setText(initialText, m_textVersion);
    layout->addWidget(m_editor);

    QPointer<JSONDocumentSession> guard(session);
    m_editor->setOnBridgeReady([guard](std::shared_ptr<CodeEditorBridge> bridge) {
        if (guard)
            guard->setEditorBridge(bridge);
    });
    m_editor->setOnIdleSnapshotChange([this](const TextSnapshot &text) {
        if (m_onIdleTextSnapshot)
            m_onIdleTextSnapshot(text);
    });
    if (session)
        connect(session, &JSONDocumentSession::documentVersionChanged, this,
                &JSONEditorView::documentVersionChanged);
}

JSONEditorView::~JSONEditorView() = default;

void JSONEditorView::documentVersionChanged()
{
    if (!m_session)
        return;
    // Several replacements before the editor updates still mean one reload of the latest text.
    // The tool's own edits of the text (formatting, repair) can be undone.
    if (m_session->lastReplacementIsEdit()) {
        if (const auto &normalized = m_session->committedEditorText())
            m_editor->setTextAsEdit(*normalized, ++m_textVersion, true);
        else
            m_editor->setTextAsEdit(m_session->committedText(), ++m_textVersion);
    }
    else if (const auto &normalized = m_session->committedEditorText())
        m_editor->setText(*normalized, ++m_textVersion, true);
    else
        m_editor->setText(m_session->committedText(), ++m_textVersion);
}

void JSONEditorView::setShowLineNumbers(bool show)
{
    m_editor->setShowLineNumbers(show);
}

void JSONEditorView::setWordWrap(bool wrap)
{
    m_editor->setWordWrap(wrap);
}

void JSONEditorView::setHighlightedRanges(const QList<HighlightedRange> &ranges)
{
    m_editor->setHighlightedRanges(ranges);
}

void JSONEditorView::setJumpRequest(const std::optional<TextJumpRequest> &request)
{
    m_editor->setJumpRequest(request);
}

void JSONEditorView::setOnIdleTextSnapshot(std::function<void(const TextSnapshot &)> callback)
{
    m_onIdleTextSnapshot = std::move(callback);
}

void JSONEditorView::focusEditor()
{
    m_editor->textView()->setFocus(Qt::OtherFocusReason);
}

#include "Modules/Data/JSON/JSONFindBar.h"

#include "Components/FindBar/TextFindMatcher.h"
#include "Platform/IconProvider.h"
#include "Platform/SerialQueue.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QThreadPool>
#include <QToolButton>

JSONFindBar::JSONFindBar(std::function<QString()> sourceText, QWidget *parent)
    : QWidget(parent), m_sourceText(std::move(sourceText))
{
    setObjectName(QStringLiteral("jsonFindBar"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 4, 8, 4);
    layout->setSpacing(6);
    m_field = new QLineEdit(this);
    m_field->setPlaceholderText(QStringLiteral("Find"));
    m_field->setClearButtonEnabled(true);
    layout->addWidget(m_field, 1);
    m_count = new QLabel(this);
    layout->addWidget(m_count);
    const auto button = [this, layout](const QString &symbol, const QString &tip) {
        auto *b = new QToolButton(this);
        b->setAutoRaise(true);
        b->setToolTip(tip);
        b->setIcon(IconProvider::shared().icon(symbol, IconProvider::appearanceOf(palette())));
        layout->addWidget(b);
        return b;
    };
    connect(button(QStringLiteral("chevron.right"), QStringLiteral("Previous")), &QToolButton::clicked, this,
            &JSONFindBar::selectPrevious);
    connect(button(QStringLiteral("chevron.down"), QStringLiteral("Next")), &QToolButton::clicked, this,
            &JSONFindBar::selectNext);
    connect(button(QStringLiteral("xmark"), QStringLiteral("Close")), &QToolButton::clicked, this,
            &JSONFindBar::closeRequested);
    connect(m_field, &QLineEdit::textChanged, this, &JSONFindBar::search);
    connect(m_field, &QLineEdit::returnPressed, this, &JSONFindBar::selectNext);
    updateCount();
}

JSONFindBar::~JSONFindBar() = default;

void JSONFindBar::setRevision(qint64 revision)
{
    if (revision == m_revision)
        return;
    m_revision = revision;
    if (!m_field->text().isEmpty())
        search();
}

void JSONFindBar::apply(const std::optional<TextFindCommand> &command)
{
    if (!command || command->id == m_lastCommandID)
        return;
    m_lastCommandID = command->id;
    switch (command->action) {
    case TextFindAction::focus:
        m_field->setFocus(Qt::ShortcutFocusReason);
        m_field->selectAll();
        break;
    case TextFindAction::next:
        if (m_searching)
            m_pendingAction = TextFindAction::next;
        else
            selectNext();
        break;
    case TextFindAction::previous:
        if (m_searching)
            m_pendingAction = TextFindAction::previous;
        else
            selectPrevious();
        break;
    }
}

void JSONFindBar::search()
{
    const QString query = m_field->text();
    const quint64 generation = ++m_generation;
    if (query.isEmpty()) {
        m_matches.clear();
        m_searching = false;
        select(-1);
        return;
    }
    m_searching = true;
    const QString text = m_sourceText ? m_sourceText() : QString();
    QPointer<JSONFindBar> self(this);
    QThreadPool::globalInstance()->start([self, generation, query, text] {
        QList<TextRange> matches = TextFindMatcher::findRanges(query, text);
        runOnMainThread([self, generation, matches = std::move(matches)] {
            if (!self || generation != self->m_generation)
                return;
            self->m_searching = false;
            self->m_matches = matches;
            self->select(matches.isEmpty() ? -1 : 0);
            if (const auto pending = std::exchange(self->m_pendingAction, std::nullopt)) {
                if (*pending == TextFindAction::previous)
                    self->selectPrevious();
            }
        });
    });
}

void JSONFindBar::select(int index)
{
    m_selected = index;
    updateCount();
    if (index < 0 || index >= m_matches.size())
        Q_EMIT matchSelected(std::nullopt);
    else
        Q_EMIT matchSelected(m_matches[index]);
}

void JSONFindBar::selectNext()
{
    if (m_matches.isEmpty())
        return;
    select(m_selected < 0 ? 0 : (m_selected + 1) % int(m_matches.size()));
}

void JSONFindBar::selectPrevious()
{
    if (m_matches.isEmpty())
        return;
    select(m_selected <= 0 ? int(m_matches.size()) - 1 : m_selected - 1);
}

void JSONFindBar::updateCount()
{
    if (m_field->text().isEmpty())
        m_count->clear();
    else if (m_matches.isEmpty())
        m_count->setText(QStringLiteral("No matches"));
    else
        m_count->setText(QStringLiteral("%1 of %2").arg(m_selected + 1).arg(m_matches.size()));
}

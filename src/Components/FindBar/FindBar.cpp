#include "Components/FindBar/FindBar.h"

#include "Components/PaletteIcons.h"
#include "Extensions/SystemColors.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Calls APPLY now and whenever WIDGET's palette changes; the palette it sets itself ends the
// round, since an unchanged palette sends no change.
class PaletteFollower final : public QObject
{
public:
    PaletteFollower(QWidget *widget, std::function<void()> apply)
        : QObject(widget), m_apply(std::move(apply))
    {
        m_apply();
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::PaletteChange && !m_applying) {
            m_applying = true;
            m_apply();
            m_applying = false;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_apply;
    bool m_applying = false;
};

} // namespace

FindBarBase::FindBarBase(std::optional<TextFindCommand> command, int revision, int clearRevision,
                         double height, QWidget *parent)
    : QFrame(parent), m_command(command), m_revision(revision), m_clearRevision(clearRevision)
{
    setFixedHeight(int(height));
    setAutoFillBackground(true);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *row = new QHBoxLayout;
    row->setContentsMargins(8, 0, 6, 0);
    row->setSpacing(8);

    m_field = new QLineEdit(this);
    m_field->setPlaceholderText(QStringLiteral("Find"));
    m_field->setFrame(false);
    m_field->setClearButtonEnabled(false);
    row->addWidget(m_field, 1);

    m_counter = new QLabel(this);
    QFont caption = m_counter->font();
    caption.setPointSizeF(std::max(8.0, caption.pointSizeF() - 2));
    m_counter->setFont(caption);
    // The bar's own colours come from the appearance in force, again after every switch.
    new PaletteFollower(this, [this] {
        QPalette palette = this->palette();
        palette.setColor(QPalette::Window, SystemColors::controlBackground(palette));
        setPalette(palette);
        QPalette counterPalette = palette;
        counterPalette.setColor(QPalette::WindowText, SystemColors::secondaryLabel(palette));
        m_counter->setPalette(counterPalette);
    });
    m_counter->setMinimumWidth(72);
    m_counter->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(m_counter);

    auto makeButton = [this](const QString &icon, const QString &help) {
        auto *button = new QToolButton(this);
        PaletteIcons::follow(button, icon, QPalette::WindowText);
        button->setToolTip(help);
        button->setAutoRaise(true);
        button->setFixedWidth(20);
        button->setIconSize(QSize(12, 12));
        return button;
    };
    auto *group = new QHBoxLayout;
    group->setSpacing(0);
    m_previous = makeButton(QStringLiteral("chevron.left"), QStringLiteral("Previous match."));
    m_next = makeButton(QStringLiteral("chevron.right"), QStringLiteral("Next match."));
    group->addWidget(m_previous);
    group->addWidget(m_next);
    row->addLayout(group);

    m_done = new QPushButton(QStringLiteral("Done"), this);
    m_done->setToolTip(QStringLiteral("Close find."));
    m_done->setAutoDefault(false);
    row->addWidget(m_done);

    auto *rowWidget = new QWidget(this);
    rowWidget->setFixedHeight(28);
    rowWidget->setLayout(row);
    column->addWidget(rowWidget);
    auto *divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFixedHeight(1);
    column->addWidget(divider);
    column->addStretch(1);

    connect(m_field, &QLineEdit::textChanged, this, &FindBarBase::queryChanged);
    connect(m_field, &QLineEdit::returnPressed, this, &FindBarBase::findNext);
    connect(m_previous, &QToolButton::clicked, this, &FindBarBase::findPrevious);
    connect(m_next, &QToolButton::clicked, this, &FindBarBase::findNext);
    connect(m_done, &QPushButton::clicked, this, &FindBarBase::close);
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, this, &FindBarBase::close);

    m_searchDelay.setSingleShot(true);
    connect(&m_searchDelay, &QTimer::timeout, this, [this] {
        // The delay is over: the search runs on the pool, its result comes back here.
        SearchJob job = std::move(m_pendingJob);
        m_pendingJob = nullptr;
        if (!job)
            return;
        const QUuid token = m_searchID;
        const std::optional<int> revision = m_pendingRevision;
        QPointer<FindBarBase> self(this);
        QThreadPool::globalInstance()->start([job = std::move(job), token, revision, self] {
            const int count = job();
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [self, token, revision, count] {
                    if (!self || self->m_searchID != token)
                        return; // superseded or cleared
                    self->takeResult();
                    self->m_isSearching = false;
                    self->m_matchCount = count;
                    self->m_searchedRevision = revision;
                    self->m_selectedIndex = 0;
                    self->updateStatus();
                    self->select(count > 0 ? std::optional<int>(0) : std::nullopt);
                },
                Qt::QueuedConnection);
        });
    });

    updateStatus();
    // Once shown: the field takes the focus, then the command the bar was made with is acted on.
    QPointer<FindBarBase> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self)
            return;
        self->m_field->setFocus();
        self->handle(self->m_command);
    });
}

FindBarBase::~FindBarBase()
{
    m_searchDelay.stop();
    m_searchID = QUuid::createUuid();
}

void FindBarBase::setCommand(const std::optional<TextFindCommand> &command)
{
    if (command == m_command)
        return;
    m_command = command;
    handle(command);
}

void FindBarBase::setRevision(int revision)
{
    if (revision == m_revision)
        return;
    m_revision = revision;
    if (!m_field->text().isEmpty())
        scheduleSearch(searchDelay);
}

void FindBarBase::setClearRevision(int clearRevision)
{
    if (clearRevision == m_clearRevision)
        return;
    m_clearRevision = clearRevision;
    clearSearch();
}

QString FindBarBase::query() const
{
    return m_field->text();
}

void FindBarBase::setQuery(const QString &query)
{
    m_field->setText(query);
}

QString FindBarBase::statusText() const
{
    if (m_field->text().isEmpty() || m_isSearching)
        return {};
    if (m_matchCount == 0)
        return QStringLiteral("No results");
    return QStringLiteral("%1 of %2").arg(m_selectedIndex + 1).arg(m_matchCount);
}

void FindBarBase::updateStatus()
{
    m_counter->setText(statusText());
    const bool any = m_matchCount > 0;
    m_previous->setEnabled(any);
    m_next->setEnabled(any);
}

void FindBarBase::handle(const std::optional<TextFindCommand> &command)
{
    if (!command)
        return;
    switch (command->action) {
    case TextFindAction::focus:
        m_field->setFocus();
        break;
    case TextFindAction::next:
        findNext();
        break;
    case TextFindAction::previous:
        findPrevious();
        break;
    }
}

void FindBarBase::findNext()
{
    if (!matchesAreCurrent()) {
        scheduleSearch(0);
        return;
    }
    if (m_matchCount == 0)
        return;
    m_selectedIndex = (m_selectedIndex + 1) % m_matchCount;
    updateStatus();
    select(m_selectedIndex);
}

void FindBarBase::findPrevious()
{
    if (!matchesAreCurrent()) {
        scheduleSearch(0);
        return;
    }
    if (m_matchCount == 0)
        return;
    m_selectedIndex = (m_selectedIndex + m_matchCount - 1) % m_matchCount;
    updateStatus();
    select(m_selectedIndex);
}

void FindBarBase::queryChanged()
{
    scheduleSearch(searchDelay);
}

void FindBarBase::scheduleSearch(double delay)
{
    m_searchDelay.stop();
    m_pendingJob = nullptr;
    m_searchID = QUuid::createUuid();
    clearMatches();
    m_matchCount = 0;
    m_selectedIndex = 0;
    m_searchedRevision.reset();
    const QString query = m_field->text();
    std::optional<SearchJob> job = query.isEmpty() ? std::nullopt : makeSearch(query);
    if (!job) {
        m_isSearching = false;
        updateStatus();
        select(std::nullopt);
        return;
    }
    m_isSearching = true;
    m_pendingJob = std::move(*job);
    m_pendingRevision = m_revision;
    updateStatus();
    m_searchDelay.start(int(delay * 1000));
}

void FindBarBase::clearSearch()
{
    m_searchDelay.stop();
    m_pendingJob = nullptr;
    m_searchID = QUuid::createUuid();
    {
        const QSignalBlocker blocker(m_field);
        m_field->clear();
    }
    clearMatches();
    m_matchCount = 0;
    m_selectedIndex = 0;
    m_searchedRevision.reset();
    m_isSearching = false;
    updateStatus();
    select(std::nullopt);
}

void FindBarBase::close()
{
    clearSearch();
    if (m_onClose)
        m_onClose();
}

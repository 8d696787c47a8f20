#include "Modules/Data/CSV/CSVFindBar.h"

#include "Modules/Data/CSV/CSVEditorViewModel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QThreadPool>
#include <QToolButton>

CSVFindBar::CSVFindBar(QWidget *parent) : QWidget(parent)
{
    setFixedHeight(29);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 2, 8, 2);
    layout->setSpacing(6);
    m_field = new QLineEdit(this);
    m_field->setPlaceholderText(QStringLiteral("Find"));
    m_field->setClearButtonEnabled(true);
    m_status = new QLabel(this);
    QFont caption = m_status->font();
    caption.setPointSizeF(std::max<qreal>(caption.pointSizeF() - 1, 8));
    m_status->setFont(caption);
    auto *previous = new QToolButton(this);
    previous->setArrowType(Qt::LeftArrow);
    previous->setToolTip(QStringLiteral("Previous match."));
    previous->setAutoRaise(true);
    auto *next = new QToolButton(this);
    next->setArrowType(Qt::RightArrow);
    next->setToolTip(QStringLiteral("Next match."));
    next->setAutoRaise(true);
    auto *done = new QPushButton(QStringLiteral("Done"), this);
    done->setToolTip(QStringLiteral("Close find."));
    layout->addWidget(m_field, 1);
    layout->addWidget(m_status);
    layout->addWidget(previous);
    layout->addWidget(next);
    layout->addWidget(done);

    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        const QString query = m_field->text();
        std::optional<CSVDocument> document = source ? source() : std::nullopt;
        const QUuid token = m_searchID;
        const qint64 revision = m_revision;
        if (query.isEmpty() || !document) {
            m_isSearching = false;
            updateStatus();
            return;
        }
        QPointer<CSVFindBar> self(this);
        QThreadPool::globalInstance()->start(
            [self, query, document = std::move(*document), token, revision] {
                QList<CSVCellCoordinate> matches = CSVEditorViewModel::findMatches(query, document);
                QMetaObject::invokeMethod(
                    QCoreApplication::instance(),
                    [self, token, revision, matches = std::move(matches)] {
                        if (!self || self->m_searchID != token)
                            return;
                        self->m_isSearching = false;
                        self->m_matches = matches;
                        self->m_searchedRevision = revision;
                        self->m_selectedIndex = 0;
                        self->updateStatus();
                        if (self->onSelect)
                            self->onSelect(matches.isEmpty()
                                               ? std::nullopt
                                               : std::optional<CSVCellCoordinate>(matches.first()));
                    },
                    Qt::QueuedConnection);
            });
    });
    connect(m_field, &QLineEdit::textChanged, this, [this] { scheduleSearch(kSearchDelayMs); });
    connect(m_field, &QLineEdit::returnPressed, this, [this] { step(true); });
    connect(next, &QToolButton::clicked, this, [this] { step(true); });
    connect(previous, &QToolButton::clicked, this, [this] { step(false); });
    connect(done, &QPushButton::clicked, this, [this] {
        clearSearch();
        if (onClose)
            onClose();
    });
    updateStatus();
}

void CSVFindBar::perform(Action action)
{
    QPointer<CSVFindBar> self(this);
    QTimer::singleShot(0, this, [self, action] {
        if (!self)
            return;
        self->m_field->setFocus(Qt::OtherFocusReason);
        self->m_field->selectAll();
        if (action == Action::next)
            self->step(true);
        else if (action == Action::previous)
            self->step(false);
    });
}

void CSVFindBar::setRevision(qint64 revision)
{
    if (revision == m_revision)
        return;
    m_revision = revision;
    if (!m_field->text().isEmpty())
        scheduleSearch(kSearchDelayMs);
}

void CSVFindBar::scheduleSearch(int delayMs)
{
    m_timer.stop();
    m_searchID = QUuid::createUuid();
    m_matches.clear();
    m_selectedIndex = 0;
    m_searchedRevision.reset();
    if (m_field->text().isEmpty() || !source || !source()) {
        m_isSearching = false;
        updateStatus();
        if (onSelect)
            onSelect(std::nullopt);
        return;
    }
    m_isSearching = true;
    updateStatus();
    m_timer.start(delayMs);
}

void CSVFindBar::step(bool forward)
{
    if (m_searchedRevision != m_revision) {
        scheduleSearch(0);
        return;
    }
    if (m_matches.isEmpty())
        return;
    const int count = int(m_matches.size());
    m_selectedIndex
        = forward ? (m_selectedIndex + 1) % count : (m_selectedIndex + count - 1) % count;
    updateStatus();
    if (onSelect)
        onSelect(m_matches.at(m_selectedIndex));
}

void CSVFindBar::clearSearch()
{
    m_timer.stop();
    m_searchID = QUuid::createUuid();
    const QSignalBlocker blocker(m_field);
    m_field->clear();
    m_matches.clear();
    m_selectedIndex = 0;
    m_searchedRevision.reset();
    m_isSearching = false;
    updateStatus();
    if (onSelect)
        onSelect(std::nullopt);
}

QString CSVFindBar::statusText() const
{
    if (m_field->text().isEmpty() || m_isSearching)
        return {};
    if (m_matches.isEmpty())
        return QStringLiteral("No results");
    return QString::number(m_selectedIndex + 1) + QStringLiteral(" of ")
        + QString::number(m_matches.size());
}

void CSVFindBar::updateStatus()
{
    m_status->setText(statusText());
}

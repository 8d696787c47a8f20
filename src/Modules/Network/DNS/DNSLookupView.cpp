#include "Modules/Network/DNS/DNSLookupView.h"

#include "Components/ShellIcons.h"
#include "Components/ViewKit/CenteredLoadingView.h"
#include "Components/ViewKit/CenteredMessageView.h"
#include "Components/ViewKit/FormSectionTable.h"
#include "Extensions/FileManagerStorage.h"
#include "Extensions/NotificationNames.h"
#include "Extensions/SystemColors.h"
#include "Extensions/ViewExtensions.h"
#include "Modules/Network/DNS/DNSServiceResolver.h"
#include "Platform/AtomicFile.h"
#include "Platform/NotificationCenter.h"
#include "Platform/UserDefaults.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFile>
#include <QFontDatabase>
#include <QFrame>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QFont monospaced(const QFont &base, qreal scale = 1.0)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSizeF(base.pointSizeF() * scale);
    return font;
}

QLabel *plainLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(parent);
    // Names and values come from the network: never rich text.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    return label;
}

QColor secondary(const QPalette &palette)
{
    QColor color = palette.color(QPalette::WindowText);
    color.setAlphaF(0.6);
    return color;
}

// One answer: owner name, TTL and a copy button over the value.
class DNSRecordRow final : public QWidget
{
public:
    DNSRecordRow(const DNSRecord &record, std::function<void()> copyValue, QWidget *parent)
        : QWidget(parent), m_copyValue(std::move(copyValue))
    {
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 4, 0, 4);
        column->setSpacing(6);
        auto *top = new QHBoxLayout;
        top->setSpacing(8);
        m_owner = plainLabel(record.name, this);
        m_owner->setTextInteractionFlags(Qt::TextSelectableByMouse);
        m_owner->setFont(monospaced(font()));
        m_ttl = plainLabel(QStringLiteral("TTL ") + QString::number(record.ttl) + u's', this);
        m_ttl->setFont(monospaced(font()));
        top->addWidget(m_owner);
        top->addWidget(m_ttl);
        top->addStretch(1);
        m_copy = new QToolButton(this);
        m_copy->setAutoRaise(true);
        m_copy->setIconSize(QSize(13, 13));
        m_copy->setToolTip(QStringLiteral("Copy value."));
        m_copy->setAccessibleName(QStringLiteral("Copy value."));
        connect(m_copy, &QToolButton::clicked, this, [this] { m_copyValue(); });
        top->addWidget(m_copy);
        column->addLayout(top);
        m_value = plainLabel(record.value, this);
        m_value->setObjectName(QStringLiteral("dnsRecordValue"));
        m_value->setWordWrap(true);
        m_value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        m_value->setFont(monospaced(font()));
        column->addWidget(m_value);
        restyle();
    }

    void restyle()
    {
        QPalette muted = palette();
        muted.setColor(QPalette::WindowText, secondary(palette()));
        m_owner->setPalette(muted);
        m_ttl->setPalette(muted);
        m_copy->setIcon(shellIcon(QStringLiteral("doc.on.doc"), palette().color(QPalette::WindowText)));
    }

protected:
    void contextMenuEvent(QContextMenuEvent *event) override
    {
        QMenu menu(this);
        menu.addAction(QStringLiteral("Copy Value"), this, [this] { m_copyValue(); });
        menu.exec(event->globalPos());
    }

    void changeEvent(QEvent *event) override
    {
        QWidget::changeEvent(event);
        if (event->type() == QEvent::PaletteChange)
            restyle();
    }

private:
    std::function<void()> m_copyValue;
    QLabel *m_owner;
    QLabel *m_ttl;
    QLabel *m_value;
    QToolButton *m_copy;
};

std::function<std::shared_ptr<DNSResolving>()> &defaultResolverFactory()
{
    static std::function<std::shared_ptr<DNSResolving>()> factory;
    return factory;
}

std::shared_ptr<DNSResolving> defaultResolver()
{
    if (defaultResolverFactory())
        return defaultResolverFactory()();
    return std::make_shared<DNSServiceResolver>(5.0);
}

} // namespace

void DNSLookupView::setDefaultResolverFactory(
    std::function<std::shared_ptr<DNSResolving>()> factory)
{
    defaultResolverFactory() = std::move(factory);
}

DNSLookupView::DNSLookupView(const QString &windowID, DNSHostnameBinding *hostname,
                             std::shared_ptr<DNSResolving> resolver, QWidget *parent)
    : QWidget(parent), m_windowID(windowID), m_hostname(hostname),
      m_model(new DNSLookupModel(resolver ? std::move(resolver) : defaultResolver(), this))
{
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    QHBoxLayout *formLayout = ViewExtensions::centeredControlsRow(root, this);
    QWidget *form = formLayout->parentWidget();
    m_nameField = new QLineEdit(form);
    m_nameField->setPlaceholderText(QStringLiteral("Enter a domain or hostname"));
    m_nameField->setMinimumWidth(240);
    // The field shares the font and height of the menu and button beside it.
    m_nameField->setMinimumHeight(30);
    m_nameField->setText(m_hostname->value());
    formLayout->addWidget(m_nameField, 1);

    m_scopeMenu = new QComboBox(form);
    m_scopeMenu->setAccessibleName(QStringLiteral("Record Type"));
    for (DNSQueryScope scope : DNSQueryScope::allCases())
        m_scopeMenu->addItem(scope.rawValue());
    m_scopeMenu->setFixedWidth(130);
    m_scopeMenu->setMinimumHeight(30);
    formLayout->addWidget(m_scopeMenu);

    m_lookupButton = new QPushButton(QStringLiteral("Lookup"), form);
    m_lookupButton->setMinimumHeight(30);
    m_lookupButton->setMinimumWidth(52 + 24);
    formLayout->addWidget(m_lookupButton);
    formLayout->addSpacing(16);

    root->addWidget(ViewExtensions::horizontalDivider(this));

    m_results = new QStackedWidget(this);
    m_loading = new QWidget(m_results);
    auto *loadingLayout = new QVBoxLayout(m_loading);
    loadingLayout->addStretch(1);
    auto *indicator = new BusyIndicator(m_loading);
    loadingLayout->addWidget(indicator, 0, Qt::AlignCenter);
    loadingLayout->addStretch(1);
    m_results->addWidget(m_loading);

    m_scroll = new QScrollArea(m_results);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_recordsPane = new QWidget(m_scroll);
    m_recordsLayout = new QVBoxLayout(m_recordsPane);
    m_recordsLayout->setContentsMargins(20, 16, 20, 20);
    m_recordsLayout->setSpacing(6);
    m_scroll->setWidget(m_recordsPane);
    m_results->addWidget(m_scroll);
    root->addWidget(m_results, 1);

    m_copyAll = new QToolButton;
    m_copyAll->setText(QStringLiteral("Copy All"));
    m_copyAll->setToolTip(QStringLiteral("Copy all DNS records."));
    m_copyAll->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_copyAll->setAutoRaise(true);
    connect(m_copyAll, &QToolButton::clicked, this, &DNSLookupView::copyAll);
    // The inspector takes the button into its toolbar; until then it belongs to this view.
    m_copyAll->setParent(this);
    m_copyAll->hide();

    const std::optional<DNSQueryScope> stored = DNSQueryScope::fromRawValue(
        UserDefaults::standard()
            .string(QStringLiteral("dnsInspector.") + m_windowID + QStringLiteral(".recordType"))
            .value_or(QStringLiteral("All")));
    m_scopeMenu->setCurrentIndex(int(stored.value_or(DNSQueryScope::all).value()));

    connect(m_nameField, &QLineEdit::textEdited, this, [this](const QString &text) {
        m_hostname->setValue(text);
        refresh();
    });
    connect(m_hostname, &DNSHostnameBinding::changed, this, [this](const QString &text) {
        if (m_nameField->text() != text)
            m_nameField->setText(text);
        refresh();
    });
    connect(m_nameField, &QLineEdit::returnPressed, this, &DNSLookupView::performLookup);
    connect(m_lookupButton, &QPushButton::clicked, this, &DNSLookupView::handleLookupAction);
    connect(m_scopeMenu, &QComboBox::activated, this, [this](int index) {
        setSelectedScope(DNSQueryScope::allCases()[size_t(index)]);
    });

    m_cancelDelay.setSingleShot(true);
    m_cancelDelay.setInterval(300);
    connect(&m_cancelDelay, &QTimer::timeout, this, [this] {
        if (m_model->isLoading()) {
            m_showsCancelAction = true;
            refresh();
        }
    });
    connect(m_model, &DNSLookupModel::isLoadingChanged, this, &DNSLookupView::loadingChanged);
    connect(m_model, &DNSLookupModel::recordsChanged, this, &DNSLookupView::rebuildRecords);
    connect(m_model, &DNSLookupModel::errorMessageChanged, this, &DNSLookupView::refresh);
    connect(m_model, &DNSLookupModel::snapshotChanged, this, [this](const DNSLookupSnapshot &s) {
        if (m_onScreen)
            saveLookupSnapshot(s);
    });
    restyle();
    refresh();
}

DNSLookupView::~DNSLookupView()
{
    if (m_observer)
        NotificationCenter::defaultCenter().removeObserver(m_observer);
    // Leaving cancels a running lookup; the file then holds the state that was last shown.
    m_model->cancel();
}

QList<QWidget *> DNSLookupView::toolbarItems()
{
    m_copyAll->show();
    return {m_copyAll};
}

QString DNSLookupView::lookupSnapshotURL() const
{
    return FileManager::storageURL(QStringLiteral("dnsInspectorResults.") + m_windowID
                                   + QStringLiteral(".json"));
}

DNSQueryScope DNSLookupView::selectedScope() const
{
    const int index = std::clamp(m_scopeMenu->currentIndex(), 0, DNSQueryScope::caseCount - 1);
    return DNSQueryScope::allCases()[size_t(index)];
}

void DNSLookupView::setSelectedScope(DNSQueryScope scope)
{
    m_scopeMenu->setCurrentIndex(int(scope.value()));
    UserDefaults::standard().setString(QStringLiteral("dnsInspector.") + m_windowID
                                           + QStringLiteral(".recordType"),
                                       scope.rawValue());
}

QString DNSLookupView::resultState() const
{
    if (m_results->currentWidget() == m_loading)
        return QStringLiteral("loading");
    if (m_results->currentWidget() == m_scroll)
        return QStringLiteral("records");
    return QStringLiteral("message");
}

QStringList DNSLookupView::groupTitles() const
{
    return m_groupTitles;
}

QString DNSLookupView::copyAllText(const QList<DNSRecord> &records)
{
    QStringList lines;
    for (const DNSRecord &record : records)
        lines.append(title(record.type) + u'\t' + record.name + u'\t' + record.value + u'\t'
                     + QString::number(record.ttl));
    return lines.join(u'\n');
}

QList<std::pair<DNSRecordType, QList<DNSRecord>>>
DNSLookupView::recordGroups(const QList<DNSRecord> &records)
{
    QList<std::pair<DNSRecordType, QList<DNSRecord>>> groups;
    for (DNSRecordType type : DNSRecordTypes::displayOrder()) {
        QList<DNSRecord> ofType;
        for (const DNSRecord &record : records) {
            if (record.type == type)
                ofType.append(record);
        }
        if (!ofType.isEmpty())
            groups.append({type, ofType});
    }
    return groups;
}

void DNSLookupView::handleLookupAction()
{
    if (!m_model->isLoading())
        performLookup();
    else if (m_showsCancelAction)
        m_model->cancel();
}

void DNSLookupView::performLookup()
{
    if (m_model->isLoading())
        return;
    m_model->lookup(m_nameField->text(), selectedScope());
}

void DNSLookupView::copy(const QString &text)
{
    QClipboard *clipboard = QApplication::clipboard();
    clipboard->clear();
    clipboard->setText(text);
}

void DNSLookupView::copyAll()
{
    copy(copyAllText(m_model->records()));
}

void DNSLookupView::saveLookupSnapshot(const DNSLookupSnapshot &snapshot)
{
    const QByteArray bytes = QJsonDocument(snapshot.toJson()).toJson(QJsonDocument::Compact);
    if (const auto error = AtomicFile::write(lookupSnapshotURL(), bytes))
        qWarning().noquote() << QStringLiteral("Failed to save DNS lookup result: ") + error->description;
}

void DNSLookupView::restoreLookupSnapshot()
{
    QFile file(lookupSnapshotURL());
    if (file.open(QIODevice::ReadOnly)) {
        const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
        if (document.isObject()) {
            if (const auto snapshot = DNSLookupSnapshot::fromJson(document.object()))
                m_model->restore(*snapshot);
        }
    }
    m_nameField->setFocus(Qt::OtherFocusReason);
}

void DNSLookupView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_onScreen)
        return;
    restoreLookupSnapshot();
    m_onScreen = true;
    m_observer = NotificationCenter::defaultCenter().addObserver(
        Notifications::performDNSInspectorRequest, this,
        [this](const NotificationCenter::Notification &n) {
            if (n.object.metaType() != QMetaType::fromType<DNSInspectorRequest>())
                return;
            const auto request = n.object.value<DNSInspectorRequest>();
            if (request.mode != DNSInspectorMode::lookup)
                return;
            m_model->cancel();
            m_hostname->setValue(request.hostname);
            m_nameField->setText(request.hostname);
            setSelectedScope(request.scope);
            m_model->lookup(request.hostname, request.scope);
        });
}

void DNSLookupView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    if (!m_onScreen || isVisible())
        return;
    m_model->cancel();
    m_onScreen = false;
    if (m_observer) {
        NotificationCenter::defaultCenter().removeObserver(m_observer);
        m_observer = 0;
    }
}

void DNSLookupView::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        restyle();
}

void DNSLookupView::restyle()
{
    if (m_copyAll)
        m_copyAll->setIcon(shellIcon(QStringLiteral("doc.on.doc"), palette().color(QPalette::WindowText)));
    QPalette pane = m_scroll->palette();
    pane.setColor(QPalette::Window, SystemColors::controlBackground(palette()));
    m_scroll->setPalette(pane);
    m_scroll->viewport()->setAutoFillBackground(true);
    m_scroll->viewport()->setPalette(pane);
}

void DNSLookupView::loadingChanged()
{
    // "Cancel" only after 0.3 seconds of a running lookup.
    m_cancelDelay.stop();
    m_showsCancelAction = false;
    if (m_model->isLoading())
        m_cancelDelay.start();
    refresh();
}

void DNSLookupView::rebuildRecords()
{
    while (QLayoutItem *item = m_recordsLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_groupTitles.clear();
    for (const auto &[type, records] : recordGroups(m_model->records())) {
        m_groupTitles.append(title(type));
        auto *header = plainLabel(title(type), m_recordsPane);
        QFont bold = header->font();
        bold.setBold(true);
        header->setFont(bold);
        header->setContentsMargins(4, 10, 0, 2);
        m_recordsLayout->addWidget(header);
        QList<FormSectionTableRow *> rows;
        for (qsizetype i = 0; i < records.size(); ++i) {
            const QString value = records.at(i).value;
            auto *row = new DNSRecordRow(records.at(i), [this, value] { copy(value); }, nullptr);
            rows.append(new FormSectionTableRow(i % 2 == 1, row));
        }
        m_recordsLayout->addWidget(new FormSectionTable(rows, m_recordsPane));
    }
    m_recordsLayout->addStretch(1);
    refresh();
}

void DNSLookupView::refresh()
{
    const bool loading = m_model->isLoading();
    m_scopeMenu->setEnabled(!loading);
    m_lookupButton->setText(loading && m_showsCancelAction ? QStringLiteral("Cancel")
                                                           : QStringLiteral("Lookup"));
    m_lookupButton->setEnabled(loading ? m_showsCancelAction
                                       : !m_nameField->text().trimmed().isEmpty());
    if (m_copyAll)
        m_copyAll->setEnabled(!m_model->records().isEmpty());

    if (loading) {
        m_results->setCurrentWidget(m_loading);
        return;
    }
    if (!m_model->records().isEmpty()) {
        m_results->setCurrentWidget(m_scroll);
        return;
    }
    const std::optional<QString> &message = m_model->errorMessage();
    const QString title = message.value_or(QStringLiteral("No Result"));
    if (!m_message || m_message->titleLabel()->text() != title
        || (m_message->iconKind() == QStringLiteral("system")) != message.has_value()) {
        auto *replacement = new CenteredMessageView(
            title,
            message ? std::optional<QString>(QStringLiteral("exclamationmark.triangle")) : std::nullopt,
            std::nullopt, SystemColors::controlBackground(palette()), nullptr, m_results);
        // Error texts may carry a resolver's words: plain text only.
        replacement->titleLabel()->setTextFormat(Qt::PlainText);
        replacement->titleLabel()->setWordWrap(true);
        m_results->addWidget(replacement);
        if (m_message) {
            m_results->removeWidget(m_message);
            m_message->deleteLater();
        }
        m_message = replacement;
    }
    m_results->setCurrentWidget(m_message);
}

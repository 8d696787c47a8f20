#include "Modules/Network/CertificateTool/CertificateToolView.h"

#include "Components/ViewKit/CenteredLoadingView.h"
#include "Components/ViewKit/CenteredMessageView.h"
#include "Components/ViewKit/TabPicker.h"
#include "Extensions/FileManagerStorage.h"
#include "Extensions/SystemColors.h"
#include "Extensions/ViewExtensions.h"
#include "Modules/Network/CertificateTool/CertificateCheckResultView.h"
#include "Navigation/ToolViewRegistry.h"
#include "Platform/AtomicFile.h"
#include "Platform/UserDefaults.h"

#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

QString key(const QString &windowID, const char *field)
{
    return QStringLiteral("certificateInspector.") + windowID + u'.' + QLatin1String(field);
}

CertificateInspectorView::FileChooser &fileChooser()
{
    static CertificateInspectorView::FileChooser chooser;
    return chooser;
}

void openPanel(QWidget *parent, std::function<void(const QString &)> chosen)
{
    auto *dialog = new QFileDialog(parent->window(), QStringLiteral("Choose Certificate"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setLabelText(QFileDialog::Accept, QStringLiteral("Inspect"));
    dialog->setNameFilters({QStringLiteral("Certificates (*.cer *.crt *.der *.pem)")});
    dialog->setWindowModality(Qt::WindowModal);
    QObject::connect(dialog, &QFileDialog::fileSelected, parent, [chosen](const QString &path) {
        if (!path.isEmpty())
            chosen(path);
    });
    dialog->open();
}

// A large text field: the title-2 size of the inspector's rows.
QLineEdit *inputField(const QString &placeholder, QWidget *parent)
{
    auto *field = new QLineEdit(parent);
    field->setPlaceholderText(placeholder);
    QFont title2 = field->font();
    title2.setPointSizeF(title2.pointSizeF() * 1.4);
    field->setFont(title2);
    field->setMinimumHeight(34);
    return field;
}

// An input row at most 600 wide, centred, 20 points around.
QWidget *centredRow(QWidget *content, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(20, 20, 20, 20);
    content->setParent(row);
    content->setMaximumWidth(600);
    layout->addStretch(1);
    layout->addWidget(content, 100);
    layout->addStretch(1);
    return row;
}

} // namespace

void CertificateInspectorView::setFileChooser(FileChooser chooser)
{
    fileChooser() = std::move(chooser);
}

CertificateInspectorView::CertificateInspectorView(const QString &windowID,
                                                   std::shared_ptr<CertificateChainCapturing> capture,
                                                   QWidget *parent)
    : QWidget(parent), m_windowID(windowID), m_model(new CertificateInspectorModel(std::move(capture), this))
{
    setObjectName(QStringLiteral("certificateInspectorView"));
    const ViewExtensions::ToolPage page = ViewExtensions::makeToolPage(this);
    QVBoxLayout *root = page.root;
    QWidget *bar = page.bar;
    QHBoxLayout *barLayout = page.items;
    QStringList titles;
    for (CertificateInspectorMode each : kCertificateInspectorModes)
        titles.append(title(each));
    m_picker = new TabPicker(titles, int(mode()), bar);
    m_picker->setAccessibleName(QStringLiteral("Mode"));
    m_picker->setToolTip(QStringLiteral("Mode"));
    barLayout->addStretch(1);
    barLayout->addWidget(m_picker);
    barLayout->addStretch(1);

    m_inputs = new QStackedWidget(this);
    auto *remote = new QWidget;
    auto *remoteLayout = new QHBoxLayout(remote);
    remoteLayout->setContentsMargins(0, 0, 0, 0);
    remoteLayout->setSpacing(8);
    m_hostField = inputField(QStringLiteral("Enter a hostname"), remote);
    m_hostField->setMinimumWidth(240);
    m_hostField->setText(UserDefaults::standard().string(key(m_windowID, "hostname")).value_or(QString()));
    remoteLayout->addWidget(m_hostField, 1);
    m_portField = inputField(QStringLiteral("Port"), remote);
    m_portField->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_portField->setFixedWidth(82);
    m_portField->setText(UserDefaults::standard().string(key(m_windowID, "port")).value_or(QStringLiteral("443")));
    remoteLayout->addWidget(m_portField);
    m_inspectButton = new QPushButton(QStringLiteral("Inspect"), remote);
    m_inspectButton->setMinimumHeight(30);
    remoteLayout->addWidget(m_inspectButton);
    remoteLayout->addSpacing(16);
    m_remoteRow = centredRow(remote, m_inputs);
    m_inputs->addWidget(m_remoteRow);

    auto *local = new QWidget;
    auto *localLayout = new QHBoxLayout(local);
    localLayout->setContentsMargins(0, 0, 0, 0);
    localLayout->setSpacing(12);
    m_fileField = inputField(QStringLiteral("No certificate selected"), local);
    m_fileField->setMinimumWidth(240);
    m_fileField->setReadOnly(true);
    m_fileField->setFocusPolicy(Qt::NoFocus);
    m_fileField->setAttribute(Qt::WA_TransparentForMouseEvents);
    localLayout->addWidget(m_fileField, 1);
    m_chooseButton = new QPushButton(QStringLiteral("Choose Certificate…"), local);
    m_chooseButton->setMinimumHeight(30);
    localLayout->addWidget(m_chooseButton);
    m_localRow = centredRow(local, m_inputs);
    m_inputs->addWidget(m_localRow);
    m_inputs->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    root->addWidget(m_inputs);

    root->addWidget(ViewExtensions::horizontalDivider(this));

    m_results = new QStackedWidget(this);
    auto *loading = new CenteredLoadingView(QString(), nullptr, m_results);
    loading->titleLabel()->hide();
    m_loading = loading;
    m_results->addWidget(m_loading);
    root->addWidget(m_results, 1);

    connect(m_picker, &TabPicker::selected, this, [this](int index) {
        if (index >= 0 && index < int(std::size(kCertificateInspectorModes)))
            setMode(kCertificateInspectorModes[size_t(index)]);
    });
    connect(m_hostField, &QLineEdit::textChanged, this, [this](const QString &text) {
        UserDefaults::standard().setString(key(m_windowID, "hostname"), text);
        refresh();
    });
    connect(m_portField, &QLineEdit::textChanged, this,
            [this](const QString &text) { UserDefaults::standard().setString(key(m_windowID, "port"), text); });
    connect(m_hostField, &QLineEdit::returnPressed, this, &CertificateInspectorView::inspectRemote);
    connect(m_portField, &QLineEdit::returnPressed, this, &CertificateInspectorView::inspectRemote);
    connect(m_inspectButton, &QPushButton::clicked, this, &CertificateInspectorView::inspectRemote);
    connect(m_chooseButton, &QPushButton::clicked, this, &CertificateInspectorView::chooseCertificate);
    connect(m_model, &CertificateInspectorModel::changed, this, &CertificateInspectorView::refresh);
    connect(m_model, &CertificateInspectorModel::remoteResultChanged, this, &CertificateInspectorView::saveSnapshot);
    connect(m_model, &CertificateInspectorModel::localResultChanged, this, &CertificateInspectorView::saveSnapshot);
    refresh();
}

CertificateInspectorView::~CertificateInspectorView()
{
    // Leaving stops what runs; results that arrived are already in the file.
    m_model->disconnect(this);
    m_model->cancel();
}

CertificateInspectorMode CertificateInspectorView::mode() const
{
    return certificateInspectorMode(
        UserDefaults::standard().string(key(m_windowID, "mode")).value_or(QStringLiteral("remote")));
}

void CertificateInspectorView::setMode(CertificateInspectorMode mode)
{
    UserDefaults::standard().setString(key(m_windowID, "mode"), rawValue(mode));
    refresh();
}

QString CertificateInspectorView::snapshotURL() const
{
    return FileManager::storageURL(QStringLiteral("certificateInspectorResults.") + m_windowID + QStringLiteral(".json"));
}

void CertificateInspectorView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_appeared)
        return;
    m_appeared = true;
    restoreSnapshot();
}

void CertificateInspectorView::restoreSnapshot()
{
    QFile file(snapshotURL());
    if (file.open(QIODevice::ReadOnly)) {
        if (const auto snapshot = CertificateInspectorSnapshot::decoded(file.readAll())) {
            m_localFileName = snapshot->localFileName;
            m_model->restore(snapshot->remoteResult, snapshot->localResult);
        }
    }
    m_hostField->setFocus(Qt::OtherFocusReason);
    refresh();
}

void CertificateInspectorView::saveSnapshot()
{
    if (!m_appeared)
        return;
    CertificateInspectorSnapshot snapshot;
    snapshot.remoteResult = m_model->remoteResult();
    snapshot.localResult = m_model->localResult();
    snapshot.localFileName = m_localFileName;
    // A failed write leaves the earlier file; the results stay on screen.
    [[maybe_unused]] const auto error = AtomicFile::write(snapshotURL(), snapshot.encoded());
}

void CertificateInspectorView::inspectRemote()
{
    m_model->inspectRemote(m_hostField->text(), m_portField->text());
}

void CertificateInspectorView::chooseCertificate()
{
    const auto chosen = [self = QPointer<CertificateInspectorView>(this)](const QString &path) {
        if (!self)
            return;
        self->m_localFileName = QFileInfo(path).fileName();
        self->m_model->inspectLocal(path);
        self->refresh();
    };
    if (fileChooser())
        fileChooser()(this, chosen);
    else
        openPanel(this, chosen);
}

QString CertificateInspectorView::resultState() const
{
    if (m_results->currentWidget() == m_loading)
        return QStringLiteral("loading");
    if (m_resultView && m_results->currentWidget() == m_resultView)
        return QStringLiteral("result");
    return QStringLiteral("message");
}

QString CertificateInspectorView::messageText() const
{
    return m_messageTitle;
}

void CertificateInspectorView::refresh()
{
    const CertificateInspectorMode current = mode();
    m_picker->setSelectedIndex(int(current));
    m_inputs->setCurrentWidget(current == CertificateInspectorMode::remote ? m_remoteRow : m_localRow);
    const bool busy = m_model->loadingMode().has_value();
    m_inspectButton->setEnabled(!busy && !m_hostField->text().trimmed().isEmpty());
    m_chooseButton->setEnabled(!busy);
    m_fileField->setText(m_localFileName.value_or(QString()));

    if (m_model->loadingMode() == current) {
        m_results->setCurrentWidget(m_loading);
        return;
    }
    const auto &error = current == CertificateInspectorMode::remote ? m_model->remoteError() : m_model->localError();
    if (error) {
        showMessage(*error, true);
        return;
    }
    const auto &result = current == CertificateInspectorMode::remote ? m_model->remoteResult() : m_model->localResult();
    if (result) {
        if (!m_resultView || m_shownResultMode != current || m_shownResultTime != result->inspectedAt
            || m_resultView->result() != *result) {
            auto *view = new CertificateInspectionResultView(*result, m_results);
            m_results->addWidget(view);
            if (m_resultView) {
                m_results->removeWidget(m_resultView);
                m_resultView->deleteLater();
            }
            m_resultView = view;
            m_shownResultMode = current;
            m_shownResultTime = result->inspectedAt;
        }
        m_results->setCurrentWidget(m_resultView);
        return;
    }
    showMessage(current == CertificateInspectorMode::remote ? QStringLiteral("No Host Inspected")
                                                            : QStringLiteral("No Certificate Selected"),
                false);
}

void CertificateInspectorView::showMessage(const QString &title, bool isError)
{
    if (!m_message || m_messageTitle != title || m_messageIsError != isError) {
        auto *replacement = new CenteredMessageView(
            title, isError ? std::optional<QString>(QStringLiteral("exclamationmark.triangle")) : std::nullopt,
            std::nullopt, SystemColors::controlBackground(palette()), nullptr, m_results);
        // Messages may carry a network layer's words: plain text only.
        replacement->titleLabel()->setTextFormat(Qt::PlainText);
        replacement->titleLabel()->setWordWrap(true);
        m_results->addWidget(replacement);
        if (m_message) {
            m_results->removeWidget(m_message);
            m_message->deleteLater();
        }
        m_message = replacement;
        m_messageTitle = title;
        m_messageIsError = isError;
    }
    m_results->setCurrentWidget(m_message);
}

BRINDLEX_REGISTER_TOOL_VIEW(Module::certificateInspector,
                            [](const ToolViewArguments &arguments, QWidget *parent) -> QWidget * {
                                return new CertificateInspectorView(arguments.windowID, nullptr, parent);
                            })

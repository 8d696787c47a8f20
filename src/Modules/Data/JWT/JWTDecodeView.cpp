#include "Modules/Data/JWT/JWTDecodeView.h"

#include "Components/CodeEditor/CodeEditorView.h"
#include "Components/CodeEditor/SyntaxHighlighter.h"
#include "Components/FastTextView/FastTextView.h"
#include "Components/ViewKit/OverlayMessage.h"
#include "Components/ViewKit/StatusBannerView.h"
#include "Modules/Data/JWT/JWTDecodeViewModel.h"
#include "Modules/Data/JWT/JWTPanes.h"
#include "Navigation/AppEnvironment.h"
#include "Platform/UserDefaults.h"

#include <QHideEvent>
#include <QLabel>
#include <QShowEvent>
#include <QSplitter>
#include <QVBoxLayout>


JWTDecodeView::JWTDecodeView(const QString &windowID, const AppEnvironment *environment,
                             std::shared_ptr<JWTCredentialStore> store, QWidget *parent)
    : QWidget(parent),
      m_model(new JWTDecodeViewModel(windowID, std::move(store), UserDefaults::standard(), this))
{
    ThemeManager *themes = environment ? environment->themeManager : nullptr;
    SettingsManager *settings = environment ? environment->settingsManager : nullptr;
    const auto plain = std::make_shared<const PlainTextSyntaxHighlighter>();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *columns = new QSplitter(Qt::Horizontal, this);
    auto *left = new QSplitter(Qt::Vertical, columns);
    auto *right = new QSplitter(Qt::Vertical, columns);

    m_token = makeJWTEditor(plain, false, themes, settings);
    m_token->setText(m_model->token());
    m_token->setOnTextChange([this](const QString &text) { m_model->setToken(text); });
    left->addWidget(new JWTTitledPane(QStringLiteral("Token"), m_token));

    m_secret = makeJWTEditor(plain, false, themes, settings);
    m_secret->setOnTextChange([this](const QString &text) { m_model->setSecret(text); });
    m_publicKey = makeJWTEditor(plain, false, themes, settings);
    m_publicKey->setOnTextChange([this](const QString &text) { m_model->setPublicKey(text); });
    m_keyPane = new JWTKeyPane(m_secret, m_publicKey);
    m_keepingNotice = new StatusBannerView(StatusBannerType::warning, QString(), themes, settings);
    m_keepingNotice->hide();
    m_keyPane->addBelow(m_keepingNotice);
    left->addWidget(m_keyPane);

    FastTextView::Options json;
    json.syntax = QStringLiteral("json");
    json.isEditable = false;
    json.dataType = TextDataType::jwt;
    m_headerArea = new OverlayMessagePane;
    m_headerArea->setHidesContentUnderMessage(true);
    m_header = new FastTextView(QString(), json, themes, settings);
    m_headerArea->setContent(m_header);
    m_payloadArea = new OverlayMessagePane;
    m_payloadArea->setHidesContentUnderMessage(true);
    m_payload = new FastTextView(QString(), json, themes, settings);
    m_payloadArea->setContent(m_payload);
    right->addWidget(new JWTTitledPane(QStringLiteral("Header"), m_headerArea));
    right->addWidget(new JWTTitledPane(QStringLiteral("Payload"), m_payloadArea));

    FastTextView::Options plainText;
    plainText.isEditable = false;
    m_signature = new FastTextView(QString(), plainText, themes, settings);
    auto *signaturePane = new JWTTitledPane(QStringLiteral("Signature"), m_signature);
    m_warning = new StatusBannerView(StatusBannerType::warning, QString(), themes, settings);
    m_verified = new StatusBannerView(StatusBannerType::info, QStringLiteral("Signature verified"), themes, settings);
    signaturePane->addBelow(m_warning);
    signaturePane->addBelow(m_verified);
    right->addWidget(signaturePane);
    right->setStretchFactor(0, 1);
    right->setStretchFactor(1, 2);
    right->setStretchFactor(2, 1);
    left->setStretchFactor(0, 2);
    left->setStretchFactor(1, 1);
    // The two columns share the width; the panes start in proportion to what they hold.
    columns->setSizes({10000, 10000});
    left->setSizes({20000, 10000});
    right->setSizes({10000, 20000, 10000});
    layout->addWidget(columns);

    connect(m_model, &JWTDecodeViewModel::credentialsChanged, this, &JWTDecodeView::refreshCredentials);
    connect(m_model, &JWTDecodeViewModel::resultChanged, this, &JWTDecodeView::refreshResult);
    connect(m_model, &JWTDecodeViewModel::tokenChanged, this, &JWTDecodeView::refreshKeyPane);
    refreshResult();
}

JWTDecodeView::~JWTDecodeView()
{
    if (m_visible)
        m_model->screenWillDisappear();
}

void JWTDecodeView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_visible)
        return;
    m_visible = true;
    m_model->screenDidAppear();
    refreshKeyPane();
    m_token->setFocus(Qt::OtherFocusReason);
}

void JWTDecodeView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    if (event->spontaneous() || !m_visible)
        return;
    m_visible = false;
    m_model->screenWillDisappear();
}

void JWTDecodeView::refreshCredentials()
{
    m_secret->setText(m_model->secret());
    m_publicKey->setText(m_model->publicKey());
    refreshKeyPane();
}

void JWTDecodeView::refreshKeyPane()
{
    m_keyPane->present(m_model->keyInputTitle(), m_model->keyInput(), m_model->keyInputMessage(),
                       m_model->isLoadingCredentials());
    const QString notice = m_model->credentialsNotice();
    m_keepingNotice->setMessage(notice);
    m_keepingNotice->setVisible(!notice.isEmpty());
}

void JWTDecodeView::refreshResult()
{
    m_headerArea->setMessage(m_model->headerError().isEmpty() ? std::nullopt
                                                              : std::optional<QString>(m_model->headerError()));
    m_payloadArea->setMessage(m_model->payloadError().isEmpty() ? std::nullopt
                                                                : std::optional<QString>(m_model->payloadError()));
    m_header->setText(m_model->header());
    m_payload->setText(m_model->payload());
    m_signature->setText(m_model->signature());
    m_warning->setMessage(m_model->signatureError());
    m_warning->setVisible(!m_model->signatureError().isEmpty());
    m_verified->setVisible(m_model->showsVerified());
    refreshKeyPane();
}

QWidget *JWTDecodeView::currentKeyContent() const
{
    return m_keyPane->currentContent();
}

QString JWTDecodeView::keyTitle() const
{
    return m_keyPane->title();
}

QString JWTDecodeView::keyMessage() const
{
    return m_keyPane->message();
}

QString JWTDecodeView::headerMessage() const
{
    return m_headerArea->messageTitle();
}

QString JWTDecodeView::payloadMessage() const
{
    return m_payloadArea->messageTitle();
}

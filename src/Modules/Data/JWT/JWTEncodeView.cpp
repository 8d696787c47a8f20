#include "Modules/Data/JWT/JWTEncodeView.h"

#include "Components/CodeEditor/CodeEditorView.h"
#include "Components/CodeEditor/JSONSyntaxHighlighter.h"
#include "Components/FastTextView/FastTextView.h"
#include "Components/ViewKit/OverlayMessage.h"
#include "Components/ViewKit/StatusBannerView.h"
#include "Modules/Data/JWT/JWTEncodeViewModel.h"
#include "Modules/Data/JWT/JWTPanes.h"
#include "Navigation/AppEnvironment.h"
#include "Platform/UserDefaults.h"
#include "Theme/JSONTheme.h"
#include "Theme/Theme.h"
#include "Theme/ThemeManager.h"

#include <QHideEvent>
#include <QLabel>
#include <QShowEvent>
#include <QSplitter>
#include <QVBoxLayout>


JWTEncodeView::JWTEncodeView(const QString &windowID, const AppEnvironment *environment,
                             std::shared_ptr<JWTCredentialStore> store, QWidget *parent)
    : QWidget(parent),
      m_model(new JWTEncodeViewModel(windowID, std::move(store), UserDefaults::standard(), this))
{
    ThemeManager *themes = environment ? environment->themeManager : nullptr;
    SettingsManager *settings = environment ? environment->settingsManager : nullptr;
    const auto plain = std::make_shared<const PlainTextSyntaxHighlighter>();
    auto jsonHighlighter = [themes] {
        return std::make_shared<const JSONSyntaxHighlighter>(toJSONTheme(themes ? themes->theme() : Theme::light()));
    };

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *columns = new QSplitter(Qt::Horizontal, this);
    auto *left = new QSplitter(Qt::Vertical, columns);

    m_header = makeJWTEditor(jsonHighlighter(), true, themes, settings);
    m_header->setText(m_model->header());
    m_header->setOnTextChange([this](const QString &text) { m_model->setHeader(text); });
    auto *headerPane = new JWTTitledPane(QStringLiteral("Header"), m_header);
    m_headerBanner = new StatusBannerView(StatusBannerType::warning, QString(), themes, settings);
    headerPane->addBelow(m_headerBanner);
    left->addWidget(headerPane);

    m_payload = makeJWTEditor(jsonHighlighter(), true, themes, settings);
    m_payload->setText(m_model->payload());
    m_payload->setOnTextChange([this](const QString &text) { m_model->setPayload(text); });
    auto *payloadPane = new JWTTitledPane(QStringLiteral("Payload"), m_payload);
    m_payloadBanner = new StatusBannerView(StatusBannerType::warning, QString(), themes, settings);
    payloadPane->addBelow(m_payloadBanner);
    left->addWidget(payloadPane);
    if (themes)
        connect(themes, &ThemeManager::themeChanged, this, [this, jsonHighlighter] {
            m_header->setHighlighter(jsonHighlighter());
            m_payload->setHighlighter(jsonHighlighter());
        });

    m_secret = makeJWTEditor(plain, false, themes, settings);
    m_secret->setOnTextChange([this](const QString &text) { m_model->setSecret(text); });
    m_privateKey = makeJWTEditor(plain, false, themes, settings);
    m_privateKey->setOnTextChange([this](const QString &text) { m_model->setPrivateKey(text); });
    m_keyPane = new JWTKeyPane(m_secret, m_privateKey);
    m_secretBanner = new StatusBannerView(StatusBannerType::warning, QString(), themes, settings);
    m_keyPane->addBelow(m_secretBanner);
    m_keepingNotice = new StatusBannerView(StatusBannerType::warning, QString(), themes, settings);
    m_keepingNotice->hide();
    m_keyPane->addBelow(m_keepingNotice);
    left->addWidget(m_keyPane);
    left->setStretchFactor(0, 1);
    left->setStretchFactor(1, 2);
    left->setStretchFactor(2, 1);

    m_tokenArea = new OverlayMessagePane;
    m_tokenArea->setHidesContentUnderMessage(true);
    FastTextView::Options plainText;
    plainText.isEditable = false;
    m_token = new FastTextView(QString(), plainText, themes, settings);
    m_tokenArea->setContent(m_token);
    columns->addWidget(new JWTTitledPane(QStringLiteral("Token"), m_tokenArea));
    columns->setStretchFactor(0, 1);
    columns->setStretchFactor(1, 1);
    // The inputs and the token share the width; the payload, which holds most, is tallest.
    columns->setSizes({10000, 10000});
    left->setSizes({10000, 20000, 10000});
    layout->addWidget(columns);

    connect(m_model, &JWTEncodeViewModel::inputsChanged, this, &JWTEncodeView::refreshInputs);
    connect(m_model, &JWTEncodeViewModel::resultChanged, this, &JWTEncodeView::refreshResult);
    refreshResult();
}

JWTEncodeView::~JWTEncodeView()
{
    if (m_visible)
        m_model->screenWillDisappear();
}

void JWTEncodeView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_visible)
        return;
    m_visible = true;
    m_model->screenDidAppear();
    refreshKeyPane();
}

void JWTEncodeView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    if (event->spontaneous() || !m_visible)
        return;
    m_visible = false;
    m_model->screenWillDisappear();
}

void JWTEncodeView::refreshInputs()
{
    m_header->setText(m_model->header());
    m_payload->setText(m_model->payload());
    m_secret->setText(m_model->secret());
    m_privateKey->setText(m_model->privateKey());
    refreshKeyPane();
}

void JWTEncodeView::refreshKeyPane()
{
    m_keyPane->present(m_model->keyInputTitle(), m_model->keyInput(), m_model->keyInputMessage(),
                       m_model->isLoadingCredentials());
    const QString notice = m_model->credentialsNotice();
    m_keepingNotice->setMessage(notice);
    m_keepingNotice->setVisible(!notice.isEmpty());
}

void JWTEncodeView::refreshResult()
{
    m_token->setText(m_model->token());
    m_tokenArea->setMessage(m_model->token().isEmpty() ? std::optional<QString>(QStringLiteral("No Result"))
                                                       : std::nullopt);
    const std::pair<StatusBannerView *, const QString *> banners[] = {
        {m_headerBanner, &m_model->headerError()},
        {m_payloadBanner, &m_model->payloadError()},
        {m_secretBanner, &m_model->secretError()},
    };
    for (const auto &[banner, text] : banners) {
        banner->setMessage(*text);
        banner->setVisible(!text->isEmpty());
    }
    refreshKeyPane();
}

QWidget *JWTEncodeView::currentKeyContent() const
{
    return m_keyPane->currentContent();
}

QString JWTEncodeView::keyTitle() const
{
    return m_keyPane->title();
}

QString JWTEncodeView::keyMessage() const
{
    return m_keyPane->message();
}

QString JWTEncodeView::tokenMessage() const
{
    return m_tokenArea->messageTitle();
}

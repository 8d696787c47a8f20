#pragma once

#include <QWidget>

#include <memory>

class CodeEditorView;
class FastTextView;
class JWTCredentialStore;
class JWTDecodeViewModel;
class JWTKeyPane;
class JWTTitledPane;
class OverlayMessagePane;
class StatusBannerView;
struct AppEnvironment;

// The JWT decoder screen: token and key on the left, header, payload and signature on the
// right, the verification result under the signature.
class JWTDecodeView final : public QWidget
{
    Q_OBJECT
public:
    JWTDecodeView(const QString &windowID, const AppEnvironment *environment,
                  std::shared_ptr<JWTCredentialStore> store, QWidget *parent = nullptr);
    ~JWTDecodeView() override;

    [[nodiscard]] JWTDecodeViewModel *viewModel() const { return m_model; }
    [[nodiscard]] CodeEditorView *tokenEditor() const { return m_token; }
    [[nodiscard]] CodeEditorView *secretEditor() const { return m_secret; }
    [[nodiscard]] StatusBannerView *keepingNotice() const { return m_keepingNotice; }
    [[nodiscard]] CodeEditorView *publicKeyEditor() const { return m_publicKey; }
    [[nodiscard]] QWidget *currentKeyContent() const;
    [[nodiscard]] QString keyTitle() const;
    [[nodiscard]] QString keyMessage() const;
    [[nodiscard]] QString headerMessage() const;
    [[nodiscard]] QString payloadMessage() const;
    [[nodiscard]] FastTextView *headerView() const { return m_header; }
    [[nodiscard]] FastTextView *payloadView() const { return m_payload; }
    [[nodiscard]] StatusBannerView *warningBanner() const { return m_warning; }
    [[nodiscard]] StatusBannerView *verifiedBanner() const { return m_verified; }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void refreshCredentials();
    void refreshResult();
    void refreshKeyPane();

    JWTDecodeViewModel *m_model;
    CodeEditorView *m_token;
    CodeEditorView *m_secret;
    StatusBannerView *m_keepingNotice;
    CodeEditorView *m_publicKey;
    JWTKeyPane *m_keyPane;
    OverlayMessagePane *m_headerArea;
    OverlayMessagePane *m_payloadArea;
    FastTextView *m_header;
    FastTextView *m_payload;
    FastTextView *m_signature;
    StatusBannerView *m_warning;
    StatusBannerView *m_verified;
    bool m_visible = false;
};

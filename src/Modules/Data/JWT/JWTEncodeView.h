#pragma once

#include <QWidget>

#include <memory>

class CodeEditorView;
class FastTextView;
class JWTCredentialStore;
class JWTEncodeViewModel;
class JWTKeyPane;
class JWTTitledPane;
class OverlayMessagePane;
class StatusBannerView;
struct AppEnvironment;

// The JWT encoder screen: header, payload and key editors on the left with their problems
// under each, the token on the right.
class JWTEncodeView final : public QWidget
{
    Q_OBJECT
public:
    JWTEncodeView(const QString &windowID, const AppEnvironment *environment,
                  std::shared_ptr<JWTCredentialStore> store, QWidget *parent = nullptr);
    ~JWTEncodeView() override;

    [[nodiscard]] JWTEncodeViewModel *viewModel() const { return m_model; }
    [[nodiscard]] CodeEditorView *headerEditor() const { return m_header; }
    [[nodiscard]] CodeEditorView *payloadEditor() const { return m_payload; }
    [[nodiscard]] CodeEditorView *secretEditor() const { return m_secret; }
    [[nodiscard]] StatusBannerView *keepingNotice() const { return m_keepingNotice; }
    [[nodiscard]] CodeEditorView *privateKeyEditor() const { return m_privateKey; }
    [[nodiscard]] QWidget *currentKeyContent() const;
    [[nodiscard]] QString keyTitle() const;
    [[nodiscard]] QString keyMessage() const;
    [[nodiscard]] QString tokenMessage() const;
    [[nodiscard]] FastTextView *tokenView() const { return m_token; }
    [[nodiscard]] StatusBannerView *headerBanner() const { return m_headerBanner; }
    [[nodiscard]] StatusBannerView *payloadBanner() const { return m_payloadBanner; }
    [[nodiscard]] StatusBannerView *secretBanner() const { return m_secretBanner; }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void refreshInputs();
    void refreshResult();
    void refreshKeyPane();

    JWTEncodeViewModel *m_model;
    CodeEditorView *m_header;
    CodeEditorView *m_payload;
    CodeEditorView *m_secret;
    StatusBannerView *m_keepingNotice;
    CodeEditorView *m_privateKey;
    JWTKeyPane *m_keyPane;
    OverlayMessagePane *m_tokenArea;
    FastTextView *m_token;
    StatusBannerView *m_headerBanner;
    StatusBannerView *m_payloadBanner;
    StatusBannerView *m_secretBanner;
    bool m_visible = false;
};

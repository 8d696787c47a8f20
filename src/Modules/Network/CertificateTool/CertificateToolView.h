#pragma once

#include "Modules/Network/CertificateTool/CertificateToolModel.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class CenteredMessageView;
class CertificateInspectionResultView;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class TabPicker;

// The certificate inspector of one window: a TLS server's chain by host and port, or the
// certificates of a file. Keeps the mode, host and port in "certificateInspector.<windowID>.*"
// and both results in "certificateInspectorResults.<windowID>.json", written whenever a result
// changes and read back when the view first appears. Main thread.
class CertificateInspectorView final : public QWidget
{
    Q_OBJECT
public:
    // Asks for a certificate file; nothing when the user cancels.
    using FileChooser = std::function<void(QWidget *parent, std::function<void(const QString &path)> chosen)>;

    explicit CertificateInspectorView(const QString &windowID,
                                      std::shared_ptr<CertificateChainCapturing> capture = nullptr,
                                      QWidget *parent = nullptr);
    ~CertificateInspectorView() override;

    // Tests replace the open panel.
    static void setFileChooser(FileChooser chooser);

    [[nodiscard]] CertificateInspectorMode mode() const;
    void setMode(CertificateInspectorMode mode);
    [[nodiscard]] CertificateInspectorModel *model() const { return m_model; }
    [[nodiscard]] QString snapshotURL() const;
    [[nodiscard]] const std::optional<QString> &localFileName() const { return m_localFileName; }

    [[nodiscard]] QLineEdit *hostField() const { return m_hostField; }
    [[nodiscard]] QLineEdit *portField() const { return m_portField; }
    [[nodiscard]] QLineEdit *fileField() const { return m_fileField; }
    [[nodiscard]] QPushButton *inspectButton() const { return m_inspectButton; }
    [[nodiscard]] QPushButton *chooseButton() const { return m_chooseButton; }
    [[nodiscard]] TabPicker *modePicker() const { return m_picker; }
    // "loading", "message" or "result", and what the message or result shows.
    [[nodiscard]] QString resultState() const;
    [[nodiscard]] QString messageText() const;
    [[nodiscard]] CertificateInspectionResultView *resultView() const { return m_resultView; }

    void inspectRemote();
    void chooseCertificate();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void restoreSnapshot();
    void saveSnapshot();
    void refresh();
    void showMessage(const QString &title, bool isError);

    QString m_windowID;
    CertificateInspectorModel *m_model;
    std::optional<QString> m_localFileName;
    bool m_appeared = false;

    TabPicker *m_picker = nullptr;
    QStackedWidget *m_inputs = nullptr;
    QWidget *m_remoteRow = nullptr;
    QWidget *m_localRow = nullptr;
    QLineEdit *m_hostField = nullptr;
    QLineEdit *m_portField = nullptr;
    QLineEdit *m_fileField = nullptr;
    QPushButton *m_inspectButton = nullptr;
    QPushButton *m_chooseButton = nullptr;
    QStackedWidget *m_results = nullptr;
    QWidget *m_loading = nullptr;
    QPointer<CenteredMessageView> m_message;
    QString m_messageTitle;
    bool m_messageIsError = false;
    QPointer<CertificateInspectionResultView> m_resultView;
    std::optional<QDateTime> m_shownResultTime;
    std::optional<CertificateInspectorMode> m_shownResultMode;
};

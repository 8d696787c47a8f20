#pragma once

#include "Modules/Data/AppBundleTool/AppBundleToolModels.h"

#include <QImage>
#include <QObject>

#include <optional>

// The inspector screen's model: runs an inspection on the thread pool and publishes its report
// or its error message. Only the newest request publishes; a superseded or cancelled run's
// outcome is dropped. Main thread; owned by the screen.
class AppBundleInspectorModel final : public QObject
{
    Q_OBJECT
public:
    explicit AppBundleInspectorModel(QObject *parent = nullptr);

    [[nodiscard]] const std::optional<AppBundleInspectionResult> &result() const { return m_result; }
    [[nodiscard]] const std::optional<QString> &errorMessage() const { return m_errorMessage; }
    // The bundle's icon, read and decoded beside the inspection (never on the main thread); null
    // when it has none that reads.
    [[nodiscard]] const QImage &artwork() const { return m_artwork; }
    [[nodiscard]] bool isInspecting() const { return m_isInspecting; }

    void inspect(const QString &path);
    void cancel();

Q_SIGNALS:
    void stateChanged();

private:
    std::optional<AppBundleInspectionResult> m_result;
    std::optional<QString> m_errorMessage;
    QImage m_artwork;
    bool m_isInspecting = false;
    quint64 m_requestID = 0;
};

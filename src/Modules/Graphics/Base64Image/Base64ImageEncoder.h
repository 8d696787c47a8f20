#pragma once

#include <QImage>
#include <QList>
#include <QObject>
#include <QSizeF>
#include <QString>
#include <QUrl>

#include <optional>

class UserDefaults;

// What the encoder asks of its window: the clipboard. Main thread.
class Base64ImageEncoderHost
{
public:
    virtual ~Base64ImageEncoderHost() = default;
    virtual void copyToClipboard(const QString &text) = 0;
};

// The Encode side of the Base64 image tool without its widgets: one image file read, previewed,
// re-encoded as PNG and turned into Base64 off the main thread. Only the latest load's run may
// show its result. The copy template is kept per window; the rest lives with the model.
// Main thread.
class Base64ImageEncoder final : public QObject
{
    Q_OBJECT
public:
    enum class CopyFormat { base64, dataURL, templateText };

    static constexpr int previewMaxSize = 600;
    static const QString defaultTemplate;

    Base64ImageEncoder(const QString &windowID, UserDefaults &defaults, Base64ImageEncoderHost *host,
                       QObject *parent = nullptr);

    [[nodiscard]] QString templateKey() const { return m_templateKey; }
    [[nodiscard]] QString copyTemplate() const;
    void setCopyTemplate(const QString &text);

    // Reads the file and starts encoding it; false (logged, nothing changed) when it is no image.
    bool loadImage(const QString &path);
    // Loads the first dropped file, on the next turn of the event loop. False for an empty drop.
    bool handleDrop(const QList<QUrl> &urls);
    void clear();

    [[nodiscard]] const QString &base64Output() const { return m_output; }
    [[nodiscard]] const QImage &selectedImage() const { return m_preview; }
    [[nodiscard]] bool hasImage() const { return !m_preview.isNull(); }
    // The preview's size in points (never larger than 600 on a side).
    [[nodiscard]] QSizeF previewSize() const { return m_previewSize; }
    [[nodiscard]] bool isEncoding() const { return m_isEncoding; }
    [[nodiscard]] const std::optional<QSizeF> &imageDimensions() const { return m_dimensions; }
    [[nodiscard]] const std::optional<qint64> &imageFileSize() const { return m_fileSize; }

    [[nodiscard]] QString textFor(CopyFormat format) const;
    void copyToClipboard(CopyFormat format);

    // The image itself when it fits MAXSIZE points on both sides, else a copy whose longer side
    // is MAXSIZE; SIZE receives the result's size in points.
    [[nodiscard]] static QImage createPreview(const QImage &image, double maxSize, QSizeF *size = nullptr);
    // Standard Base64 of IMAGE's PNG form; nothing when it cannot be written.
    [[nodiscard]] static std::optional<QString> encode(const QImage &image);

Q_SIGNALS:
    void changed();
    void copyTemplateChanged();

private:
    void encodeImage(const QImage &image);

    UserDefaults &m_defaults;
    Base64ImageEncoderHost *m_host;
    QString m_templateKey;
    QString m_output;
    QImage m_preview;
    QSizeF m_previewSize;
    bool m_isEncoding = false;
    std::optional<QSizeF> m_dimensions;
    std::optional<qint64> m_fileSize;
    quint64 m_run = 0;
};

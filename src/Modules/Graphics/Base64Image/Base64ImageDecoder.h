#pragma once

#include <QImage>
#include <QObject>
#include <QSizeF>
#include <QString>
#include <QTimer>

#include <optional>

// The Decode side of the Base64 image tool without its widgets: the typed text is decoded
// 0.3 seconds after its last change, off the main thread; only the latest text's result is
// shown. Nothing is kept. Main thread.
class Base64ImageDecoder final : public QObject
{
    Q_OBJECT
public:
    static constexpr int debounceMs = 300;

    struct Decoded
    {
        QImage image;
        QSizeF size;
    };

    explicit Base64ImageDecoder(QObject *parent = nullptr);

    [[nodiscard]] const QString &base64Input() const { return m_input; }
    // Stores the text and restarts the wait.
    void setBase64Input(const QString &text);

    [[nodiscard]] bool isDecoding() const { return m_isDecoding; }
    [[nodiscard]] const QImage &decodedImage() const { return m_image; }
    [[nodiscard]] bool hasImage() const { return !m_image.isNull(); }
    [[nodiscard]] const std::optional<QSizeF> &imageDimensions() const { return m_dimensions; }
    // "Base64 Length" of the text as it stands.
    [[nodiscard]] qint64 base64Length() const;

    // Writes the image as PNG to PATH; the reason when it could not (also logged).
    [[nodiscard]] std::optional<QString> saveImage(const QString &path) const;

    // The image TEXT holds: trimmed, cut after the first "base64,", strict Base64, then any
    // image format Qt reads. Any thread.
    [[nodiscard]] static std::optional<Decoded> decode(const QString &text);

Q_SIGNALS:
    void changed();

private:
    void decodeImage(const QString &text);

    QString m_input;
    QString m_pending;
    QTimer m_debounce;
    bool m_isDecoding = false;
    QImage m_image;
    std::optional<QSizeF> m_dimensions;
    quint64 m_run = 0;
};

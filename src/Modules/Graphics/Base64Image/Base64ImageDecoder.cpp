#include "Modules/Graphics/Base64Image/Base64ImageDecoder.h"

#include "Extensions/Base64.h"
#include "Modules/Graphics/Base64Image/Base64ImageMode.h"
#include "Platform/AtomicFile.h"
#include "Platform/ImageFiles.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QPointer>
#include <QThreadPool>

Base64ImageDecoder::Base64ImageDecoder(QObject *parent) : QObject(parent)
{
    m_debounce.setSingleShot(true);
    m_debounce.setInterval(debounceMs);
    connect(&m_debounce, &QTimer::timeout, this, [this] { decodeImage(m_pending); });
}

void Base64ImageDecoder::setBase64Input(const QString &text)
{
    m_input = text;
    m_pending = text;
    // A decode already running for an older text may no longer reach the view.
    ++m_run;
    m_debounce.start();
    Q_EMIT changed();
}

qint64 Base64ImageDecoder::base64Length() const
{
    return Base64ImageTexts::perceivedLength(m_input);
}

void Base64ImageDecoder::decodeImage(const QString &text)
{
    const quint64 run = ++m_run;
    if (text.trimmed().isEmpty()) {
        m_image = QImage();
        m_dimensions.reset();
        m_isDecoding = false;
        Q_EMIT changed();
        return;
    }
    m_isDecoding = true;
    m_image = QImage();
    m_dimensions.reset();
    Q_EMIT changed();
    QPointer<Base64ImageDecoder> self(this);
    QThreadPool::globalInstance()->start([self, run, text] {
        std::optional<Decoded> result = decode(text);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, run, result = std::move(result)] {
                if (!self || self->m_run != run)
                    return;
                if (result) {
                    self->m_image = result->image;
                    self->m_dimensions = result->size;
                }
                self->m_isDecoding = false;
                Q_EMIT self->changed();
            },
            Qt::QueuedConnection);
    });
}

std::optional<Base64ImageDecoder::Decoded> Base64ImageDecoder::decode(const QString &text)
{
    QStringView payload = QStringView(text).trimmed();
    const QLatin1String marker("base64,");
    const qsizetype at = payload.indexOf(marker);
    if (at >= 0)
        payload = payload.mid(at + marker.size());
    const std::optional<QByteArray> bytes = Base64::decodeStrict(payload);
    if (!bytes)
        return std::nullopt;
    QImage image = ImageFiles::fromData(*bytes);
    if (image.isNull())
        return std::nullopt;
    const QSizeF size = ImageFiles::pointSize(image);
    return Decoded{std::move(image), size};
}

std::optional<QString> Base64ImageDecoder::saveImage(const QString &path) const
{
    if (m_image.isNull())
        return QStringLiteral("No image");
    const std::optional<QByteArray> png = ImageFiles::pngData(m_image);
    if (!png) {
        qWarning("Failed to convert image to PNG");
        return QStringLiteral("Failed to convert image to PNG");
    }
    if (const auto error = AtomicFile::write(path, *png)) {
        qWarning().noquote() << "Failed to save image:" << error->description;
        return error->description;
    }
    return std::nullopt;
}

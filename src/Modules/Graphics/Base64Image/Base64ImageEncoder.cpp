#include "Modules/Graphics/Base64Image/Base64ImageEncoder.h"

#include "Extensions/Base64.h"
#include "Platform/ImageFiles.h"
#include "Platform/UserDefaults.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QPainter>
#include <QPointer>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <cmath>

const QString Base64ImageEncoder::defaultTemplate
    = QStringLiteral("background-image: url(data:image/png;base64,{base64});");

Base64ImageEncoder::Base64ImageEncoder(const QString &windowID, UserDefaults &defaults,
                                       Base64ImageEncoderHost *host, QObject *parent)
    : QObject(parent), m_defaults(defaults), m_host(host),
      m_templateKey(QStringLiteral("base64Image.") + windowID + QStringLiteral(".copyTemplate"))
{ }

QString Base64ImageEncoder::copyTemplate() const
{
    return m_defaults.string(m_templateKey).value_or(defaultTemplate);
}

void Base64ImageEncoder::setCopyTemplate(const QString &text)
{
    if (text == copyTemplate() && m_defaults.contains(m_templateKey))
        return;
    m_defaults.setString(m_templateKey, text);
    Q_EMIT copyTemplateChanged();
}

bool Base64ImageEncoder::loadImage(const QString &path)
{
    const QImage image = ImageFiles::read(path);
    if (image.isNull()) {
        qWarning().noquote() << "Failed to load image from:" << QUrl::fromLocalFile(path).toString();
        return false;
    }
    m_dimensions = ImageFiles::pointSize(image);
    const QFileInfo info(path);
    if (info.exists())
        m_fileSize = info.size();
    m_preview = createPreview(image, previewMaxSize, &m_previewSize);
    Q_EMIT changed();
    encodeImage(image);
    return true;
}

bool Base64ImageEncoder::handleDrop(const QList<QUrl> &urls)
{
    if (urls.isEmpty())
        return false;
    const QUrl first = urls.first();
    if (first.isLocalFile()) {
        QPointer<Base64ImageEncoder> self(this);
        const QString path = first.toLocalFile();
        QTimer::singleShot(0, this, [self, path] {
            if (self)
                self->loadImage(path);
        });
    }
    return true;
}

void Base64ImageEncoder::clear()
{
    m_preview = QImage();
    m_previewSize = {};
    m_output.clear();
    m_isEncoding = false;
    m_dimensions.reset();
    m_fileSize.reset();
    Q_EMIT changed();
}

QString Base64ImageEncoder::textFor(CopyFormat format) const
{
    switch (format) {
    case CopyFormat::base64:
        return m_output;
    case CopyFormat::dataURL:
        return QStringLiteral("data:image/png;base64,") + m_output;
    case CopyFormat::templateText:
        return QString(copyTemplate()).replace(QStringLiteral("{base64}"), m_output, Qt::CaseSensitive);
    }
    return {};
}

void Base64ImageEncoder::copyToClipboard(CopyFormat format)
{
    if (m_host)
        m_host->copyToClipboard(textFor(format));
}

QImage Base64ImageEncoder::createPreview(const QImage &image, double maxSize, QSizeF *size)
{
    const QSizeF points = ImageFiles::pointSize(image);
    if (points.width() <= maxSize && points.height() <= maxSize) {
        if (size)
            *size = points;
        return image;
    }
    const double scale = std::min(maxSize / points.height(), maxSize / points.width());
    const QSize target(std::max(1, int(std::lround(points.width() * scale))),
                       std::max(1, int(std::lround(points.height() * scale))));
    QImage preview(target, QImage::Format_ARGB32_Premultiplied);
    preview.fill(Qt::transparent);
    {
        QPainter painter(&preview);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(QRect(QPoint(0, 0), target), image);
    }
    if (size)
        *size = QSizeF(points.width() * scale, points.height() * scale);
    return preview;
}

std::optional<QString> Base64ImageEncoder::encode(const QImage &image)
{
    const std::optional<QByteArray> png = ImageFiles::pngData(image);
    if (!png)
        return std::nullopt;
    return Base64::encode(*png);
}

void Base64ImageEncoder::encodeImage(const QImage &image)
{
    const quint64 run = ++m_run;
    m_isEncoding = true;
    m_output.clear();
    Q_EMIT changed();
    QPointer<Base64ImageEncoder> self(this);
    QThreadPool::globalInstance()->start([self, run, image] {
        std::optional<QString> result = encode(image);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, run, result = std::move(result)] {
                // A newer load owns the busy state and the output.
                if (!self || self->m_run != run)
                    return;
                if (result)
                    self->m_output = *result;
                self->m_isEncoding = false;
                Q_EMIT self->changed();
            },
            Qt::QueuedConnection);
    });
}

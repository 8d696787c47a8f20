#include "Platform/ColorSampler.h"

#include <QApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QRandomGenerator>
#include <QScreen>
#include <QWidget>

namespace {

const QString kPortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kScreenshotInterface = QStringLiteral("org.freedesktop.portal.Screenshot");
const QString kRequestInterface = QStringLiteral("org.freedesktop.portal.Request");

// One frozen screen: shows its grab, draws a loupe at the pointer and reports a click's pixel.
class ScreenGrabOverlay final : public QWidget
{
public:
    ScreenGrabOverlay(QScreen *screen, std::function<void(std::optional<QColor>)> done)
        : QWidget(nullptr,
                  Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
                      | Qt::BypassWindowManagerHint),
          m_done(std::move(done))
    {
        setAttribute(Qt::WA_DeleteOnClose);
        setMouseTracking(true);
        setCursor(Qt::CrossCursor);
        m_image = screen->grabWindow(0).toImage();
        setGeometry(screen->geometry());
        m_scale = m_image.width() / std::max(1.0, static_cast<double>(screen->geometry().width()));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.drawImage(rect(), m_image);
        if (m_pointer.x() < 0)
            return;
        // The loupe: 11 x 11 pixels around the pointer, enlarged.
        const int cells = 11;
        const int cell = 10;
        const QPoint source = imagePoint(m_pointer);
        QRect loupe(m_pointer + QPoint(20, 20), QSize(cells * cell, cells * cell));
        if (loupe.right() > width())
            loupe.moveRight(m_pointer.x() - 20);
        if (loupe.bottom() > height())
            loupe.moveBottom(m_pointer.y() - 20);
        for (int y = 0; y < cells; ++y) {
            for (int x = 0; x < cells; ++x) {
                const QPoint at = source + QPoint(x - cells / 2, y - cells / 2);
                const QColor c = m_image.rect().contains(at) ? m_image.pixelColor(at) : Qt::black;
                p.fillRect(loupe.left() + x * cell, loupe.top() + y * cell, cell, cell, c);
            }
        }
        p.setPen(QPen(Qt::white, 2));
        p.drawRect(loupe);
        p.setPen(QPen(Qt::black, 1));
        p.drawRect(loupe.left() + (cells / 2) * cell, loupe.top() + (cells / 2) * cell, cell, cell);
    }

    void mouseMoveEvent(QMouseEvent *event) override
    {
        m_pointer = event->position().toPoint();
        update();
    }

    void mousePressEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton) {
            const QPoint at = imagePoint(event->position().toPoint());
            finish(m_image.rect().contains(at)
                       ? std::optional<QColor>(m_image.pixelColor(at).toRgb())
                       : std::nullopt);
        } else {
            finish(std::nullopt);
        }
    }

    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->key() == Qt::Key_Escape)
            finish(std::nullopt);
    }

private:
    [[nodiscard]] QPoint imagePoint(QPoint widgetPoint) const
    {
        return QPoint(static_cast<int>(widgetPoint.x() * m_scale),
                      static_cast<int>(widgetPoint.y() * m_scale));
    }

    void finish(std::optional<QColor> color)
    {
        if (m_done) {
            auto done = std::move(m_done);
            m_done = nullptr;
            done(color);
        }
    }

    QImage m_image;
    double m_scale = 1.0;
    QPoint m_pointer {-1, -1};
    std::function<void(std::optional<QColor>)> m_done;
};

} // namespace

ColorSampler::ColorSampler(Completion completion)
    : QObject(qApp), m_completion(std::move(completion))
{ }

void ColorSampler::show(Completion completion)
{
    auto *sampler = new ColorSampler(std::move(completion));
    sampler->pickWithPortal();
}

void ColorSampler::show(Method method, Completion completion)
{
    auto *sampler = new ColorSampler(std::move(completion));
    if (method == Method::Portal)
        sampler->pickWithPortal();
    else
        sampler->pickFromScreen();
}

void ColorSampler::pickWithPortal()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        pickFromScreen();
        return;
    }
    const QString token = QStringLiteral("brindlex%1").arg(QRandomGenerator::global()->generate());
    // The request's object path is known in advance; subscribing first means no answer is lost.
    QString sender = bus.baseService().mid(1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    m_requestPath = kPortalPath + QStringLiteral("/request/") + sender + QLatin1Char('/') + token;
    bus.connect(kPortalService, m_requestPath, kRequestInterface, QStringLiteral("Response"), this,
                SLOT(portalResponse(uint, QVariantMap)));

    QDBusMessage call = QDBusMessage::createMethodCall(
        kPortalService, kPortalPath, kScreenshotInterface, QStringLiteral("PickColor"));
    call << QString() << QVariantMap {{QStringLiteral("handle_token"), token}};
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 5000), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *w) {
        w->deleteLater();
        const QDBusPendingReply<QDBusObjectPath> reply = *w;
        if (reply.isError()) {
            // No portal, or one without a colour picker: sample the screen ourselves.
            QDBusConnection::sessionBus().disconnect(kPortalService, m_requestPath,
                                                     kRequestInterface, QStringLiteral("Response"),
                                                     this, SLOT(portalResponse(uint, QVariantMap)));
            pickFromScreen();
        }
    });
}

void ColorSampler::portalResponse(uint response, const QVariantMap &results)
{
    QDBusConnection::sessionBus().disconnect(kPortalService, m_requestPath, kRequestInterface,
                                             QStringLiteral("Response"), this,
                                             SLOT(portalResponse(uint, QVariantMap)));
    if (response == 1) { // cancelled by the user
        finish(std::nullopt);
        return;
    }
    if (response != 0) { // the portal could not pick: fall back
        pickFromScreen();
        return;
    }
    const QVariant value = results.value(QStringLiteral("color"));
    double r = -1, g = -1, b = -1;
    if (value.canConvert<QDBusArgument>()) {
        const QDBusArgument argument = value.value<QDBusArgument>();
        argument.beginStructure();
        argument >> r >> g >> b;
        argument.endStructure();
    }
    if (r < 0 || g < 0 || b < 0 || r > 1 || g > 1 || b > 1) {
        finish(std::nullopt);
        return;
    }
    finish(QColor::fromRgbF(static_cast<float>(r), static_cast<float>(g), static_cast<float>(b)));
}

void ColorSampler::pickFromScreen()
{
    const QList<QScreen *> screens = QGuiApplication::screens();
    if (screens.isEmpty()) {
        finish(std::nullopt);
        return;
    }
    auto overlays = std::make_shared<std::vector<QPointer<QWidget>>>();
    QPointer<ColorSampler> self(this);
    for (QScreen *screen : screens) {
        auto *overlay
            = new ScreenGrabOverlay(screen, [self, overlays](std::optional<QColor> color) {
                  for (const QPointer<QWidget> &o : *overlays) {
                      if (o)
                          o->close();
                  }
                  if (self)
                      self->finish(color);
              });
        overlays->push_back(overlay);
        overlay->show();
        overlay->activateWindow();
        overlay->grabKeyboard();
    }
}

void ColorSampler::finish(std::optional<QColor> color)
{
    if (m_finished)
        return;
    m_finished = true;
    if (m_completion)
        m_completion(color);
    deleteLater();
}

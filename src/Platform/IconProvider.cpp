#include "Platform/IconProvider.h"

#include <QFile>
#include <QIconEngine>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QSvgRenderer>
#include <QtDebug>

#include <algorithm>
#include <map>

namespace {

// Design name to lucide icon. The tool icons come first, in the order of the tool list, then
// the status-bar image, then the symbols views use.
const std::map<QString, IconProvider::Mapping> &mappings()
{
    static const std::map<QString, IconProvider::Mapping> table = [] {
        const std::pair<const char *, const char *> outlines[] = {
            // tools
            {"menu", "layout-dashboard"},
            {"unpacking", "package-open"},
            {"duplication", "arrow-left-right"},
            {"code-stats", "chart-column"},
            {"table", "table"},
            {"binary", "binary"},
            {"brackets", "braces"},
            {"binary-file", "file-digit"},
            {"jwt", "key-round"},
            {"timezone", "clock"},
            {"crontab", "calendar-clock"},
            {"url", "link"},
            {"generator", "wand-sparkles"},
            {"hasher", "hash"},
            {"password", "rectangle-ellipsis"},
            {"regex2", "regex"},
            {"html", "code-xml"},
            {"markdown", "heading"},
            {"compare", "git-compare"},
            {"textruler", "text-search"},
            {"indexnow", "send"},
            {"website-audit", "scan-search"},
            {"certificate", "shield-check"},
            {"dns", "server"},
            {"iplookup", "map-pin"},
            {"network-info", "network"},
            {"scanner", "radar"},
            {"speed", "gauge"},
            {"whois", "user-search"},
            {"http", "globe"},
            {"base64image", "image"},
            {"picker", "pipette"},
            {"palette", "palette"},
            {"ruler", "ruler"},
            {"vector", "pen-tool"},
            {"tailwind", "wind"},
            // the status-bar item
            {"menubar", "wrench"},
            // symbols
            {"eyedropper.halffull", "pipette"},
            {"eyedropper", "pipette"},
            {"ellipsis", "ellipsis"},
            {"icons8-plus", "plus"},
            {"icons8-import", "import"},
            {"star", "star"},
            {"magnifyingglass", "search"},
            {"gearshape", "settings"},
            {"sidebar.left", "panel-left"},
            {"doc", "file"},
            {"doc.text", "file-text"},
            {"folder", "folder"},
            {"xmark", "x"},
            {"checkmark", "check"},
            {"exclamationmark.triangle", "triangle-alert"},
            {"info.circle", "info"},
            {"arrow.clockwise", "rotate-cw"},
            {"plus", "plus"},
            {"minus", "minus"},
            {"trash", "trash-2"},
            // the speed test's tiles
            {"waveform.path.ecg", "activity"},
            {"arrow.down", "arrow-down"},
            {"arrow.up", "arrow-up"},
            {"square.and.arrow.up", "share"},
            {"doc.on.doc", "copy"},
            {"chevron.left", "chevron-left"},
            {"chevron.right", "chevron-right"},
            // Outlines: lucide's glyph inside would vanish in a filled shape.
            {"exclamationmark.triangle.fill", "triangle-alert"},
            {"checkmark.circle.fill", "circle-check"},
            // the shell: toolbar, sidebar footer, dashboard links, inspector buttons
            {"sidebar.leading", "panel-left"},
            {"star.slash", "star-off"},
            {"cpu", "cpu"},
            {"memorychip", "memory-stick"},
            {"list.bullet.clipboard", "clipboard-list"},
            {"bubble.left.and.bubble.right", "messages-square"},
            {"book", "book-open"},
            {"envelope", "mail"},
            {"icons8-help", "circle-help"},
            {"icons8-color-palette", "palette"},
            // the JSON editor: toolbar, outline, inspector and query tab
            {"curlybraces", "braces"},
            {"list.bullet", "list"},
            {"globe", "globe"},
            {"text.quote", "text-quote"},
            {"number", "hash"},
            {"checkmark.square", "square-check"},
            {"xmark.square", "square-x"},
            {"questionmark.square", "circle-help"},
            {"questionmark.circle", "circle-help"},
            {"chevron.down", "chevron-down"},
            {"chevron.up", "chevron-up"},
            {"text.alignleft", "align-left"},
            {"slider.horizontal.3", "sliders-horizontal"},
            {"play", "play"},
            {"stop", "square"},
            // the SVG editor: toolbar and Quick Actions
            {"square.and.arrow.down", "save"},
            {"1.magnifyingglass", "scan-search"},
            {"minus.magnifyingglass", "zoom-out"},
            {"plus.magnifyingglass", "zoom-in"},
            {"wand.and.stars", "wand-sparkles"},
            {"arrow.down.left.and.arrow.up.right", "shrink"},
            {"arrow.up.left.and.arrow.down.right", "expand"},
            {"paintpalette", "palette"},
            {"eraser", "eraser"},
            {"photo", "image"},
            // image assets
            {"icons8-file", "file-plus"},
            {"icons8-folder", "folder-open"},
            {"icons8-save", "save"},
            {"icons8-copy", "copy"},
            {"icons8-folder-left", "folder-input"},
            {"icons8-folder-right", "folder-output"},
            {"icons8-data-transfer", "arrow-left-right"},
            {"icons8-slider", "sliders-horizontal"},
            {"exclamationmark.arrow.circlepath", "refresh-ccw"},
            {"whale", "fish"},
            // the DNS propagation check: row states and the map pane
            {"xmark.circle.fill", "circle-x"},
            {"xmark.circle", "circle-x"},
            {"shippingbox", "package"},
            {"minus.circle", "circle-minus"},
            {"stop.circle.fill", "circle-stop"},
            {"play.circle.fill", "circle-play"},
            {"clock", "clock"},
            {"arrow.down.circle", "circle-arrow-down"},
            {"map", "map"},
            // the IP location and network information tools
            {"arrow.right.circle", "circle-arrow-right"},
            {"icons8-copy", "copy"},
            {"icons8-refresh", "refresh-cw"},
            // the IndexNow tool
            {"icons8-edit", "pencil"},
            {"icons8-delete", "trash-2"},
            {"icons8-send", "send"},
            {"icons8-stop", "square"},
            // the image tools
            {"photo.on.rectangle.angled", "images"},
            {"icons8-paste", "clipboard-paste"},
            {"icons8-trash", "trash-2"},
            {"angle", "drafting-compass"},
            {"1.magnifyingglass", "scan"},
            {"minus.magnifyingglass", "zoom-out"},
            {"plus.magnifyingglass", "zoom-in"},
            // the website audit: address cells, filter menus, empty tables
            {"icons8-open", "external-link"},
            {"icons8-copy-2", "copy"},
            {"line.3.horizontal.decrease", "list-filter"},
            {"link", "link"},
            {"doc.text.magnifyingglass", "file-search"},
        };
        std::map<QString, IconProvider::Mapping> result;
        for (const auto &[name, lucide] : outlines)
            result.emplace(QString::fromLatin1(name), IconProvider::Mapping{QString::fromLatin1(lucide), false});
        result.emplace(QStringLiteral("star.fill"), IconProvider::Mapping{QStringLiteral("star"), true});
        result.emplace(QStringLiteral("doc.fill"), IconProvider::Mapping{QStringLiteral("file"), true});
        return result;
    }();
    return table;
}

constexpr auto FallbackIcon = "square-dashed";

QByteArray tint(QByteArray svg, const QColor &color, bool filled)
{
    if (filled) {
        // Lucide's root element says fill="none"; the filled variant paints it.
        const qsizetype root = svg.indexOf("<svg");
        const qsizetype fill = svg.indexOf("fill=\"none\"", root);
        if (root >= 0 && fill > root)
            svg.replace(fill, 11, "fill=\"currentColor\"");
    }
    // Opacity is applied when painting, so the SVG gets the opaque colour.
    svg.replace("currentColor", color.name(QColor::HexRgb).toLatin1());
    return svg;
}

QByteArray readResource(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// Draws one tinted SVG at whatever size is asked for; keeps what it rendered.
class TintedSvgIconEngine final : public QIconEngine
{
public:
    TintedSvgIconEngine(QByteArray svg, qreal opacity)
        : m_svg(std::move(svg))
        , m_opacity(opacity)
    {}

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State) override
    {
        QSvgRenderer renderer(m_svg);
        painter->save();
        painter->setOpacity(painter->opacity() * opacityFor(mode));
        renderer.render(painter, QRectF(rect));
        painter->restore();
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        if (size.isEmpty())
            return {};
        const QString key = QStringLiteral("%1x%2/%3").arg(size.width()).arg(size.height()).arg(int(mode));
        if (auto it = m_pixmaps.constFind(key); it != m_pixmaps.constEnd())
            return *it;
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            paint(&painter, QRect(QPoint(0, 0), size), mode, state);
        }
        const QPixmap pixmap = QPixmap::fromImage(std::move(image));
        m_pixmaps.insert(key, pixmap);
        return pixmap;
    }

    QSize actualSize(const QSize &size, QIcon::Mode, QIcon::State) override { return size; }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override
    {
        return {QSize(16, 16), QSize(24, 24), QSize(32, 32), QSize(48, 48)};
    }

    QString key() const override { return QStringLiteral("brindlex-tinted-svg"); }
    QIconEngine *clone() const override { return new TintedSvgIconEngine(m_svg, m_opacity); }
    bool isNull() override { return m_svg.isEmpty(); }

private:
    qreal opacityFor(QIcon::Mode mode) const
    {
        return mode == QIcon::Disabled ? m_opacity * 0.35 : m_opacity;
    }

    QByteArray m_svg;
    qreal m_opacity;
    QHash<QString, QPixmap> m_pixmaps;
};

} // namespace

IconProvider &IconProvider::shared()
{
    static IconProvider provider;
    return provider;
}

std::optional<IconProvider::Mapping> IconProvider::mapping(const QString &name)
{
    const auto &table = mappings();
    const auto it = table.find(name);
    if (it == table.end())
        return std::nullopt;
    return it->second;
}

QStringList IconProvider::mappedNames()
{
    QStringList names;
    for (const auto &entry : mappings())
        names.append(entry.first);
    return names; // the map keeps them sorted
}

QString IconProvider::resourcePath(const QString &lucideName)
{
    return QStringLiteral(":/icons/lucide/") + lucideName + QStringLiteral(".svg");
}

QByteArray IconProvider::tintedSvg(const QString &name, const QColor &color)
{
    const std::optional<Mapping> found = mapping(name);
    if (!found)
        return {};
    const QByteArray svg = readResource(resourcePath(found->lucideName));
    if (svg.isEmpty())
        return {};
    return tint(svg, color, found->filled);
}

QColor IconProvider::glyphColor(Appearance appearance)
{
    // Near-black and near-white at the strength of secondary text, like template images.
    return appearance == Appearance::Dark ? QColor(0xe8, 0xe8, 0xed) : QColor(0x2c, 0x2c, 0x30);
}

IconProvider::Appearance IconProvider::appearanceOf(const QPalette &palette)
{
    return palette.color(QPalette::Window).lightness() < 128 ? Appearance::Dark : Appearance::Light;
}

QString IconProvider::licenseResourcePath()
{
    return QStringLiteral(":/icons/lucide/LICENSE");
}

QString IconProvider::licenseText()
{
    return QString::fromUtf8(readResource(licenseResourcePath()));
}

QIcon IconProvider::icon(const QString &name, Appearance appearance)
{
    return icon(name, glyphColor(appearance));
}

QIcon IconProvider::icon(const QString &name, const QColor &color)
{
    const QString key = name + u'/' + color.name(QColor::HexArgb);
    if (auto it = m_icons.constFind(key); it != m_icons.constEnd())
        return *it;

    QByteArray svg = tintedSvg(name, color);
    if (svg.isEmpty()) {
        if (!m_reportedNames.contains(name)) {
            m_reportedNames.insert(name);
            qWarning().noquote() << QStringLiteral("IconProvider: no icon named \"%1\"; showing a placeholder").arg(name);
        }
        return fallbackIcon(color);
    }
    QIcon result(new TintedSvgIconEngine(std::move(svg), color.alphaF()));
    m_icons.insert(key, result);
    return result;
}

QIcon IconProvider::fallbackIcon(const QColor &color)
{
    const QString key = QStringLiteral("\x01fallback/") + color.name(QColor::HexArgb);
    if (auto it = m_icons.constFind(key); it != m_icons.constEnd())
        return *it;
    QByteArray svg = readResource(resourcePath(QString::fromLatin1(FallbackIcon)));
    if (svg.isEmpty()) {
        // The resources themselves are missing: a plain outlined square still shows something.
        svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 24 24\" fill=\"none\" "
              "stroke=\"currentColor\" stroke-width=\"2\"><rect x=\"3\" y=\"3\" width=\"18\" "
              "height=\"18\" rx=\"2\"/></svg>";
    }
    QIcon result(new TintedSvgIconEngine(tint(std::move(svg), color, false), color.alphaF()));
    m_icons.insert(key, result);
    return result;
}

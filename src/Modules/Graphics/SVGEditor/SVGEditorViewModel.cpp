#include "Modules/Graphics/SVGEditor/SVGEditorViewModel.h"

#include "Modules/Graphics/SVGEditor/SVGOperations.h"
#include "Modules/Graphics/SVGEditor/SVGRenderer.h"
#include "Platform/AtomicFile.h"
#include "Platform/UserDefaults.h"

#include <QDebug>
#include <QFile>

#include <algorithm>

namespace {

const QString kDidLoadDemo = QStringLiteral("svg.didLoadDemo");

} // namespace

void SVGPreviewZoom::zoomToActualSize()
{
    scale = 1.0;
    lastScale = scale;
}

void SVGPreviewZoom::zoomIn()
{
    scale = std::min(scale * 1.25, 10.0);
    lastScale = scale;
}

void SVGPreviewZoom::zoomOut()
{
    scale = std::max(scale * 0.8, 0.1);
    lastScale = scale;
}

void SVGPreviewZoom::magnify(double factor)
{
    const double next = lastScale * factor;
    if (!(next > 0) || !std::isfinite(next) || !(scale > 0))
        return;
    const double ratio = next / scale;
    offset = QSizeF(mouseLocation.x() - ratio * (mouseLocation.x() - offset.width()),
                    mouseLocation.y() - ratio * (mouseLocation.y() - offset.height()));
    scale = next;
}

void SVGPreviewZoom::endMagnify()
{
    lastScale = scale;
    lastOffset = offset;
}

void SVGPreviewZoom::doubleClick()
{
    const double next = std::min(scale + 1.0, 10.0);
    const double ratio = next / scale;
    offset = QSizeF(mouseLocation.x() - ratio * (mouseLocation.x() - offset.width()),
                    mouseLocation.y() - ratio * (mouseLocation.y() - offset.height()));
    scale = next;
    lastScale = scale;
    lastOffset = offset;
}

void SVGPreviewZoom::drag(QSizeF translation)
{
    offset = lastOffset + translation;
}

void SVGPreviewZoom::endDrag()
{
    lastOffset = offset;
}

const DocumentDescription &SVGEditorViewModel::description()
{
    static const DocumentDescription described = [] {
        DocumentDescription d = DocumentDescription::forTool(Module::svgEditor, QStringLiteral("svg"),
                                                             QStringLiteral("SVG"), QStringLiteral("svg"),
                                                             RecentList::SVGEditor);
        d.openFilters = {QStringLiteral("SVG files (*.svg)")};
        d.defaultSuffix = QStringLiteral("svg");
        // An untitled draft is never marked modified.
        d.untitledTitleShowsEdits = false;
        return d;
    }();
    return described;
}

const char *SVGEditorViewModel::demoResource()
{
    return ":/SVG/demo-svg.svg";
}

SVGEditorViewModel::SVGEditorViewModel(QString windowID, DocumentHost *host, QObject *parent)
    : SVGEditorViewModel(std::move(windowID), host, UserDefaults::standard(), parent)
{
}

SVGEditorViewModel::SVGEditorViewModel(QString windowID, DocumentHost *host, UserDefaults &defaults,
                                       QObject *parent)
    : QObject(parent), m_defaults(defaults)
{
    DocumentHooks hooks;
    // Only a bound file's edits are unsaved work; a draft's text is replaced without a question.
    hooks.holdsNothingToLose = [this] { return !(m_session->currentFilePath() && m_session->isDirty()); };
    hooks.findJump = [this](const TextRange &match) {
        const auto [line, column] = offsetToLineColumn(m_session->storedText(), match.location);
        TextJumpRequest request;
        request.line = line;
        request.column = column;
        return request;
    };
    m_session = new DocumentSession(description(), std::move(windowID), host, defaults, std::move(hooks), this);
    connect(m_session, &DocumentSession::changed, this, &SVGEditorViewModel::changed);
    connect(m_session, &DocumentSession::editorTextReplaced, this, &SVGEditorViewModel::editorTextReplaced);
    connect(m_session, &DocumentSession::inputRevisionChanged, this, &SVGEditorViewModel::inputRevisionChanged);
    connect(m_session, &DocumentSession::findCommandIssued, this, &SVGEditorViewModel::findCommandIssued);
}

void SVGEditorViewModel::appear()
{
    m_session->appear();
    if (!m_defaults.boolValue(kDidLoadDemo, false) && input().isEmpty()) {
        QFile demo(QString::fromLatin1(demoResource()));
        if (demo.open(QIODevice::ReadOnly)) {
            m_session->replaceText(QString::fromUtf8(demo.readAll()), false);
            m_defaults.setBool(kDidLoadDemo, true);
        }
    }
    Q_EMIT changed();
}

void SVGEditorViewModel::editorTextChanged(const QString &text)
{
    if (m_session->storeText(text) && m_session->currentFilePath())
        m_session->setDirty(true);
}

void SVGEditorViewModel::apply(QString (*operation)(const QString &))
{
    const QString source = input();
    const QString result = operation(source);
    if (result != source)
        m_session->replaceText(result, m_session->currentFilePath().has_value() || m_session->isDirty(), true);
}

void SVGEditorViewModel::formatSVG()
{
    apply([](const QString &text) {
        QString error;
        const std::optional<QString> formatted = SVGOperations::format(text, &error);
        if (!formatted && !text.isEmpty())
            qWarning().noquote() << QStringLiteral("SVG formatting error: ") + error;
        return formatted.value_or(text);
    });
}

void SVGEditorViewModel::minifySVG()
{
    apply(&SVGOperations::minify);
}

void SVGEditorViewModel::makeResponsive()
{
    apply(&SVGOperations::makeResponsive);
}

void SVGEditorViewModel::setToCurrentColor()
{
    apply(&SVGOperations::setToCurrentColor);
}

void SVGEditorViewModel::cleanMetadata()
{
    apply(&SVGOperations::cleanMetadata);
}

QString SVGEditorViewModel::dataURI() const
{
    return QStringLiteral("data:image/svg+xml;base64,") + QString::fromLatin1(input().trimmed().toUtf8().toBase64());
}

void SVGEditorViewModel::copyDataURI()
{
    if (DocumentHost *host = m_session->host())
        host->copyToClipboard(dataURI());
}

bool SVGEditorViewModel::canExportPNG() const
{
    return SVGRenderer::pngData(input()).has_value();
}

bool SVGEditorViewModel::exportPNG(const QString &path)
{
    const std::optional<QByteArray> png = SVGRenderer::pngData(input());
    if (!png) {
        qWarning().noquote() << QStringLiteral("Error: Could not create NSImage from SVG data");
        return false;
    }
    // Written whole or not at all: a failed write keeps the old file.
    if (const auto failed = AtomicFile::write(path, *png)) {
        qWarning().noquote() << QStringLiteral("Error saving file: ") + failed->reason;
        return false;
    }
    return true;
}

std::pair<int, int> SVGEditorViewModel::offsetToLineColumn(QStringView text, qsizetype offset)
{
    offset = std::clamp<qsizetype>(offset, 0, text.size());
    int line = 1;
    qsizetype lineStart = 0;
    for (qsizetype i = 0; i < offset; ++i) {
        const char16_t c = text.at(i).unicode();
        qsizetype end = -1;
        if (c == u'\r')
            end = (i + 1 < text.size() && text.at(i + 1) == u'\n') ? i + 2 : i + 1;
        else if (c == u'\n' || c == 0x85 || c == 0x2028 || c == 0x2029)
            end = i + 1;
        if (end < 0)
            continue;
        if (end > offset)
            break;
        ++line;
        lineStart = end;
        i = end - 1;
    }
    return {line, int(offset - lineStart + 1)};
}

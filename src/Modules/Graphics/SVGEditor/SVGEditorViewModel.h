#pragma once

#include "Components/Document/DocumentSession.h"

#include <QObject>
#include <QPointF>
#include <QSizeF>
#include <QString>

#include <functional>
#include <optional>

class UserDefaults;

// The preview's zoom and pan: the drawing, centred in its pane, is scaled by `scale` about the
// centre and moved by `offset` (points of the pane). Gestures start from the last* values.
struct SVGPreviewZoom
{
    double scale = 1.0;
    QSizeF offset {0, 0};
    double lastScale = 1.0;
    QSizeF lastOffset {0, 0};
    // The pointer, relative to the pane's centre.
    QPointF mouseLocation;

    void zoomToActualSize();
    void zoomIn();
    void zoomOut();
    // A pinch's change by FACTOR since it began, keeping the point under the pointer in place.
    void magnify(double factor);
    void endMagnify();
    void doubleClick();
    void drag(QSizeF translation);
    void endDrag();
};

// Everything of the SVG editor's root view that is not a widget: the window's document on the
// shared document road ("svg.<windowID>." in the user defaults, "svgRecentFiles.json"), the
// demonstration document, the clean-ups, the preview's zoom, the data URI and the PNG export.
// One per view; main thread.
class SVGEditorViewModel final : public QObject
{
    Q_OBJECT

public:
    [[nodiscard]] static const DocumentDescription &description();

    SVGEditorViewModel(QString windowID, DocumentHost *host, QObject *parent = nullptr);
    SVGEditorViewModel(QString windowID, DocumentHost *host, UserDefaults &defaults, QObject *parent = nullptr);

    [[nodiscard]] DocumentSession *session() const { return m_session; }
    [[nodiscard]] QString input() const { return m_session->storedText(); }
    [[nodiscard]] QString viewTitle() const { return m_session->title(); }

    // The view came on screen: the session's steps, then the demonstration document once.
    void appear();
    // The editor reports each edit with its whole text.
    void editorTextChanged(const QString &text);

    void formatSVG();
    void minifySVG();
    void makeResponsive();
    void setToCurrentColor();
    void cleanMetadata();

    [[nodiscard]] SVGPreviewZoom &zoom() { return m_zoom; }

    // "data:image/svg+xml;base64,…" of the trimmed text.
    [[nodiscard]] QString dataURI() const;
    void copyDataURI();
    // The PNG of the text, written atomically to PATH; false (and the old file kept) when the
    // text cannot be drawn or the file cannot be written.
    bool exportPNG(const QString &path);
    // Whether the text can be exported at all (before a panel is shown).
    [[nodiscard]] bool canExportPNG() const;

    // 1-based line and column (UTF-16 units) of OFFSET in TEXT.
    [[nodiscard]] static std::pair<int, int> offsetToLineColumn(QStringView text, qsizetype offset);

    [[nodiscard]] static const char *demoResource();

Q_SIGNALS:
    void changed();
    void editorTextReplaced();
    void inputRevisionChanged();
    void findCommandIssued();

private:
    void apply(QString (*operation)(const QString &));

    UserDefaults &m_defaults;
    DocumentSession *m_session = nullptr;
    SVGPreviewZoom m_zoom;
};

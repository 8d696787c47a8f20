#include "Components/FileState/FileDropAreaView.h"

#include "Components/FileState/DropAreaView.h"
#include "Extensions/ViewExtensions.h"
#include "Platform/IconProvider.h"

#include <QDragEnterEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStackedLayout>
#include <QTextLayout>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace {

QLabel *secondaryLabel(QFont::Weight weight, qreal scale, QWidget *parent)
{
    auto *label = new QLabel(parent);
    QFont font = label->font();
    font.setWeight(weight);
    font.setPointSizeF(font.pointSizeF() * scale);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    ViewExtensions::setTextColor(label, &drop_area::secondaryColor);
    return label;
}

int lineCount(const QString &text, const QFont &font, int width)
{
    QTextLayout layout(text, font);
    QTextOption option(Qt::AlignCenter);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    int lines = 0;
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        ++lines;
    }
    layout.endLayout();
    return lines;
}

// TEXT broken into the lines it takes at WIDTH, joined with newlines.
QString brokenIntoLines(const QString &text, const QFont &font, int width)
{
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QStringList lines;
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        lines.append(text.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return lines.join(QLatin1Char('\n'));
}

} // namespace

FileDropAreaView::FileDropAreaView(QWidget *parent) : QWidget(parent)
{
    setAcceptDrops(true);
    m_chooser = [](QWidget *dialogParent) -> std::optional<QString> {
        const QString path = QFileDialog::getOpenFileName(dialogParent);
        if (path.isEmpty())
            return std::nullopt;
        return path;
    };

    m_stack = new QStackedLayout(this);
    m_stack->setContentsMargins(0, 0, 0, 0);

    m_dropArea = new DropAreaView(QStringLiteral("doc.on.doc"), QStringLiteral("Drop a file here"),
                                  std::nullopt, QStringLiteral("Browse File"), this);
    connect(m_dropArea, &DropAreaView::actionTriggered, this, &FileDropAreaView::chooseFile);
    m_stack->addWidget(m_dropArea);

    m_selectedPage = new QWidget(this);
    auto *column = new QVBoxLayout(m_selectedPage);
    column->setSpacing(12);
    column->setAlignment(Qt::AlignCenter);
    column->setContentsMargins(DropAreaView::outerInset, DropAreaView::outerInset,
                               DropAreaView::outerInset, DropAreaView::outerInset);
    auto *icon = new QLabel(m_selectedPage);
    icon->setAlignment(Qt::AlignCenter);
    icon->setPixmap(IconProvider::shared()
                        .icon(QStringLiteral("doc.fill"), drop_area::secondaryColor(palette()))
                        .pixmap(QSize(48, 48), devicePixelRatioF()));
    column->addWidget(icon, 0, Qt::AlignHCenter);
    auto *heading = secondaryLabel(QFont::DemiBold, 1.0, m_selectedPage);
    heading->setObjectName(QStringLiteral("selectedHeading"));
    heading->setText(tr("Selected:"));
    column->addWidget(heading);
    m_fileName = secondaryLabel(QFont::Normal, 0.9, m_selectedPage);
    m_fileName->setObjectName(QStringLiteral("selectedFileName"));
    m_fileName->setTextFormat(Qt::PlainText);
    column->addWidget(m_fileName);
    m_changeButton = new QPushButton(tr("Change File"), m_selectedPage);
    connect(m_changeButton, &QPushButton::clicked, this, &FileDropAreaView::chooseFile);
    column->addWidget(m_changeButton, 0, Qt::AlignHCenter);
    m_stack->addWidget(m_selectedPage);

    refresh();
}

void FileDropAreaView::setSelectedFileName(const std::optional<QString> &path)
{
    m_selectedFileName = path;
    refresh();
}

void FileDropAreaView::setActionDisabled(bool disabled)
{
    m_isDisabled = disabled;
    m_dropArea->setActionDisabled(disabled);
    m_changeButton->setDisabled(disabled);
}

void FileDropAreaView::chooseFile()
{
    if (!m_chooser)
        return;
    if (const auto path = m_chooser(window()))
        select(*path);
}

std::optional<QString> FileDropAreaView::firstFilePath(const QMimeData *mime)
{
    if (!mime || !mime->hasUrls())
        return std::nullopt;
    // Read the list by its own rules: lines starting with "#" are comments, which urls() would
    // take for addresses.
    QUrl first;
    for (const QByteArray &line : mime->data(QStringLiteral("text/uri-list")).split('\n')) {
        const QByteArray entry = line.trimmed();
        if (!entry.isEmpty() && !entry.startsWith('#')) {
            first = QUrl::fromEncoded(entry);
            break;
        }
    }
    if (first.isEmpty()) {
        const QList<QUrl> urls = mime->urls();
        if (!urls.isEmpty())
            first = urls.first();
    }
    if (!first.isLocalFile())
        return std::nullopt;
    const QString path = first.toLocalFile();
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

QString FileDropAreaView::elidedToTwoLines(const QString &text, const QFont &font, int width)
{
    width = std::max(width, 1);
    if (lineCount(text, font, width) <= 2)
        return brokenIntoLines(text, font, width);
    // The longest middle-shortened form that still fits two lines.
    const QChar ellipsis(0x2026);
    qsizetype low = 0;
    qsizetype high = text.size();
    QString best = QString(ellipsis);
    while (low <= high) {
        const qsizetype kept = (low + high) / 2;
        const QString candidate = text.left(kept - kept / 2) + ellipsis + text.right(kept / 2);
        if (lineCount(candidate, font, width) <= 2) {
            best = candidate;
            low = kept + 1;
        } else {
            high = kept - 1;
        }
    }
    return brokenIntoLines(best, font, width);
}

void FileDropAreaView::dragEnterEvent(QDragEnterEvent *event)
{
    if (!firstFilePath(event->mimeData())) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    setDragging(true);
}

void FileDropAreaView::dragMoveEvent(QDragMoveEvent *event)
{
    if (firstFilePath(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void FileDropAreaView::dragLeaveEvent(QDragLeaveEvent *event)
{
    setDragging(false);
    QWidget::dragLeaveEvent(event);
}

void FileDropAreaView::dropEvent(QDropEvent *event)
{
    setDragging(false);
    const auto path = firstFilePath(event->mimeData());
    if (!path) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    // Taken on a later turn, so the drag source is released before the tool starts loading.
    QTimer::singleShot(0, this, [this, chosen = *path] { select(chosen); });
}

void FileDropAreaView::paintEvent(QPaintEvent *)
{
    if (!m_selectedFileName)
        return;
    QPainter painter(this);
    QColor border = drop_area::secondaryColor(palette());
    border.setAlphaF(border.alphaF() * 0.5f);
    drop_area::paintFrame(painter, rect(), Qt::transparent, border);
}

void FileDropAreaView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    updateFileNameText();
}

void FileDropAreaView::select(const QString &path)
{
    // The path is kept before the callback runs, so the tool already sees it.
    setSelectedFileName(path);
    Q_EMIT fileSelected(path);
}

void FileDropAreaView::setDragging(bool dragging)
{
    m_isDragging = dragging;
    m_dropArea->setTargeted(dragging);
}

void FileDropAreaView::refresh()
{
    m_stack->setCurrentWidget(m_selectedFileName ? m_selectedPage
                                                 : static_cast<QWidget *>(m_dropArea));
    updateFileNameText();
    update();
}

void FileDropAreaView::updateFileNameText()
{
    if (!m_selectedFileName) {
        m_fileName->clear();
        return;
    }
    const QString name = QFileInfo(*m_selectedFileName).fileName();
    m_fileName->setToolTip(name);
    const int width = std::max(40, this->width() - 4 * DropAreaView::outerInset);
    m_fileName->setText(elidedToTwoLines(name, m_fileName->font(), width));
}

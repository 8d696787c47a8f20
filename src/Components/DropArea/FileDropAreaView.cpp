#include "Components/DropArea/FileDropAreaView.h"

#include "Components/DropArea/DropAreaView.h"

#include <QDragEnterEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The first local file a drag carries, if it carries any.
std::optional<QString> firstFile(const QMimeData *mime)
{
    if (!mime || !mime->hasUrls())
        return std::nullopt;
    const QList<QUrl> urls = mime->urls();
    if (urls.isEmpty() || !urls.first().isLocalFile())
        return std::nullopt;
    return urls.first().toLocalFile();
}

} // namespace

std::function<std::optional<QString>(QWidget *)> FileDropAreaView::chooseFile = [](QWidget *parent) {
    // Any file may be chosen; one at a time, no folders.
    const QString path = QFileDialog::getOpenFileName(parent);
    return path.isEmpty() ? std::nullopt : std::optional<QString>(path);
};

FileDropAreaView::FileDropAreaView(QWidget *parent) : QWidget(parent)
{
    setAcceptDrops(true);
    m_stack = new QStackedLayout(this);
    m_dropArea = new DropAreaView(QStringLiteral("doc.on.doc"), QStringLiteral("Drop a file here"), std::nullopt,
                                  QStringLiteral("Browse File"), [this] { browse(); }, this);
    m_stack->addWidget(m_dropArea);

    m_chosen = new QWidget(this);
    auto *layout = new QVBoxLayout(m_chosen);
    layout->setSpacing(12);
    layout->addStretch(1);
    const QColor secondary = palette().color(QPalette::PlaceholderText);
    auto *icon = new QLabel(m_chosen);
    icon->setPixmap(DropAreaView::symbol(QStringLiteral("doc.fill"), 48, secondary));
    icon->setAlignment(Qt::AlignCenter);
    layout->addWidget(icon, 0, Qt::AlignHCenter);
    auto *selected = new QLabel(tr("Selected:"), m_chosen);
    QFont headline = selected->font();
    headline.setBold(true);
    selected->setFont(headline);
    selected->setAlignment(Qt::AlignCenter);
    layout->addWidget(selected, 0, Qt::AlignHCenter);
    m_fileName = new QLabel(m_chosen);
    m_fileName->setAlignment(Qt::AlignCenter);
    m_fileName->setWordWrap(true);
    layout->addWidget(m_fileName, 0, Qt::AlignHCenter);
    m_changeButton = new QPushButton(tr("Change File"), m_chosen);
    connect(m_changeButton, &QPushButton::clicked, this, &FileDropAreaView::browse);
    layout->addWidget(m_changeButton, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    for (QLabel *label : {icon, selected, m_fileName}) {
        QPalette labelPalette = label->palette();
        labelPalette.setColor(QPalette::WindowText, secondary);
        label->setPalette(labelPalette);
    }
    m_stack->addWidget(m_chosen);
    m_stack->setCurrentWidget(m_dropArea);
}

void FileDropAreaView::setSelectedFile(const std::optional<QString> &path)
{
    if (path == m_selectedFile)
        return;
    m_selectedFile = path;
    m_stack->setCurrentWidget(path ? m_chosen : static_cast<QWidget *>(m_dropArea));
    updateFileName();
    Q_EMIT selectedFileChanged();
}

void FileDropAreaView::setDisabled(bool disabled)
{
    m_dropArea->setDisabled(disabled);
    m_changeButton->setDisabled(disabled);
}

void FileDropAreaView::updateFileName()
{
    if (!m_selectedFile) {
        m_fileName->clear();
        return;
    }
    // At most two lines, the middle of a long name given up first.
    const QString name = QFileInfo(*m_selectedFile).fileName();
    const int width = std::max(80, this->width() - 64);
    m_fileName->setText(m_fileName->fontMetrics().elidedText(name, Qt::ElideMiddle, 2 * width - 16));
    m_fileName->setToolTip(name);
}

void FileDropAreaView::browse()
{
    if (!chooseFile)
        return;
    if (const std::optional<QString> path = chooseFile(this))
        choose(*path);
}

void FileDropAreaView::choose(const QString &path)
{
    setSelectedFile(path);
    if (m_onFileSelected)
        m_onFileSelected(path);
}

void FileDropAreaView::setDragging(bool dragging)
{
    m_isDragging = dragging;
    m_dropArea->setTargeted(dragging);
}

void FileDropAreaView::dragEnterEvent(QDragEnterEvent *event)
{
    if (!firstFile(event->mimeData())) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    setDragging(true);
}

void FileDropAreaView::dragMoveEvent(QDragMoveEvent *event)
{
    if (firstFile(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void FileDropAreaView::dragLeaveEvent(QDragLeaveEvent *)
{
    setDragging(false);
}

void FileDropAreaView::dropEvent(QDropEvent *event)
{
    setDragging(false);
    const std::optional<QString> path = firstFile(event->mimeData());
    if (!path) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    // Taken on a later turn, after the drag has finished with this view.
    QPointer<FileDropAreaView> self(this);
    QTimer::singleShot(0, this, [self, file = *path] {
        if (self)
            self->choose(file);
    });
}

void FileDropAreaView::paintEvent(QPaintEvent *)
{
    if (!m_selectedFile)
        return;
    QColor secondary = palette().color(QPalette::PlaceholderText);
    secondary.setAlphaF(0.5f);
    paintDropAreaOutline(this, Qt::transparent, secondary);
}

void FileDropAreaView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    updateFileName();
}

#include "Modules/Graphics/Base64Image/Base64ImageEncodeView.h"

#include "Components/FileState/DropAreaView.h"
#include "Components/PaletteIcons.h"
#include "Components/ViewKit/CenteredMessageView.h"
#include "Modules/Graphics/Base64Image/Base64ImageMode.h"
#include "Modules/Graphics/Base64Image/Base64ImagePanes.h"
#include "Platform/UserDefaults.h"

#include <QApplication>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QPushButton *wideButton(const QString &title, QWidget *parent)
{
    auto *button = new QPushButton(title, parent);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return button;
}

} // namespace

Base64ImageEncodeView::Base64ImageEncodeView(const QString &windowID, QWidget *parent)
    : QWidget(parent), m_model(new Base64ImageEncoder(windowID, UserDefaults::standard(), this, this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *splitter = new QSplitter(Qt::Horizontal, this);
    layout->addWidget(splitter);

    m_well = new QStackedWidget(splitter);
    m_drop = new DropAreaView(QStringLiteral("photo.on.rectangle.angled"), QStringLiteral("Drop an image here"),
                              std::nullopt, QStringLiteral("Browse Image"), m_well);
    connect(m_drop, &DropAreaView::actionTriggered, this, &Base64ImageEncodeView::browseImage);
    m_preview = new Base64ImageFitView(m_well);
    m_well->addWidget(m_drop);
    m_well->addWidget(m_preview);
    splitter->addWidget(m_well);

    m_results = new QStackedWidget(splitter);
    m_busy = makeBase64ImageBusyPane(QStringLiteral("Encoding image..."), m_results);
    m_empty = new CenteredMessageView(QStringLiteral("No Result"), std::nullopt, std::nullopt, std::nullopt,
                                      nullptr, m_results);
    auto *holder = new QWidget(m_results);
    auto *holderLayout = new QHBoxLayout(holder);
    m_column = new QWidget(holder);
    m_column->setMaximumWidth(400);
    holderLayout->addStretch(1);
    holderLayout->addWidget(m_column, 4);
    holderLayout->addStretch(1);
    auto *column = new QVBoxLayout(m_column);
    column->setSpacing(16);
    column->addStretch(1);
    m_info = new Base64ImageInfoForm(m_column);
    column->addWidget(m_info);
    auto *actions = new QVBoxLayout;
    actions->setSpacing(12);
    actions->setContentsMargins(20, 0, 20, 0);
    auto *copyRow = new QHBoxLayout;
    auto *copyBase64 = wideButton(QStringLiteral("Copy Base64"), m_column);
    copyBase64->setDefault(true);
    auto *copyURL = wideButton(QStringLiteral("Copy Data URL"), m_column);
    copyRow->addWidget(copyBase64, 1);
    copyRow->addWidget(copyURL, 1);
    actions->addLayout(copyRow);
    auto *caption = new QHBoxLayout;
    caption->setSpacing(4);
    auto *templateLabel = new QLabel(QStringLiteral("Template"), m_column);
    templateLabel->setForegroundRole(QPalette::PlaceholderText);
    QFont small = templateLabel->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    templateLabel->setFont(small);
    auto *help = new QToolButton(m_column);
    help->setAutoRaise(true);
    help->setIconSize(QSize(12, 12));
    help->setFocusPolicy(Qt::NoFocus);
    PaletteIcons::follow(help, QStringLiteral("questionmark.circle"), QPalette::PlaceholderText);
    help->setToolTip(QStringLiteral(
        "Define a custom template for copying. Use {base64} as a placeholder for the encoded image data"));
    caption->addWidget(templateLabel);
    caption->addWidget(help);
    caption->addStretch(1);
    actions->addLayout(caption);
    m_template = new QPlainTextEdit(m_model->copyTemplate(), m_column);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPixelSize(11);
    m_template->setFont(mono);
    m_template->setFixedHeight(60);
    actions->addWidget(m_template);
    auto *copyTemplate = wideButton(QStringLiteral("Copy Template"), m_column);
    actions->addWidget(copyTemplate);
    auto *divider = new QFrame(m_column);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);
    actions->addSpacing(4);
    actions->addWidget(divider);
    actions->addSpacing(4);
    auto *clear = wideButton(QStringLiteral("Clear"), m_column);
    actions->addWidget(clear);
    column->addLayout(actions);
    column->addStretch(1);
    m_results->addWidget(m_busy);
    m_results->addWidget(m_empty);
    m_results->addWidget(holder);
    splitter->addWidget(m_results);
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({500, 500});

    using F = Base64ImageEncoder::CopyFormat;
    connect(copyBase64, &QPushButton::clicked, this, [this] { m_model->copyToClipboard(F::base64); });
    connect(copyURL, &QPushButton::clicked, this, [this] { m_model->copyToClipboard(F::dataURL); });
    connect(copyTemplate, &QPushButton::clicked, this, [this] { m_model->copyToClipboard(F::templateText); });
    connect(clear, &QPushButton::clicked, m_model, &Base64ImageEncoder::clear);
    connect(m_template, &QPlainTextEdit::textChanged, this,
            [this] { m_model->setCopyTemplate(m_template->toPlainText()); });
    connect(m_model, &Base64ImageEncoder::changed, this, &Base64ImageEncodeView::refresh);
    setAcceptDrops(true);
    refresh();
}

QString Base64ImageEncodeView::resultState() const
{
    if (m_results->currentWidget() == m_busy)
        return QStringLiteral("busy");
    return m_results->currentWidget() == m_empty ? QStringLiteral("empty") : QStringLiteral("result");
}

QPushButton *Base64ImageEncodeView::button(const QString &title) const
{
    for (QPushButton *candidate : findChildren<QPushButton *>())
        if (candidate->text() == title)
            return candidate;
    return nullptr;
}

void Base64ImageEncodeView::browseImage()
{
    const QString path = QFileDialog::getOpenFileName(
        window(), QStringLiteral("Open Image"), QString(),
        QStringLiteral("Images (*.png *.jpg *.jpeg *.gif *.bmp *.tif *.tiff)"));
    if (!path.isEmpty())
        m_model->loadImage(path);
}

void Base64ImageEncodeView::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasUrls()) {
        event->acceptProposedAction();
        m_drop->setTargeted(true);
    }
}

void Base64ImageEncodeView::dragLeaveEvent(QDragLeaveEvent *event)
{
    m_drop->setTargeted(false);
    QWidget::dragLeaveEvent(event);
}

void Base64ImageEncodeView::dropEvent(QDropEvent *event)
{
    m_drop->setTargeted(false);
    if (m_model->handleDrop(event->mimeData()->urls()))
        event->acceptProposedAction();
}

void Base64ImageEncodeView::copyToClipboard(const QString &text)
{
    QApplication::clipboard()->setText(text);
}

void Base64ImageEncodeView::refresh()
{
    if (m_model->hasImage()) {
        m_preview->setImage(m_model->selectedImage(), m_model->previewSize());
        m_well->setCurrentWidget(m_preview);
    } else {
        m_preview->setImage(QImage(), {});
        m_well->setCurrentWidget(m_drop);
    }
    if (m_model->isEncoding()) {
        m_results->setCurrentWidget(m_busy);
    } else if (m_model->base64Output().isEmpty()) {
        m_results->setCurrentWidget(m_empty);
    } else {
        QList<std::pair<QString, QString>> rows;
        if (const auto &size = m_model->imageDimensions())
            rows.append({QStringLiteral("Dimensions"), Base64ImageTexts::dimensions(size->width(), size->height())});
        if (const auto &bytes = m_model->imageFileSize())
            rows.append({QStringLiteral("Original Size"), Base64ImageTexts::formatBytes(*bytes)});
        const qint64 length = m_model->base64Output().size();
        rows.append({QStringLiteral("Base64 Length"), Base64ImageTexts::characters(length)});
        rows.append({QStringLiteral("Base64 Size"), Base64ImageTexts::formatBytes(length)});
        m_info->setRows(rows);
        m_results->setCurrentWidget(m_results->widget(2));
    }
}

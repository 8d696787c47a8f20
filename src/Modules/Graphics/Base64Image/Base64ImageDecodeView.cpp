#include "Modules/Graphics/Base64Image/Base64ImageDecodeView.h"

#include "Components/FastTextView/FastTextView.h"
#include "Components/ViewKit/CenteredMessageView.h"
#include "Modules/Graphics/Base64Image/Base64ImageMode.h"
#include "Modules/Graphics/Base64Image/Base64ImagePanes.h"
#include "Navigation/AppEnvironment.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QVBoxLayout>

Base64ImageDecodeView::Base64ImageDecodeView(const AppEnvironment *environment, QWidget *parent)
    : QWidget(parent), m_model(new Base64ImageDecoder(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *splitter = new QSplitter(Qt::Horizontal, this);
    layout->addWidget(splitter);

    ThemeManager *themes = environment ? environment->themeManager : nullptr;
    SettingsManager *settings = environment ? environment->settingsManager : nullptr;
    m_input = new FastTextView(QString(), FastTextView::Options{}, themes, settings, splitter);
    m_input->setOnTextChange([this](const QString &text) { m_model->setBase64Input(text); });
    splitter->addWidget(m_input);

    m_results = new QStackedWidget(splitter);
    m_busy = makeBase64ImageBusyPane(QStringLiteral("Decoding image..."), m_results);
    m_empty = new CenteredMessageView(QStringLiteral("No Result"), std::nullopt, std::nullopt, std::nullopt,
                                      nullptr, m_results);
    m_resultPane = new QWidget(m_results);
    auto *outer = new QHBoxLayout(m_resultPane);
    auto *column = new QWidget(m_resultPane);
    column->setMaximumWidth(400);
    outer->addStretch(1);
    outer->addWidget(column, 4);
    outer->addStretch(1);
    auto *columnLayout = new QVBoxLayout(column);
    columnLayout->setSpacing(16);
    columnLayout->addStretch(1);
    m_image = new Base64ImageFitView(column);
    m_image->setMaximumSize(416, 416);
    m_image->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    columnLayout->addWidget(m_image);
    m_info = new Base64ImageInfoForm(column);
    columnLayout->addWidget(m_info);
    auto *saveRow = new QHBoxLayout;
    saveRow->setContentsMargins(20, 0, 20, 0);
    m_save = new QPushButton(QStringLiteral("Save Image"), column);
    m_save->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    saveRow->addWidget(m_save);
    columnLayout->addLayout(saveRow);
    columnLayout->addStretch(1);
    m_results->addWidget(m_busy);
    m_results->addWidget(m_empty);
    m_results->addWidget(m_resultPane);
    splitter->addWidget(m_results);
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({400, 400});

    connect(m_save, &QPushButton::clicked, this, &Base64ImageDecodeView::saveImageToFile);
    connect(m_model, &Base64ImageDecoder::changed, this, &Base64ImageDecodeView::refresh);
    refresh();
}

QString Base64ImageDecodeView::resultState() const
{
    if (m_results->currentWidget() == m_busy)
        return QStringLiteral("busy");
    return m_results->currentWidget() == m_empty ? QStringLiteral("empty") : QStringLiteral("result");
}

void Base64ImageDecodeView::saveImageToFile()
{
    if (!m_model->hasImage())
        return;
    QString path = QFileDialog::getSaveFileName(window(), QStringLiteral("Save Image"),
                                                QStringLiteral("decoded.png"), QStringLiteral("PNG (*.png)"));
    if (path.isEmpty())
        return;
    (void)m_model->saveImage(path);
}

void Base64ImageDecodeView::refresh()
{
    if (m_model->isDecoding()) {
        m_results->setCurrentWidget(m_busy);
        return;
    }
    if (!m_model->hasImage()) {
        m_results->setCurrentWidget(m_empty);
        return;
    }
    m_image->setImage(m_model->decodedImage(), m_model->imageDimensions().value_or(m_model->decodedImage().size()));
    m_image->updateGeometry();
    QList<std::pair<QString, QString>> rows;
    if (const auto &size = m_model->imageDimensions())
        rows.append({QStringLiteral("Dimensions"), Base64ImageTexts::dimensions(size->width(), size->height())});
    const qint64 length = m_model->base64Length();
    rows.append({QStringLiteral("Base64 Length"), Base64ImageTexts::characters(length)});
    rows.append({QStringLiteral("Base64 Size"), Base64ImageTexts::formatBytes(length)});
    m_info->setRows(rows);
    m_results->setCurrentWidget(m_resultPane);
}

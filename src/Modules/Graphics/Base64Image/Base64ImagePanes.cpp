#include "Modules/Graphics/Base64Image/Base64ImagePanes.h"

#include "Components/ViewKit/CenteredLoadingView.h"
#include "Components/ViewKit/FormSectionTable.h"
#include "Extensions/SystemColors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

#include <algorithm>

Base64ImageFitView::Base64ImageFitView(QWidget *parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void Base64ImageFitView::setImage(const QImage &image, QSizeF pointSize)
{
    m_image = image;
    m_size = pointSize;
    updateGeometry();
    update();
}

QSize Base64ImageFitView::sizeHint() const
{
    return (m_size.toSize().boundedTo(QSize(400, 400)) + QSize(16, 16)).expandedTo(QSize(64, 64));
}

QRectF Base64ImageFitView::imageRect() const
{
    if (m_image.isNull() || m_size.isEmpty())
        return {};
    const QRectF box = QRectF(rect()).adjusted(8, 8, -8, -8);
    const double f = std::min({box.height() / m_size.height(), box.width() / m_size.width(), 1.0});
    const QSizeF shown = m_size * std::max(f, 0.0);
    return QRectF(box.center() - QPointF(shown.width() / 2, shown.height() / 2), shown);
}

void Base64ImageFitView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), SystemColors::controlBackground(palette()));
    if (m_image.isNull())
        return;
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(imageRect(), m_image);
}

Base64ImageInfoForm::Base64ImageInfoForm(QWidget *parent) : QWidget(parent)
{
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    setMaximumWidth(400);
}

void Base64ImageInfoForm::setRows(const QList<std::pair<QString, QString>> &rows)
{
    if (rows == m_rows && m_table)
        return;
    m_rows = rows;
    delete m_table;
    auto *header = new QLabel(QStringLiteral("Image Info"));
    QFont bold = header->font();
    bold.setBold(true);
    header->setFont(bold);
    QList<FormSectionTableRow *> tableRows;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        auto *content = new QWidget;
        auto *line = new QHBoxLayout(content);
        line->setContentsMargins(0, 0, 0, 0);
        auto *label = new QLabel(rows[i].first, content);
        auto *value = new QLabel(rows[i].second, content);
        value->setObjectName(QStringLiteral("value"));
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // Follows a live appearance switch, unlike a colour set once.
        value->setForegroundRole(QPalette::PlaceholderText);
        line->addWidget(label);
        line->addStretch(1);
        line->addWidget(value);
        tableRows.append(new FormSectionTableRow(i % 2 == 1, content));
    }
    m_table = new FormSectionTable(header, tableRows, this);
    m_layout->addWidget(m_table);
}

QWidget *makeBase64ImageBusyPane(const QString &title, QWidget *parent)
{
    auto *pane = new CenteredLoadingView(title, nullptr, parent);
    pane->indicator()->setFixedSize(24, 24);
    return pane;
}

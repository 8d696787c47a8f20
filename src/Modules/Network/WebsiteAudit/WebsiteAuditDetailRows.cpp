// The label and value rows of the audit's detail panes.
#include "Modules/Network/WebsiteAudit/WebsiteAuditView.h"

#include <QColor>
#include <QHBoxLayout>
#include <QLabel>

namespace {

QFont callout(const QFont &base)
{
    QFont font = base;
    font.setPointSizeF(base.pointSizeF() * 0.92);
    return font;
}

// Selectable text cut at two lines.
QLabel *twoLineValue(const QString &value, QWidget *parent)
{
    auto *label = new QLabel(value, parent);
    label->setObjectName(QStringLiteral("detailValue"));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    label->setFont(callout(parent->font()));
    label->setMaximumHeight(2 * label->fontMetrics().lineSpacing() + 2);
    label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    return label;
}

} // namespace

QWidget *WebsiteAuditView::detailRow(const QString &label, const QString &value, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto *name = new QLabel(label, row);
    name->setObjectName(QStringLiteral("detailLabel"));
    name->setTextFormat(Qt::PlainText);
    name->setFont(callout(row->font()));
    name->setForegroundRole(QPalette::PlaceholderText);
    layout->addWidget(name, 0, Qt::AlignTop);
    layout->addWidget(twoLineValue(value, row), 1, Qt::AlignTop);
    return row;
}

QWidget *WebsiteAuditView::coloredDetailRow(const QString &label, const QString &value, const QColor &color,
                                            QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto *badge = new QLabel(label, row);
    badge->setObjectName(QStringLiteral("detailBadge"));
    badge->setTextFormat(Qt::PlainText);
    QFont caption = row->font();
    caption.setPointSizeF(caption.pointSizeF() * 0.85);
    caption.setWeight(QFont::DemiBold);
    badge->setFont(caption);
    const int radius = (QFontMetrics(caption).height() + 6) / 2;
    badge->setStyleSheet(QStringLiteral("QLabel { color: white; background-color: %1; border-radius: %2px; "
                                        "padding: 3px 7px; }")
                             .arg(color.name(QColor::HexArgb))
                             .arg(radius));
    layout->addWidget(badge, 0, Qt::AlignVCenter);
    layout->addWidget(twoLineValue(value, row), 1, Qt::AlignVCenter);
    return row;
}

QWidget *WebsiteAuditView::detailsLabeledContent(const QString &label, const QString &value, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    auto *name = new QLabel(label, row);
    name->setObjectName(QStringLiteral("detailLabel"));
    name->setTextFormat(Qt::PlainText);
    layout->addWidget(name, 0, Qt::AlignTop);
    auto *content = new QLabel(value, row);
    content->setObjectName(QStringLiteral("detailValue"));
    content->setTextFormat(Qt::PlainText);
    content->setWordWrap(true);
    content->setAlignment(Qt::AlignRight | Qt::AlignTop);
    content->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    content->setForegroundRole(QPalette::PlaceholderText);
    layout->addWidget(content, 1);
    return row;
}

#include "Modules/Network/CertificateTool/CertificateCheckResultView.h"

#include "Components/ShellIcons.h"
#include "Components/ViewKit/FormSectionTable.h"
#include "Extensions/SystemColors.h"
#include "Extensions/ViewExtensions.h"

#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kLabelWidth = 130;

} // namespace

CertificateValueRow::CertificateValueRow(const QString &label, const QString &value, QWidget *parent)
    : QWidget(parent), m_labelText(label), m_valueText(value)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    m_label = ViewExtensions::plainLabel(label, this);
    m_label->setFixedWidth(kLabelWidth);
    m_label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    row->addWidget(m_label, 0, Qt::AlignTop);
    m_value = ViewExtensions::plainLabel(value, this);
    m_value->setObjectName(QStringLiteral("certificateValue"));
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPointSizeF(font().pointSizeF());
    m_value->setFont(mono);
    m_value->setWordWrap(true);
    m_value->setAlignment(Qt::AlignRight | Qt::AlignTop);
    m_value->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_value->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_value->setMinimumWidth(120);
    row->addWidget(m_value, 1);
    m_copy = new QToolButton(this);
    m_copy->setAutoRaise(true);
    m_copy->setIconSize(QSize(12, 12));
    m_copy->setToolTip(QStringLiteral("Copy value."));
    m_copy->setAccessibleName(QStringLiteral("Copy value."));
    connect(m_copy, &QToolButton::clicked, this, &CertificateValueRow::copy);
    row->addWidget(m_copy, 0, Qt::AlignTop);
    restyle();
}

void CertificateValueRow::copy() const
{
    QClipboard *clipboard = QApplication::clipboard();
    clipboard->clear();
    clipboard->setText(m_valueText);
}

void CertificateValueRow::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        restyle();
}

void CertificateValueRow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The table's rows do not ask for height-for-width: a wrapped value claims its lines here.
    const int needed = m_value->heightForWidth(m_value->width());
    if (needed > 0 && needed != m_value->minimumHeight())
        m_value->setMinimumHeight(needed);
}

void CertificateValueRow::restyle()
{
    m_copy->setIcon(shellIcon(QStringLiteral("doc.on.doc"), SystemColors::secondaryLabel(palette())));
}

CertificateInspectionResultView::CertificateInspectionResultView(const CertificateInspectionResult &result,
                                                                 QWidget *parent)
    : QScrollArea(parent), m_result(result)
{
    setObjectName(QStringLiteral("certificateInspectionResult"));
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto *page = new QWidget(this);
    auto *centre = new QHBoxLayout(page);
    centre->setContentsMargins(20, 16, 20, 24);
    auto *column = new QWidget(page);
    column->setMaximumWidth(700);
    auto *stack = new QVBoxLayout(column);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(6);
    centre->addStretch(1);
    centre->addWidget(column, 100);
    centre->addStretch(1);

    const auto addSection = [&](const QString &title, const QList<QWidget *> &contents) {
        m_sectionTitles.append(title);
        auto *header = ViewExtensions::sectionHeader(title, m_headers.isEmpty(), column);
        m_headers.append(header);
        stack->addWidget(header);
        QList<FormSectionTableRow *> rows;
        for (qsizetype i = 0; i < contents.size(); ++i)
            rows.append(new FormSectionTableRow(i % 2 == 1, contents.at(i)));
        auto *table = new FormSectionTable(rows, column);
        m_sections.append(table);
        stack->addWidget(table);
    };

    const QDateTime now = QDateTime::currentDateTimeUtc();
    QList<QWidget *> overview;
    if (const CertificateDetails *leaf = result.leaf()) {
        auto *statusRow = new QWidget;
        auto *line = new QHBoxLayout(statusRow);
        line->setContentsMargins(0, 0, 0, 0);
        auto *label = ViewExtensions::plainLabel(QStringLiteral("Status"), statusRow);
        label->setFixedWidth(kLabelWidth);
        line->addWidget(label);
        line->addStretch(1);
        m_status = ViewExtensions::plainLabel(CertificatePresentation::overallStatus(result, *leaf, now), statusRow);
        m_status->setObjectName(QStringLiteral("certificateStatus"));
        QFont semibold = m_status->font();
        semibold.setWeight(QFont::DemiBold);
        m_status->setFont(semibold);
        m_tone = CertificatePresentation::overallStatusTone(result, *leaf, now);
        line->addWidget(m_status);
        overview.append(statusRow);
    }
    overview.append(new CertificateValueRow(QStringLiteral("Trust"),
                                            result.isTrusted ? QStringLiteral("Trusted") : QStringLiteral("Not Trusted")));
    overview.append(new CertificateValueRow(QStringLiteral("Trust Details"), result.trustMessage));
    overview.append(new CertificateValueRow(QStringLiteral("Source"), result.source));
    overview.append(new CertificateValueRow(QStringLiteral("Inspected"), formattedInspectionTime(result.inspectedAt)));
    addSection(QStringLiteral("Overview"), overview);

    for (qsizetype index = 0; index < result.certificates.size(); ++index) {
        const CertificateDetails &certificate = result.certificates.at(index);
        QList<QWidget *> rows;
        rows.append(new CertificateValueRow(QStringLiteral("Common Name"), certificate.commonName));
        rows.append(new CertificateValueRow(QStringLiteral("Subject"), certificate.subject));
        rows.append(new CertificateValueRow(QStringLiteral("Issuer"), certificate.issuer));
        rows.append(new CertificateValueRow(QStringLiteral("Valid From"), formattedDate(certificate.validFrom)));
        rows.append(new CertificateValueRow(QStringLiteral("Valid Until"), formattedDate(certificate.validUntil)));
        if (const auto days = certificate.remainingDays(now))
            rows.append(new CertificateValueRow(QStringLiteral("Remaining"),
                                                CertificatePresentation::remainingDaysText(*days)));
        if (!certificate.alternativeNames.isEmpty())
            rows.append(new CertificateValueRow(QStringLiteral("Alternative Names"),
                                                certificate.alternativeNames.join(u'\n')));
        rows.append(new CertificateValueRow(QStringLiteral("Serial Number"), certificate.serialNumber));
        rows.append(new CertificateValueRow(QStringLiteral("SHA-256"), certificate.sha256Fingerprint));
        rows.append(new CertificateValueRow(QStringLiteral("Public Key"), certificate.publicKey));
        rows.append(new CertificateValueRow(QStringLiteral("Signature"), certificate.signatureAlgorithm));
        addSection(index == 0 ? QStringLiteral("Certificate")
                              : QStringLiteral("Chain Certificate ") + QString::number(index),
                   rows);
    }
    stack->addStretch(1);
    setWidget(page);
    restyle();
}

QList<std::pair<QString, QString>> CertificateInspectionResultView::rows(int section) const
{
    QList<std::pair<QString, QString>> list;
    if (section < 0 || section >= m_sections.size())
        return list;
    for (auto *row : m_sections.at(section)->findChildren<CertificateValueRow *>())
        list.append({row->label(), row->value()});
    return list;
}

QString CertificateInspectionResultView::formattedDate(const std::optional<QDateTime> &instant)
{
    if (!instant)
        return QStringLiteral("Unknown");
    const QDateTime local = instant->toLocalTime();
    const QLocale locale;
    return locale.toString(local.date(), QStringLiteral("MMMM d, yyyy")) + QStringLiteral(" at ")
           + locale.toString(local.time(), QStringLiteral("HH:mm:ss"));
}

QString CertificateInspectionResultView::formattedInspectionTime(const QDateTime &instant)
{
    const QDateTime local = instant.toLocalTime();
    const QLocale locale;
    return locale.toString(local.date(), QStringLiteral("MMM d, yyyy")) + QStringLiteral(" at ")
           + locale.toString(local.time(), QStringLiteral("HH:mm:ss"));
}

QColor CertificateInspectionResultView::toneColor(CertificatePresentation::StatusTone tone, const QPalette &palette)
{
    const bool dark = SystemColors::isDark(palette);
    switch (tone) {
    case CertificatePresentation::StatusTone::green: return dark ? QColor(48, 209, 88) : QColor(36, 138, 61);
    case CertificatePresentation::StatusTone::orange: return dark ? QColor(255, 159, 10) : QColor(196, 98, 0);
    case CertificatePresentation::StatusTone::red: return dark ? QColor(255, 69, 58) : QColor(215, 0, 21);
    case CertificatePresentation::StatusTone::secondary: break;
    }
    return SystemColors::secondaryLabel(palette);
}

void CertificateInspectionResultView::changeEvent(QEvent *event)
{
    QScrollArea::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        restyle();
}

void CertificateInspectionResultView::restyle()
{
    if (m_status && m_tone) {
        QPalette tinted = m_status->palette();
        tinted.setColor(QPalette::WindowText, toneColor(*m_tone, palette()));
        m_status->setPalette(tinted);
    }
    // The window's background shows through.
    viewport()->setAutoFillBackground(false);
    if (widget())
        widget()->setAutoFillBackground(false);
}

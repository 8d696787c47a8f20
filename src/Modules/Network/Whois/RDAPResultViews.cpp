#include "Modules/Network/Whois/RDAPResultViews.h"

#include "Components/ViewKit/TabPicker.h"
#include "Platform/URLComponents.h"

#include <QDesktopServices>
#include <QEvent>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGroupBox>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace {

QLabel *valueLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

QFormLayout *formOf(QGroupBox *box)
{
    auto *form = new QFormLayout(box);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    form->setRowWrapPolicy(QFormLayout::DontWrapRows);
    form->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    form->setHorizontalSpacing(24);
    form->setVerticalSpacing(8);
    return form;
}

void addRow(QFormLayout *form, const QString &label, QWidget *value)
{
    auto *name = new QLabel(label, form->parentWidget());
    name->setTextFormat(Qt::PlainText);
    form->addRow(name, value);
}

} // namespace

RDAPLinkLabel::RDAPLinkLabel(const QString &text, const QUrl &url, QWidget *parent)
    : QLabel(text, parent), m_url(url), m_isLink(isOpenable(url))
{
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setWordWrap(true);
    if (m_isLink) {
        setCursor(Qt::PointingHandCursor);
    } else {
        setTextInteractionFlags(Qt::TextSelectableByMouse);
    }
    applyColour();
    connect(this, &RDAPLinkLabel::activated, this,
            [](const QUrl &target) { QDesktopServices::openUrl(target); });
}

bool RDAPLinkLabel::isOpenable(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid()
        && (scheme == QLatin1String("http") || scheme == QLatin1String("https")
            || scheme == QLatin1String("mailto"));
}

void RDAPLinkLabel::mouseReleaseEvent(QMouseEvent *event)
{
    QLabel::mouseReleaseEvent(event);
    if (m_isLink && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT activated(m_url);
}

void RDAPLinkLabel::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        applyColour();
}

void RDAPLinkLabel::applyColour()
{
    if (!m_isLink)
        return;
    const QString sheet = QStringLiteral("color: %1;").arg(palette().color(QPalette::Link).name());
    if (styleSheet() != sheet)
        setStyleSheet(sheet);
}

namespace RDAPResultViews {

std::optional<LinkRow> linkRow(const RDAPResponse::Link &link)
{
    if (!link.href || !link.rel || *link.rel == QLatin1String("self")
        || *link.href == QLatin1String("None"))
        return std::nullopt;
    if (!URLComponents::fromString(*link.href))
        return std::nullopt;
    return LinkRow {TabPickers::segmentTitle(*link.rel), *link.href,
                    QUrl::fromEncoded(link.href->toUtf8(), QUrl::StrictMode)};
}

std::optional<QUrl> mailtoURL(const QString &email)
{
    const QString address = QStringLiteral("mailto:") + email;
    if (!URLComponents::fromString(address))
        return std::nullopt;
    const QUrl url = QUrl::fromEncoded(address.toUtf8(), QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    return url;
}

QGroupBox *overviewView(const RDAPResponse &rdap, QWidget *parent)
{
    auto *box = new QGroupBox(QStringLiteral("Overview"), parent);
    box->setObjectName(QStringLiteral("overview"));
    QFormLayout *form = formOf(box);
    if (rdap.ldhName)
        addRow(form, QStringLiteral("Domain"), valueLabel(rdap.ldhName->toLower(), box));
    if (rdap.status)
        addRow(form, QStringLiteral("Status"), valueLabel(rdap.status->join(QLatin1Char('\n')), box));
    if (const auto created = rdap.createdAt())
        addRow(form, QStringLiteral("Created"), valueLabel(*created, box));
    if (const auto updated = rdap.updatedAt())
        addRow(form, QStringLiteral("Updated"), valueLabel(*updated, box));
    if (const auto expires = rdap.expiresAt())
        addRow(form, QStringLiteral("Expires"), valueLabel(*expires, box));
    if (rdap.nameservers) {
        QStringList names;
        for (const RDAPResponse::Nameserver &n : *rdap.nameservers)
            if (n.ldhName)
                names.append(n.ldhName->toLower());
        addRow(form, QStringLiteral("Nameservers"), valueLabel(names.join(QLatin1Char('\n')), box));
    }
    return box;
}

QGroupBox *entityView(const RDAPResponse::Entity &entity, QWidget *parent)
{
    if (!entity.roles || !entity.roles->contains(QStringLiteral("registrar")))
        return nullptr;
    auto *box = new QGroupBox(QStringLiteral("Registrar"), parent);
    box->setObjectName(QStringLiteral("registrar"));
    QFormLayout *form = formOf(box);
    if (const auto name = entity.registrarName())
        addRow(form, QStringLiteral("Name"), valueLabel(*name, box));
    if (entity.handle) {
        QLabel *handle = valueLabel(*entity.handle, box);
        handle->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
        addRow(form, QStringLiteral("IANA ID"), handle);
    }
    addRow(form, QStringLiteral("Roles"), valueLabel(entity.roles->join(QStringLiteral(", ")), box));
    if (entity.links) {
        for (const RDAPResponse::Link &link : *entity.links)
            if (const auto row = linkRow(link))
                addRow(form, row->label, new RDAPLinkLabel(row->href, row->url, box));
    }
    if (const auto phone = entity.abusePhone())
        addRow(form, QStringLiteral("Abuse Phone"), valueLabel(*phone, box));
    if (const auto email = entity.abuseEmail())
        if (const auto url = mailtoURL(*email))
            addRow(form, QStringLiteral("Abuse Email"), new RDAPLinkLabel(*email, *url, box));
    return box;
}

QGroupBox *noticesView(const QList<RDAPResponse::Notice> &notices, QWidget *parent)
{
    auto *box = new QGroupBox(QStringLiteral("Notice"), parent);
    box->setObjectName(QStringLiteral("notices"));
    auto *column = new QVBoxLayout(box);
    column->setSpacing(10);
    for (const RDAPResponse::Notice &notice : notices) {
        auto *title = new QLabel(notice.title, box);
        title->setTextFormat(Qt::PlainText);
        title->setWordWrap(true);
        QFont medium = title->font();
        medium.setWeight(QFont::Medium);
        title->setFont(medium);
        title->setForegroundRole(QPalette::PlaceholderText);
        auto *text = new QLabel(notice.description.join(QLatin1Char('\n')), box);
        text->setTextFormat(Qt::PlainText);
        text->setWordWrap(true);
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        column->addWidget(title);
        column->addWidget(text);
    }
    return box;
}

} // namespace RDAPResultViews

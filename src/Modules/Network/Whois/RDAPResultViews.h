#pragma once

#include "Modules/Network/Whois/RDAPResponse.h"

#include <QLabel>
#include <QUrl>

class QGroupBox;
class QWidget;

// A value that can be followed: plain text in the link colour that opens its address in the
// desktop's browser or mail client on a click. Only http, https and mailto addresses are ever
// opened; any other address is shown as plain text without a link.
class RDAPLinkLabel final : public QLabel
{
    Q_OBJECT
public:
    RDAPLinkLabel(const QString &text, const QUrl &url, QWidget *parent = nullptr);

    [[nodiscard]] bool isLink() const { return m_isLink; }
    [[nodiscard]] const QUrl &url() const { return m_url; }
    [[nodiscard]] static bool isOpenable(const QUrl &url);

Q_SIGNALS:
    void activated(const QUrl &url);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void applyColour();

    QUrl m_url;
    bool m_isLink;
};

// The sections of an RDAP result in the Whois tool's result form. Values are outside text and
// are shown as plain text.
namespace RDAPResultViews {

// "Overview": domain, status, dates and name servers, rows without a value left out.
[[nodiscard]] QGroupBox *overviewView(const RDAPResponse &rdap, QWidget *parent);
// "Registrar" for an entity with the registrar role; nothing (null) for any other entity.
[[nodiscard]] QGroupBox *entityView(const RDAPResponse::Entity &entity, QWidget *parent);
// "Notice": each notice's title and its lines.
[[nodiscard]] QGroupBox *noticesView(const QList<RDAPResponse::Notice> &notices, QWidget *parent);

// A link row's label and address, when the link is shown at all: it has an href and a rel,
// the href is a valid URL other than "None", and the rel is not "self".
struct LinkRow
{
    QString label;
    QString href;
    QUrl url;
};
[[nodiscard]] std::optional<LinkRow> linkRow(const RDAPResponse::Link &link);
// The "mailto:" address of an abuse e-mail value, when it forms one.
[[nodiscard]] std::optional<QUrl> mailtoURL(const QString &email);

} // namespace RDAPResultViews

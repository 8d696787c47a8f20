#include "Modules/Data/URLEditor/URLFormModel.h"

#include "Platform/URLComponents.h"

#include <QScopedValueRollback>

#include <algorithm>
#include <limits>

namespace {

bool isWhitespaceOrNewline(QChar ch)
{
    return ch.isSpace() || ch == QChar(0x85) || ch == QChar(0x2028) || ch == QChar(0x2029);
}

QString trimmed(const QString &text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isWhitespaceOrNewline(text[start]))
        ++start;
    while (end > start && isWhitespaceOrNewline(text[end - 1]))
        --end;
    return text.mid(start, end - start);
}

std::optional<QString> nilIfEmpty(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

} // namespace

URLFormModel::URLFormModel(QObject *parent) : QObject(parent) { }

const QString &URLFormModel::component(URLComponentField field) const
{
    return const_cast<URLFormModel *>(this)->componentRef(field);
}

QString &URLFormModel::componentRef(URLComponentField field)
{
    switch (field) {
    case URLComponentField::scheme: return m_scheme;
    case URLComponentField::host: return m_host;
    case URLComponentField::port: return m_port;
    case URLComponentField::path: return m_path;
    case URLComponentField::fragment: break;
    }
    return m_fragment;
}

void URLFormModel::assign(QString &field, const QString &value, bool *changed)
{
    if (field == value)
        return;
    field = value;
    *changed = true;
}

void URLFormModel::setRawURL(const QString &raw)
{
    if (m_rawURL == raw)
        return;
    m_rawURL = raw;
    Q_EMIT rawURLChanged();
}

void URLFormModel::setQueryItems(QList<URLQueryParameter> items)
{
    if (m_queryItems == items)
        return;
    m_queryItems = std::move(items);
    Q_EMIT queryItemsChanged();
}

void URLFormModel::setErrorMessage(const QString &message)
{
    if (m_errorMessage == message)
        return;
    m_errorMessage = message;
    Q_EMIT errorMessageChanged();
}

void URLFormModel::clearComponents()
{
    bool changed = false;
    for (QString *field : {&m_scheme, &m_host, &m_port, &m_path, &m_fragment})
        assign(*field, QString(), &changed);
    m_user.reset();
    m_password.reset();
    if (changed)
        Q_EMIT componentsChanged();
    setQueryItems({});
}

void URLFormModel::updateFromRaw(const QString &raw)
{
    if (m_isUpdatingFromComponents)
        return;
    const QScopedValueRollback guard(m_isUpdatingFromRaw, true);
    setRawURL(raw);
    const QString text = trimmed(raw);
    if (text.isEmpty()) {
        clearComponents();
        setErrorMessage(QString());
        return;
    }
    if (text.size() > maxURLLength) {
        clearComponents();
        setErrorMessage(tooLongMessage);
        return;
    }
    const std::optional<URLComponents> parts = URLComponents::fromString(text);
    if (!parts) {
        clearComponents();
        setErrorMessage(invalidURLMessage);
        return;
    }
    bool changed = false;
    assign(m_scheme, parts->scheme().value_or(QString()), &changed);
    assign(m_host, parts->host().value_or(QString()), &changed);
    assign(m_port, parts->port() ? QString::number(*parts->port()) : QString(), &changed);
    assign(m_path, parts->path(), &changed);
    assign(m_fragment, parts->fragment().value_or(QString()), &changed);
    m_user = parts->percentEncodedUser();
    m_password = parts->percentEncodedPassword();
    if (changed)
        Q_EMIT componentsChanged();
    QList<URLQueryParameter> rows;
    for (const URLQueryItem &item : parts->queryItems())
        rows.append(URLQueryParameter {QUuid::createUuid(), item.name, item.value.value_or(QString())});
    // Every parse gives the rows new identities, so the table is always rebuilt.
    m_queryItems = std::move(rows);
    Q_EMIT queryItemsChanged();
    setErrorMessage(QString());
}

void URLFormModel::refuseOverlongLink()
{
    setErrorMessage(tooLongLinkMessage);
}

void URLFormModel::updateStringComponent(URLComponentField field, const QString &value)
{
    if (m_isUpdatingFromRaw)
        return;
    bool changed = false;
    assign(componentRef(field), value, &changed);
    if (changed)
        Q_EMIT componentsChanged();
    updateRawURLFromComponents();
}

void URLFormModel::addQueryItem()
{
    if (m_isUpdatingFromRaw)
        return;
    m_queryItems.append(URLQueryParameter {});
    Q_EMIT queryItemsChanged();
    updateRawURLFromComponents();
}

void URLFormModel::removeQueryItem(const URLQueryParameter &item)
{
    if (m_isUpdatingFromRaw)
        return;
    if (m_queryItems.removeIf([&](const URLQueryParameter &row) { return row.id == item.id; }) > 0)
        Q_EMIT queryItemsChanged();
    updateRawURLFromComponents();
}

void URLFormModel::updateQueryItem(const URLQueryParameter &item, const std::optional<QString> &name,
                                   const std::optional<QString> &value)
{
    if (m_isUpdatingFromRaw)
        return;
    const auto row = std::find_if(m_queryItems.begin(), m_queryItems.end(),
                                  [&](const URLQueryParameter &r) { return r.id == item.id; });
    if (row == m_queryItems.end())
        return;
    bool changed = false;
    if (name)
        assign(row->name, *name, &changed);
    if (value)
        assign(row->value, *value, &changed);
    if (changed)
        Q_EMIT queryItemsChanged();
    updateRawURLFromComponents();
}

void URLFormModel::updateRawURLFromComponents()
{
    if (m_isUpdatingFromComponents)
        return;
    const QScopedValueRollback guard(m_isUpdatingFromComponents, true);
    if (isValidScheme(trimmed(m_scheme))) {
        setRawURL(encodedURL());
        setErrorMessage(QString());
    } else {
        setRawURL(unencodedURL());
        setErrorMessage(invalidSchemeMessage);
    }
}

bool URLFormModel::isValidScheme(const QString &scheme)
{
    return scheme.isEmpty() || URLComponents::isValidScheme(scheme);
}

QString URLFormModel::normalizedPath(const QString &path)
{
    const QString text = trimmed(path);
    if (!text.isEmpty() && !text.startsWith(u'/'))
        return u'/' + text;
    return text;
}

std::optional<qint64> URLFormModel::portNumber(const QString &port)
{
    QStringView text(port);
    bool negative = false;
    if (text.startsWith(u'+') || text.startsWith(u'-')) {
        negative = text.front() == u'-';
        text = text.mid(1);
    }
    if (text.isEmpty())
        return std::nullopt;
    qint64 number = 0;
    for (const QChar ch : text) {
        if (ch < u'0' || ch > u'9')
            return std::nullopt;
        const int digit = ch.unicode() - '0';
        if (number > (std::numeric_limits<qint64>::max() - digit) / 10)
            return std::nullopt;
        number = number * 10 + digit;
    }
    // A URI port is digits only: a negative one is no port at all ("-0" is zero).
    if (negative && number != 0)
        return std::nullopt;
    return number;
}

QList<URLQueryParameter> URLFormModel::filteredQueryItems() const
{
    QList<URLQueryParameter> rows;
    for (const URLQueryParameter &row : m_queryItems)
        if (!trimmed(row.name).isEmpty())
            rows.append(row);
    return rows;
}

QString URLFormModel::unencodedURL() const
{
    const QString s = trimmed(m_scheme);
    const QString h = trimmed(m_host);
    const QString pt = trimmed(m_port);
    const QString p = normalizedPath(m_path);
    const QString f = trimmed(m_fragment);
    QStringList pairs;
    for (const URLQueryParameter &row : filteredQueryItems())
        pairs.append(row.name + u'=' + row.value);
    QString out;
    if (!s.isEmpty())
        out += s + QStringLiteral("://");
    if (m_user || m_password) {
        out += m_user.value_or(QString());
        if (m_password)
            out += u':' + *m_password;
        out += u'@';
    }
    out += h;
    if (!pt.isEmpty())
        out += u':' + pt;
    out += p;
    if (!pairs.isEmpty())
        out += u'?' + pairs.join(u'&');
    if (!f.isEmpty())
        out += u'#' + f;
    return out;
}

QString URLFormModel::encodedURL() const
{
    URLComponents parts;
    parts.setScheme(nilIfEmpty(trimmed(m_scheme)));
    parts.setPercentEncodedUserInfo(m_user, m_password);
    parts.setHost(nilIfEmpty(trimmed(m_host)));
    parts.setPort(portNumber(trimmed(m_port)));
    parts.setPath(normalizedPath(m_path));
    const QList<URLQueryParameter> rows = filteredQueryItems();
    if (!rows.isEmpty()) {
        QList<URLQueryItem> items;
        for (const URLQueryParameter &row : rows)
            items.append(URLQueryItem {row.name, row.value});
        parts.setQueryItems(items);
    }
    parts.setFragment(nilIfEmpty(trimmed(m_fragment)));
    return parts.string().value_or(unencodedURL());
}

#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>

#include <optional>

// One row of the URL editor's query table, percent-decoded. The id tells duplicate names apart
// and is never written into a URL.
struct URLQueryParameter
{
    QUuid id = QUuid::createUuid();
    QString name;
    QString value;
    friend bool operator==(const URLQueryParameter &, const URLQueryParameter &) = default;
};

// The text parts of a URL the editor shows in fields.
enum class URLComponentField { scheme, host, port, path, fragment };

// One URL held twice and kept in step: the raw text as typed, and its parts (protocol, host,
// port, path, fragment, query rows). A raw edit is parsed at once into the parts; a part edit
// rebuilds the raw text at once, encoded when the protocol is a valid scheme, else written
// plainly with "Protocol contains invalid characters.". What the editor shows no field for
// (the user name and password) is kept as it was written. Main thread; no storage of its own.
class URLFormModel final : public QObject
{
    Q_OBJECT
public:
    static inline const QString invalidURLMessage = QStringLiteral("Invalid URL.");
    static inline const QString invalidSchemeMessage
        = QStringLiteral("Protocol contains invalid characters.");
    // A longer raw text typed or pasted is kept as it is but not taken apart; a longer link is
    // not taken at all (refuseOverlongLink).
    static constexpr qsizetype maxURLLength = 65536;
    static inline const QString tooLongMessage
        = QStringLiteral("The URL is longer than 65,536 characters: it is not taken apart.");
    static inline const QString tooLongLinkMessage
        = QStringLiteral("The link's URL is longer than 65,536 characters: it was not opened.");

    explicit URLFormModel(QObject *parent = nullptr);

    [[nodiscard]] const QString &rawURL() const { return m_rawURL; }
    [[nodiscard]] const QString &scheme() const { return m_scheme; }
    [[nodiscard]] const QString &host() const { return m_host; }
    [[nodiscard]] const QString &port() const { return m_port; }
    [[nodiscard]] const QString &path() const { return m_path; }
    [[nodiscard]] const QString &fragment() const { return m_fragment; }
    [[nodiscard]] const QString &component(URLComponentField field) const;
    [[nodiscard]] const QList<URLQueryParameter> &queryItems() const { return m_queryItems; }
    [[nodiscard]] const QString &errorMessage() const { return m_errorMessage; }

    void updateFromRaw(const QString &raw);
    // A link brought a URL beyond maxURLLength: the current URL stays, with a message.
    void refuseOverlongLink();
    void updateStringComponent(URLComponentField field, const QString &value);
    void addQueryItem();
    void removeQueryItem(const URLQueryParameter &item);
    void updateQueryItem(const URLQueryParameter &item, const std::optional<QString> &name,
                         const std::optional<QString> &value);
    void clearComponents();

    [[nodiscard]] static bool isValidScheme(const QString &scheme);
    [[nodiscard]] static QString normalizedPath(const QString &path);
    // A port text read as a decimal integer ("+21", "080"); nothing for any other text, a
    // negative number or one outside 64 bits.
    [[nodiscard]] static std::optional<qint64> portNumber(const QString &port);
    [[nodiscard]] QList<URLQueryParameter> filteredQueryItems() const;
    [[nodiscard]] QString unencodedURL() const;
    [[nodiscard]] QString encodedURL() const;

Q_SIGNALS:
    void rawURLChanged();
    void componentsChanged();
    void queryItemsChanged();
    void errorMessageChanged();

private:
    void updateRawURLFromComponents();
    void assign(QString &field, const QString &value, bool *changed);
    void setRawURL(const QString &raw);
    void setQueryItems(QList<URLQueryParameter> items);
    void setErrorMessage(const QString &message);
    QString &componentRef(URLComponentField field);

    QString m_rawURL;
    QString m_scheme;
    QString m_host;
    QString m_port;
    QString m_path;
    QString m_fragment;
    // As written, percent-encoded; no field shows them.
    std::optional<QString> m_user;
    std::optional<QString> m_password;
    QList<URLQueryParameter> m_queryItems;
    QString m_errorMessage;
    bool m_isUpdatingFromRaw = false;
    bool m_isUpdatingFromComponents = false;
};

#include "Services/ServiceHosts.h"

#include "Platform/UserDefaults.h"

namespace ServiceHosts {

QString baseURL(const char *key, const QString &fallback)
{
    QString value = UserDefaults::standard().string(QString::fromLatin1(key)).value_or(QString());
    value = value.trimmed();
    if (value.isEmpty())
        value = fallback;
    while (value.endsWith(QLatin1Char('/')))
        value.chop(1);
    return value;
}

QString webServiceBaseURL()
{
    return baseURL(kWebServiceKey, QStringLiteral("https://brindlex.app"));
}

QString indexNowEndpointURL()
{
    return baseURL(kIndexNowEndpointKey, QStringLiteral("https://api.indexnow.org/indexnow"));
}

QString publicAddressServiceURL()
{
    return baseURL(kPublicAddressKey, QStringLiteral("https://checkip.amazonaws.com"));
}

QString anthropicBaseURL()
{
    return baseURL(kAnthropicKey, QStringLiteral("https://api.anthropic.com"));
}

QString geminiBaseURL()
{
    return baseURL(kGeminiKey, QStringLiteral("https://generativelanguage.googleapis.com"));
}

QString encodingsStoreBaseURL()
{
    return baseURL(kEncodingsStoreKey,
                   QStringLiteral("https://openaipublic.blob.core.windows.net"));
}

QString rdapBootstrapBaseURL()
{
    return baseURL(kRDAPBootstrapKey, QStringLiteral("https://data.iana.org"));
}

} // namespace ServiceHosts

#include "Extensions/ProductInfo.h"

namespace ProductInfo {

std::optional<QString> bundleName()
{
    return QStringLiteral("Brindlex");
}

std::optional<QString> shortVersion()
{
#ifdef BRINDLEX_VERSION
    return QStringLiteral(BRINDLEX_VERSION);
#else
    return std::nullopt;
#endif
}

std::optional<QString> buildNumber()
{
#ifdef BRINDLEX_BUILD_NUMBER
    return QStringLiteral(BRINDLEX_BUILD_NUMBER);
#else
    return std::nullopt;
#endif
}

QString homePage()
{
    return QStringLiteral("https://brindlex.app");
}

QString websiteURL(const QString &path)
{
    return homePage() + path;
}

QString communityBoard()
{
    return QStringLiteral("https://github.com/morvatel/brindlex/discussions");
}

QString supportEmail()
{
    return QStringLiteral("support@brindlex.app");
}

QString supportMailto()
{
    return QStringLiteral("mailto:") + supportEmail();
}

} // namespace ProductInfo

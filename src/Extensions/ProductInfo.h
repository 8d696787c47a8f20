#pragma once

#include <QString>

#include <optional>

// The product's own facts: what the bundle's information dictionary holds on the platform the
// design came from (name, short version, build number) and the product's addresses. The
// addresses are configuration of the product, kept here in one place; views add only paths.
namespace ProductInfo {

// "CFBundleName", "CFBundleShortVersionString", "CFBundleVersion": set at build time; nothing
// when the build did not set them.
[[nodiscard]] std::optional<QString> bundleName();
[[nodiscard]] std::optional<QString> shortVersion();
[[nodiscard]] std::optional<QString> buildNumber();

// The web site's home page, without a trailing slash.
[[nodiscard]] QString homePage();
// Home page plus PATH ("/docs/", "/docs/changelog").
[[nodiscard]] QString websiteURL(const QString &path);
[[nodiscard]] QString communityBoard();
[[nodiscard]] QString supportEmail();
[[nodiscard]] QString supportMailto();

} // namespace ProductInfo

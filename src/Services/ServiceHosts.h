#pragma once

#include <QString>

// The outside hosts the shared services talk to. Each is a user default holding a base address
// (scheme, host and optional port, no trailing path), whose default is the real service; tests
// point them at a server on 127.0.0.1. An empty or missing value means the default.
namespace ServiceHosts {

// The vendor's web service (in-app reviews): "https://brindlex.app".
inline constexpr const char *kWebServiceKey = "webService.baseURL";
// Anthropic's API: "https://api.anthropic.com".
inline constexpr const char *kAnthropicKey = "tokenizer.anthropic.apiBaseURL";
// Google's Gemini API: "https://generativelanguage.googleapis.com".
inline constexpr const char *kGeminiKey = "tokenizer.google.apiBaseURL";
// OpenAI's public encodings store (tokenizer vocabularies):
// "https://openaipublic.blob.core.windows.net".
inline constexpr const char *kEncodingsStoreKey = "tokenizer.encodingsBaseURL";
// IANA's RDAP bootstrap registry: "https://data.iana.org".
inline constexpr const char *kRDAPBootstrapKey = "rdap.bootstrapBaseURL";

// The public-address service (a plain-text what-is-my-IP answer), the whole address:
// "https://checkip.amazonaws.com".
inline constexpr const char *kPublicAddressKey = "network.publicAddressURL";
// The product web site that documentation paths are added to: "https://brindlex.app".
inline constexpr const char *kProductWebsiteKey = "productWebsite.baseURL";

// The IndexNow protocol's shared submission endpoint, the whole address:
// "https://api.indexnow.org/indexnow".
inline constexpr const char *kIndexNowEndpointKey = "indexnow.endpointURL";

[[nodiscard]] QString webServiceBaseURL();
[[nodiscard]] QString publicAddressServiceURL();
[[nodiscard]] QString anthropicBaseURL();
[[nodiscard]] QString geminiBaseURL();
[[nodiscard]] QString encodingsStoreBaseURL();
[[nodiscard]] QString rdapBootstrapBaseURL();
[[nodiscard]] QString indexNowEndpointURL();

// The setting KEY, or FALLBACK when it is missing or empty, without trailing slashes.
[[nodiscard]] QString baseURL(const char *key, const QString &fallback);

} // namespace ServiceHosts

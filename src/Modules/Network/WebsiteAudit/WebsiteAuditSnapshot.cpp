#include "Modules/Network/WebsiteAudit/WebsiteAuditSnapshot.h"

#include "Platform/AtomicFile.h"
#include "Platform/SerialQueue.h"
#include "Platform/URLComponents.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaObject>

#include <cmath>

namespace {

// Larger files are not snapshots this tool wrote.
constexpr qint64 kMaximumFileSize = qint64(1) << 30;

struct DecodeFailure
{
};

void putOptional(QJsonObject &object, const char *key, const std::optional<QString> &value)
{
    if (value)
        object.insert(QLatin1String(key), *value);
}

void putOptional(QJsonObject &object, const char *key, const std::optional<qint64> &value)
{
    if (value)
        object.insert(QLatin1String(key), *value);
}

QJsonObject stateObject(const QString &caseName)
{
    return QJsonObject{{caseName, QJsonObject()}};
}

QJsonArray strings(const QStringList &list)
{
    return QJsonArray::fromStringList(list);
}

QJsonArray strings(const QSet<QString> &set)
{
    QStringList sorted(set.cbegin(), set.cend());
    sorted.sort();
    return QJsonArray::fromStringList(sorted);
}

QJsonObject encodeCanonical(const WebsiteCanonicalTargetResult &target)
{
    QJsonObject object{{QStringLiteral("url"), target.url}};
    putOptional(object, "finalURL", target.finalURL);
    putOptional(object, "statusCode", target.statusCode);
    putOptional(object, "errorDescription", target.errorDescription);
    return object;
}

QJsonObject encodeLink(const WebsiteLinkResult &link)
{
    QJsonArray occurrences;
    for (const WebsiteLinkOccurrence &o : link.occurrences)
        occurrences.append(QJsonObject{{QStringLiteral("sourceURL"), o.sourceURL},
                                       {QStringLiteral("anchorText"), o.anchorText},
                                       {QStringLiteral("originalHref"), o.originalHref}});
    QJsonObject object{{QStringLiteral("destinationURL"), link.destinationURL},
                       {QStringLiteral("kind"), rawValue(link.kind)},
                       {QStringLiteral("state"), stateObject(caseName(link.state))},
                       {QStringLiteral("occurrences"), occurrences}};
    putOptional(object, "finalURL", link.finalURL);
    putOptional(object, "statusCode", link.statusCode);
    putOptional(object, "errorDescription", link.errorDescription);
    return object;
}

QJsonObject encodeImage(const WebsiteImageResult &image)
{
    QJsonArray occurrences;
    for (const WebsiteImageOccurrence &o : image.occurrences) {
        QJsonObject occurrence{{QStringLiteral("sourceURL"), o.sourceURL},
                               {QStringLiteral("imageURL"), o.imageURL},
                               {QStringLiteral("hasAltAttribute"), o.hasAltAttribute},
                               {QStringLiteral("checksAltText"), o.checksAltText},
                               {QStringLiteral("originalSource"), o.originalSource}};
        putOptional(occurrence, "altText", o.altText);
        occurrences.append(occurrence);
    }
    QJsonObject object{{QStringLiteral("imageURL"), image.imageURL},
                       {QStringLiteral("state"), stateObject(caseName(image.state))},
                       {QStringLiteral("occurrences"), occurrences}};
    putOptional(object, "finalURL", image.finalURL);
    putOptional(object, "statusCode", image.statusCode);
    putOptional(object, "errorDescription", image.errorDescription);
    return object;
}

QJsonObject encodePage(const WebsiteCrawledPage &page)
{
    QJsonObject object{{QStringLiteral("requestedURL"), page.requestedURL},
                       {QStringLiteral("state"), stateObject(caseName(page.state))}};
    putOptional(object, "finalURL", page.finalURL);
    putOptional(object, "statusCode", page.statusCode);
    putOptional(object, "linksFound", page.linksFound);
    putOptional(object, "errorDescription", page.errorDescription);
    if (page.metadata) {
        const WebsitePageMetadata &m = *page.metadata;
        object.insert(QStringLiteral("metadata"),
                      QJsonObject{{QStringLiteral("titles"), strings(m.titles)},
                                  {QStringLiteral("descriptions"), strings(m.descriptions)},
                                  {QStringLiteral("headings"), strings(m.headings)},
                                  {QStringLiteral("wordCount"), m.wordCount}});
    }
    if (page.indexing) {
        const WebsitePageIndexing &i = *page.indexing;
        QJsonArray targets;
        for (const WebsiteCanonicalTargetResult &target : i.canonicalResults)
            targets.append(encodeCanonical(target));
        object.insert(QStringLiteral("indexing"),
                      QJsonObject{{QStringLiteral("canonicalURLs"), strings(i.canonicalURLs)},
                                  {QStringLiteral("htmlRobotsDirectives"), strings(i.htmlRobotsDirectives)},
                                  {QStringLiteral("httpRobotsDirectives"), strings(i.httpRobotsDirectives)},
                                  {QStringLiteral("canonicalResults"), targets}});
    }
    return object;
}

// Decoding: every helper throws DecodeFailure on a violation, caught once at the top.
QJsonValue member(const QJsonObject &object, const char *key)
{
    return object.value(QLatin1String(key));
}

QJsonObject objectOf(const QJsonValue &value)
{
    if (!value.isObject())
        throw DecodeFailure{};
    return value.toObject();
}

QJsonArray arrayAt(const QJsonObject &object, const char *key)
{
    const QJsonValue value = member(object, key);
    if (!value.isArray())
        throw DecodeFailure{};
    return value.toArray();
}

QString stringAt(const QJsonObject &object, const char *key)
{
    const QJsonValue value = member(object, key);
    if (!value.isString())
        throw DecodeFailure{};
    return value.toString();
}

bool boolAt(const QJsonObject &object, const char *key)
{
    const QJsonValue value = member(object, key);
    if (!value.isBool())
        throw DecodeFailure{};
    return value.toBool();
}

qint64 integerOf(const QJsonValue &value)
{
    if (!value.isDouble())
        throw DecodeFailure{};
    const double number = value.toDouble();
    if (number != std::floor(number) || std::abs(number) > 9.0e15)
        throw DecodeFailure{};
    return qint64(number);
}

qint64 integerAt(const QJsonObject &object, const char *key) { return integerOf(member(object, key)); }

QString urlOf(const QString &text)
{
    if (text.isEmpty() || !URLComponents::fromString(text))
        throw DecodeFailure{};
    return text;
}

QString urlAt(const QJsonObject &object, const char *key) { return urlOf(stringAt(object, key)); }

std::optional<QString> optionalString(const QJsonObject &object, const char *key)
{
    const QJsonValue value = member(object, key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isString())
        throw DecodeFailure{};
    return value.toString();
}

std::optional<QString> optionalURL(const QJsonObject &object, const char *key)
{
    auto text = optionalString(object, key);
    if (text)
        urlOf(*text);
    return text;
}

std::optional<qint64> optionalInteger(const QJsonObject &object, const char *key)
{
    const QJsonValue value = member(object, key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    return integerOf(value);
}

template<typename Parse>
auto stateAt(const QJsonObject &object, Parse &&parse) -> std::remove_reference_t<decltype(*parse(QString()))>
{
    const QJsonObject state = objectOf(member(object, "state"));
    std::optional<std::remove_reference_t<decltype(*parse(QString()))>> found;
    for (auto it = state.begin(); it != state.end(); ++it) {
        const auto value = parse(it.key());
        if (!value)
            continue;
        if (found || !it.value().isObject())
            throw DecodeFailure{};
        found = value;
    }
    if (!found)
        throw DecodeFailure{};
    return *found;
}

QStringList stringList(const QJsonArray &array)
{
    QStringList list;
    list.reserve(array.size());
    for (const QJsonValue &value : array) {
        if (!value.isString())
            throw DecodeFailure{};
        list.append(value.toString());
    }
    return list;
}

WebsiteLinkResult decodeLink(const QJsonObject &object)
{
    WebsiteLinkResult link;
    link.destinationURL = urlAt(object, "destinationURL");
    link.finalURL = optionalURL(object, "finalURL");
    const auto kind = linkKindFromRawValue(stringAt(object, "kind"));
    if (!kind)
        throw DecodeFailure{};
    link.kind = *kind;
    link.state = stateAt(object, linkStateFromCaseName);
    link.statusCode = optionalInteger(object, "statusCode");
    link.errorDescription = optionalString(object, "errorDescription");
    for (const QJsonValue &value : arrayAt(object, "occurrences")) {
        const QJsonObject o = objectOf(value);
        link.occurrences.append({urlAt(o, "sourceURL"), stringAt(o, "anchorText"), stringAt(o, "originalHref")});
    }
    return link;
}

WebsiteImageResult decodeImage(const QJsonObject &object)
{
    WebsiteImageResult image;
    image.imageURL = urlAt(object, "imageURL");
    image.finalURL = optionalURL(object, "finalURL");
    image.state = stateAt(object, linkStateFromCaseName);
    image.statusCode = optionalInteger(object, "statusCode");
    image.errorDescription = optionalString(object, "errorDescription");
    for (const QJsonValue &value : arrayAt(object, "occurrences")) {
        const QJsonObject o = objectOf(value);
        WebsiteImageOccurrence occurrence;
        occurrence.sourceURL = urlAt(o, "sourceURL");
        occurrence.imageURL = urlAt(o, "imageURL");
        occurrence.altText = optionalString(o, "altText");
        occurrence.hasAltAttribute = boolAt(o, "hasAltAttribute");
        occurrence.checksAltText = boolAt(o, "checksAltText");
        occurrence.originalSource = stringAt(o, "originalSource");
        image.occurrences.append(std::move(occurrence));
    }
    return image;
}

WebsiteCrawledPage decodePage(const QJsonObject &object)
{
    WebsiteCrawledPage page;
    page.requestedURL = urlAt(object, "requestedURL");
    page.finalURL = optionalURL(object, "finalURL");
    page.state = stateAt(object, pageStateFromCaseName);
    page.statusCode = optionalInteger(object, "statusCode");
    page.linksFound = optionalInteger(object, "linksFound");
    page.errorDescription = optionalString(object, "errorDescription");
    if (const QJsonValue value = member(object, "metadata"); !value.isUndefined() && !value.isNull()) {
        const QJsonObject m = objectOf(value);
        page.metadata = WebsitePageMetadata{stringList(arrayAt(m, "titles")), stringList(arrayAt(m, "descriptions")),
                                            stringList(arrayAt(m, "headings")), integerAt(m, "wordCount")};
    }
    if (const QJsonValue value = member(object, "indexing"); !value.isUndefined() && !value.isNull()) {
        const QJsonObject i = objectOf(value);
        WebsitePageIndexing indexing;
        for (const QString &url : stringList(arrayAt(i, "canonicalURLs")))
            indexing.canonicalURLs.append(urlOf(url));
        const QStringList html = stringList(arrayAt(i, "htmlRobotsDirectives"));
        const QStringList http = stringList(arrayAt(i, "httpRobotsDirectives"));
        indexing.htmlRobotsDirectives = QSet<QString>(html.cbegin(), html.cend());
        indexing.httpRobotsDirectives = QSet<QString>(http.cbegin(), http.cend());
        for (const QJsonValue &target : arrayAt(i, "canonicalResults")) {
            const QJsonObject t = objectOf(target);
            indexing.canonicalResults.append({urlAt(t, "url"), optionalURL(t, "finalURL"),
                                              optionalInteger(t, "statusCode"),
                                              optionalString(t, "errorDescription")});
        }
        page.indexing = std::move(indexing);
    }
    return page;
}

} // namespace

QByteArray WebsiteAuditSnapshot::encoded() const
{
    QJsonArray links, images, pages;
    for (const WebsiteLinkResult &link : results)
        links.append(encodeLink(link));
    for (const WebsiteImageResult &image : imageResults)
        images.append(encodeImage(image));
    for (const WebsiteCrawledPage &page : crawledPages)
        pages.append(encodePage(page));
    QJsonObject root{{QStringLiteral("results"), links},
                     {QStringLiteral("imageResults"), images},
                     {QStringLiteral("crawledPages"), pages},
                     {QStringLiteral("pagesCrawled"), pagesCrawled}};
    putOptional(root, "statusMessage", statusMessage);
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

std::optional<WebsiteAuditSnapshot> WebsiteAuditSnapshot::decoded(const QByteArray &json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject root = document.object();
    try {
        WebsiteAuditSnapshot snapshot;
        for (const QJsonValue &value : arrayAt(root, "results"))
            snapshot.results.append(decodeLink(objectOf(value)));
        for (const QJsonValue &value : arrayAt(root, "imageResults"))
            snapshot.imageResults.append(decodeImage(objectOf(value)));
        for (const QJsonValue &value : arrayAt(root, "crawledPages"))
            snapshot.crawledPages.append(decodePage(objectOf(value)));
        snapshot.statusMessage = optionalString(root, "statusMessage");
        snapshot.pagesCrawled = integerAt(root, "pagesCrawled");
        return snapshot;
    } catch (const DecodeFailure &) {
        return std::nullopt;
    }
}

WebsiteAuditSnapshotStore &WebsiteAuditSnapshotStore::shared()
{
    static WebsiteAuditSnapshotStore store;
    return store;
}

WebsiteAuditSnapshotStore::WebsiteAuditSnapshotStore()
    : m_queue(std::make_unique<SerialQueue>(QStringLiteral("website-audit-snapshots")))
{
}

WebsiteAuditSnapshotStore::~WebsiteAuditSnapshotStore() = default;

QString WebsiteAuditSnapshotStore::fileName(const QString &windowID)
{
    return QStringLiteral("websiteAuditResults.") + windowID + QStringLiteral(".json");
}

void WebsiteAuditSnapshotStore::save(WebsiteAuditSnapshot snapshot, const QString &path)
{
    m_queue->async([snapshot = std::move(snapshot), path] { saveNow(snapshot, path); });
}

void WebsiteAuditSnapshotStore::load(const QString &path, QObject *context,
                                     std::function<void(std::optional<WebsiteAuditSnapshot>)> done)
{
    QPointer<QObject> guard(context);
    m_queue->async([path, guard, done = std::move(done)] {
        auto snapshot = loadNow(path);
        QObject *target = guard.data();
        if (!target)
            return;
        QMetaObject::invokeMethod(target, [guard, done, snapshot = std::move(snapshot)]() mutable {
            if (guard)
                done(std::move(snapshot));
        }, Qt::QueuedConnection);
    });
}

void WebsiteAuditSnapshotStore::waitUntilIdle()
{
    m_queue->sync([] {});
}

bool WebsiteAuditSnapshotStore::saveNow(const WebsiteAuditSnapshot &snapshot, const QString &path)
{
    return !AtomicFile::write(path, snapshot.encoded());
}

std::optional<WebsiteAuditSnapshot> WebsiteAuditSnapshotStore::loadNow(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaximumFileSize)
        return std::nullopt;
    return WebsiteAuditSnapshot::decoded(file.readAll());
}

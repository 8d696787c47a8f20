#pragma once

#include <QByteArray>
#include <QStringList>

// Sitemap documents for tests.
inline QByteArray urlSet(const QStringList &pages, const QByteArray &lastmod = {})
{
    QByteArray xml
        = "<?xml version=\"1.0\"?><urlset xmlns=\"http://www.sitemaps.org/schemas/sitemap/0.9\">";
    for (const QString &page : pages) {
        xml += "<url><loc>" + page.toUtf8() + "</loc>";
        if (!lastmod.isEmpty())
            xml += "<lastmod>" + lastmod + "</lastmod>";
        xml += "</url>";
    }
    return xml + "</urlset>";
}

inline QByteArray sitemapIndex(const QStringList &children)
{
    QByteArray xml = "<sitemapindex>";
    for (const QString &child : children)
        xml += "<sitemap><loc>" + child.toUtf8() + "</loc></sitemap>";
    return xml + "</sitemapindex>";
}

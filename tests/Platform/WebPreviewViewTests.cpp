#include "Platform/WebPreviewView.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

using testing_support::spinEventLoop;
using testing_support::waitUntil;

namespace {

// The web engine wants its settings before the application object, which the test main makes.
[[maybe_unused]] const bool prepared = [] {
    WebPreviewView::prepareApplication();
    return true;
}();

// A page that is one big link, so a click anywhere follows it.
QString pageWithLink(const QString &href, const QString &extra = {})
{
    return QStringLiteral("<!DOCTYPE html><title>links</title><a id=l href=\"%1\" %2 "
                          "style=\"display:block;width:100vw;height:100vh\">follow</a>")
        .arg(href, extra);
}

class WebPreviewViewTest : public testing::Test
{
protected:
    WebPreviewViewTest()
    {
        view.setExternalOpener([this](const QUrl &url) { opened.append(url); });
        view.resize(400, 300);
        view.show();
    }

    // Shows HTML and waits for the load; returns its success.
    bool load(const QString &html, const QUrl &baseUrl = {})
    {
        QSignalSpy finished(&view, &QWebEngineView::loadFinished);
        view.setHtml(html, baseUrl);
        if (!finished.wait(20000))
            return false;
        return finished.takeFirst().at(0).toBool();
    }

    void click(QPoint at)
    {
        ASSERT_NE(view.focusProxy(), nullptr);
        QTest::mouseClick(view.focusProxy(), Qt::LeftButton, {}, at);
    }

    // Clicks at AT until a link reaches the opener: a page just loaded may not be laid out
    // yet, and a click on nothing does nothing.
    bool clickUntilOpened(QPoint at)
    {
        for (int attempt = 0; attempt < 20 && opened.isEmpty(); ++attempt) {
            click(at);
            waitUntil([&] { return !opened.isEmpty(); }, 500);
        }
        return !opened.isEmpty();
    }

    WebPreviewView view;
    QList<QUrl> opened;
};

} // namespace

TEST_F(WebPreviewViewTest, ShowsHtmlWithScriptsOnlyWhenTurnedOn)
{
    EXPECT_FALSE(view.isJavaScriptEnabled());
    const QString html = QStringLiteral(
        "<!DOCTYPE html><title>before</title><script>document.title = 'after';</script>");
    for (const bool javaScript : {false, true}) {
        SCOPED_TRACE(javaScript ? "JavaScript on" : "JavaScript off");
        view.setJavaScriptEnabled(javaScript);
        ASSERT_TRUE(load(html));
        EXPECT_TRUE(waitUntil([&] { return !view.title().isEmpty(); }));
        if (javaScript)
            EXPECT_TRUE(waitUntil([&] { return view.title() == u"after"; }));
        else
            EXPECT_EQ(view.title(), u"before");
    }
}

TEST_F(WebPreviewViewTest, KeepsNoCookiesOrStorageEvenWithScripts)
{
    view.setJavaScriptEnabled(true);
    const QString html = QStringLiteral(
        "<!DOCTYPE html><title>-</title><script>"
        "document.cookie = 'k=v';"
        "let storage = 'none';"
        "try { localStorage.setItem('k', 'v'); storage = localStorage.getItem('k') || 'none'; }"
        "catch (e) { storage = 'refused'; }"
        "document.title = 'cookie:' + (document.cookie || 'none') + ' storage:' + storage;"
        "</script>");
    // An http base gives the page an origin that could hold cookies.
    ASSERT_TRUE(load(html, QUrl(QStringLiteral("http://127.0.0.1:9/"))));
    ASSERT_TRUE(waitUntil([&] { return view.title().startsWith(u"cookie:"); }));
    EXPECT_TRUE(view.title().startsWith(u"cookie:none storage:")) << qPrintable(view.title());
    EXPECT_FALSE(view.title().endsWith(u"storage:v")) << qPrintable(view.title());
}

TEST_F(WebPreviewViewTest, HandsFollowedLinksToTheBrowser)
{
    const struct {
        const char *name;
        QString extra;
    } links[] = {{"a plain link", {}}, {"a link to a new window", QStringLiteral("target=_blank")}};
    for (const auto &link : links) {
        SCOPED_TRACE(link.name);
        opened.clear();
        const QUrl target(QStringLiteral("http://127.0.0.1:9/followed"));
        ASSERT_TRUE(load(pageWithLink(target.toString(), link.extra)));
        const QUrl shown = view.url();
        ASSERT_TRUE(clickUntilOpened(QPoint(200, 150)));
        spinEventLoop(200);
        EXPECT_EQ(opened.first(), target);
        for (const QUrl &url : std::as_const(opened))
            EXPECT_EQ(url, target);
        // The preview stays where it was.
        spinEventLoop(200);
        EXPECT_EQ(view.url(), shown);
        EXPECT_EQ(view.title(), u"links");
    }
}

TEST_F(WebPreviewViewTest, RefusesNavigationsNobodyFollowed)
{
    view.setJavaScriptEnabled(true);
    const struct {
        const char *name;
        QString html;
    } pages[] = {
        {"a script", QStringLiteral("<title>stay</title>"
                                    "<script>location.href = 'http://127.0.0.1:9/script';</script>")},
        {"a refresh", QStringLiteral("<title>stay</title>"
                                     "<meta http-equiv=refresh content=\"0;url=http://127.0.0.1:9/meta\">")},
    };
    for (const auto &page : pages) {
        SCOPED_TRACE(page.name);
        // The refused navigation may end the load as failed; the content stays all the same.
        QSignalSpy finished(&view, &QWebEngineView::loadFinished);
        view.setHtml(page.html);
        ASSERT_TRUE(finished.wait(20000));
        const QUrl shown = view.url();
        EXPECT_EQ(shown.scheme(), u"data");
        spinEventLoop(500);
        EXPECT_EQ(view.url(), shown);
        EXPECT_EQ(view.title(), u"stay");
    }
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(WebPreviewViewTest, NeverHandsOnLinksOutsideTheWeb)
{
    // A followed file link must not start whatever program opens that file. The web link
    // below it shows that clicks land: had the file link gone out, it would come first.
    const QUrl web(QStringLiteral("http://127.0.0.1:9/web"));
    ASSERT_TRUE(load(QStringLiteral(
        "<!DOCTYPE html><title>links</title><style>a{display:block;width:100vw;height:50vh}"
        "body{margin:0}</style><a href=\"file:///etc/hostname\">file</a><a href=\"%1\">web</a>")
                         .arg(web.toString())));
    const QUrl shown = view.url();
    spinEventLoop(300);
    click(QPoint(200, 60));
    spinEventLoop(300);
    ASSERT_TRUE(clickUntilOpened(QPoint(200, 240)));
    EXPECT_EQ(opened.first(), web);
    EXPECT_EQ(view.url(), shown);
    opened.clear();

    EXPECT_FALSE(view.openExternally(QUrl(QStringLiteral("brindlex://json?input=1"))));
    EXPECT_FALSE(view.openExternally(QUrl(QStringLiteral("javascript:alert(1)"))));
    EXPECT_TRUE(view.openExternally(QUrl(QStringLiteral("mailto:someone@example.org"))));
    EXPECT_EQ(opened.size(), 1);
}

TEST_F(WebPreviewViewTest, ShowsANoticeForContentBeyondTheEngineLimit)
{
    // The engine takes a data URL of at most 2 MiB: a 29-character prefix plus the
    // percent-encoded UTF-8, where "a" stays one byte and "<" takes three.
    const qsizetype room = 2 * 1024 * 1024 - 29;
    EXPECT_TRUE(WebPreviewView::fitsInPreview(QString(room, u'a')));
    EXPECT_FALSE(WebPreviewView::fitsInPreview(QString(room + 1, u'a')));
    EXPECT_TRUE(WebPreviewView::fitsInPreview(QString(room / 3, u'<')));
    EXPECT_FALSE(WebPreviewView::fitsInPreview(QString(room / 3 + 1, u'<')));

    // The largest that fits really loads.
    const QString head = QStringLiteral("<title>big</title>");
    const qsizetype headRoom = head.toUtf8().toPercentEncoding().size();
    ASSERT_TRUE(load(head + QString(room - headRoom, u'a')));
    EXPECT_EQ(view.title(), u"big");

    // One byte more shows the notice instead of a blank page.
    QSignalSpy finished(&view, &QWebEngineView::loadFinished);
    EXPECT_FALSE(view.setHtml(head + QString(room - headRoom + 1, u'a')));
    ASSERT_TRUE(finished.wait(20000));
    EXPECT_TRUE(finished.takeFirst().at(0).toBool());
    EXPECT_NE(view.title(), u"big");
}

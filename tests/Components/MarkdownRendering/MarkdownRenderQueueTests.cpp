// The live preview's render queue: one render per event-loop turn, newest text wins.
#include "Components/MarkdownRendering/MarkdownRenderQueue.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

TEST(MarkdownRenderQueue, RequestsInOneTurnAreOneRenderOfTheNewestText)
{
    MarkdownRenderQueue queue;
    QStringList shown;
    QObject::connect(&queue, &MarkdownRenderQueue::rendered, [&](const QString &html, const QString &) { shown.append(html); });
    for (int i = 0; i < 50; ++i)
        queue.request(QStringLiteral("# Draft %1").arg(i));
    ASSERT_TRUE(testing_support::waitUntil([&] { return queue.isIdle(); }));
    EXPECT_EQ(queue.renderCount(), 1);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].contains(QStringLiteral("Draft 49")));
}

TEST(MarkdownRenderQueue, ARequestDuringARenderIsRenderedNext)
{
    MarkdownRenderQueue queue;
    QStringList shown;
    QObject::connect(&queue, &MarkdownRenderQueue::rendered, [&](const QString &html, const QString &) {
        shown.append(html);
        if (shown.size() == 1)
            queue.request(QStringLiteral("second"));
    });
    queue.request(QStringLiteral("first"));
    ASSERT_TRUE(testing_support::waitUntil([&] { return shown.size() == 2 && queue.isIdle(); }));
    EXPECT_TRUE(shown[1].contains(QStringLiteral("second")));
    EXPECT_EQ(queue.renderCount(), 2);
}

TEST(MarkdownRenderQueue, QuotesTheBodyForAScriptWhenAsked)
{
    EXPECT_EQ(MarkdownRenderQueue::scriptLiteral(QStringLiteral("a\"b\n\\")), QStringLiteral("\"a\\\"b\\n\\\\\""));
    MarkdownRenderQueue queue;
    queue.setQuotesForScript(true);
    QString literal;
    QObject::connect(&queue, &MarkdownRenderQueue::rendered,
                     [&](const QString &, const QString &quoted) { literal = quoted; });
    queue.request(QStringLiteral("# Title"));
    ASSERT_TRUE(testing_support::waitUntil([&] { return !literal.isEmpty(); }));
    EXPECT_TRUE(literal.startsWith(u'"'));
    EXPECT_TRUE(literal.contains(QStringLiteral("<h1 id=\\\"title\\\">")));
}

#include "Platform/NotificationCenter.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QTimer>

#include <gtest/gtest.h>

using testing_support::waitUntil;

TEST(NotificationCenter, PostDeliversAtOnceWithTheObject)
{
    NotificationCenter center;
    QObject context;
    QVariant received;
    int calls = 0;
    center.addObserver(QStringLiteral("selectModule"), &context, [&](const auto &n) {
        received = n.object;
        ++calls;
    });
    center.addObserver(QStringLiteral("other"), &context, [&](const auto &) { calls += 100; });
    center.post(QStringLiteral("selectModule"), QStringLiteral("JSON Editor"));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(received.toString(), QStringLiteral("JSON Editor"));
}

TEST(NotificationCenter, ObserversEndWithTheirContextOrToken)
{
    NotificationCenter center;
    int calls = 0;
    auto *context = new QObject;
    center.addObserver(QStringLiteral("n"), context, [&](const auto &) { ++calls; });
    const quint64 token = center.addObserver(QStringLiteral("n"), nullptr, [&](const auto &) { calls += 10; });
    center.post(QStringLiteral("n"));
    EXPECT_EQ(calls, 11);
    delete context;
    center.removeObserver(token);
    center.post(QStringLiteral("n"));
    EXPECT_EQ(calls, 11);
    EXPECT_EQ(center.observerCount(QStringLiteral("n")), 0);
}

TEST(NotificationCenter, AHandlerMayRemoveAnotherObserverDuringDelivery)
{
    NotificationCenter center;
    auto *second = new QObject;
    int secondCalls = 0;
    QObject first;
    center.addObserver(QStringLiteral("n"), &first, [&](const auto &) { delete second; });
    center.addObserver(QStringLiteral("n"), second, [&](const auto &) { ++secondCalls; });
    center.post(QStringLiteral("n"));
    EXPECT_EQ(secondCalls, 0);
}

TEST(NotificationCenter, TimingWordsKeepTheirOrder)
{
    NotificationCenter center;
    QObject context;
    QStringList events;
    for (const char *name : {"now", "next", "idle", "later"})
        center.addObserver(QString::fromLatin1(name), &context,
                           [&](const auto &n) { events.append(n.name); });

    center.postWhenIdle(QStringLiteral("idle"));
    center.postAfter(0.05, QStringLiteral("later"));
    center.postNextTurn(QStringLiteral("next"));
    // Work queued after the idle post still runs before it: the idle post waits for a quiet loop.
    for (int i = 0; i < 5; ++i)
        QMetaObject::invokeMethod(&context, [&events, i] { events.append(QStringLiteral("work%1").arg(i)); },
                                  Qt::QueuedConnection);
    center.post(QStringLiteral("now"));
    EXPECT_EQ(events, QStringList{QStringLiteral("now")});

    ASSERT_TRUE(waitUntil([&] { return events.contains(QStringLiteral("later")); }, 3000));
    const qsizetype idle = events.indexOf(QStringLiteral("idle"));
    ASSERT_GE(idle, 0);
    EXPECT_LT(events.indexOf(QStringLiteral("next")), idle);
    for (int i = 0; i < 5; ++i)
        EXPECT_LT(events.indexOf(QStringLiteral("work%1").arg(i)), idle);
    EXPECT_EQ(events.last(), QStringLiteral("later"));
}

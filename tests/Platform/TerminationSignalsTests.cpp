// Its own process: the test quits the application's event loop the way SIGTERM does.
#include "Components/CodeEditor/CodeEditorTextView.h"
#include "Components/CodeEditor/CodeEditorView.h"
#include "Platform/TerminationSignals.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>

TEST(TerminationSignals, ASignalArrivesOnTheMainThreadInsteadOfEndingTheProcess)
{
    TerminationSignals handler;
    ASSERT_TRUE(handler.install());
    QSignalSpy received(&handler, &TerminationSignals::received);
    ASSERT_EQ(::raise(SIGHUP), 0);
    ASSERT_TRUE(testing_support::waitUntil([&] { return !received.isEmpty(); }));
    EXPECT_EQ(received.takeFirst().at(0).toInt(), SIGHUP);
}

// SIGTERM while typing: the text typed since the last quiet second reaches the tool before the
// application quits.
TEST(TerminationSignals, SigtermWhileTypingDeliversThePendingTextAndQuits)
{
    TerminationSignals::quitApplicationOnTermination();
    CodeEditorView editor;
    editor.resize(400, 200);
    editor.show();
    editor.textView()->setFocus();
    QStringList idle;
    editor.setOnIdleTextChange([&](const QString &text) { idle.append(text); });
    editor.setText(QStringLiteral("{}"));
    QTimer::singleShot(0, [&] {
        QTest::keyClicks(editor.textView(), QStringLiteral("typed"));
        ::raise(SIGTERM);
    });
    const int status = QApplication::exec();
    EXPECT_EQ(status, 0);
    ASSERT_EQ(idle.size(), 1);
    EXPECT_TRUE(idle.first().contains(QStringLiteral("typed"))) << idle.first().toStdString();
}

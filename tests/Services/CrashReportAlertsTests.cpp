// The crash-report alerts as real modal windows under the offscreen platform.
#include "Services/CrashReportAlerts.h"
#include "Services/QtPrinters.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

struct Seen
{
    QString text;
    QString informative;
    QStringList buttons;
    QString defaultButton;
};

// Answers the next modal alert with the button labelled ANSWER, noting what it showed.
void answerNextAlert(const QString &answer, Seen *seen)
{
    QTimer::singleShot(0, [answer, seen] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box) {
            answerNextAlert(answer, seen);
            return;
        }
        seen->text = box->text();
        seen->informative = box->informativeText();
        for (QAbstractButton *button : box->buttons())
            seen->buttons.append(button->text());
        seen->defaultButton = box->defaultButton() ? box->defaultButton()->text() : QString();
        for (QAbstractButton *button : box->buttons()) {
            if (button->text() == answer)
                button->click();
        }
    });
}

} // namespace

TEST(CrashReportAlerts, AsksToSendTheReport)
{
    CrashReportAlerts alerts;
    for (const QString &answer : {QStringLiteral("Send Report…"), QStringLiteral("Not Now")}) {
        Seen seen;
        answerNextAlert(answer, &seen);
        EXPECT_EQ(alerts.askToSendReport(QStringLiteral("support@brindlex.app")),
                  answer == QStringLiteral("Send Report…"));
        EXPECT_EQ(seen.text, QStringLiteral("Brindlex quit unexpectedly"));
        EXPECT_EQ(
            seen.informative,
            QStringLiteral("A crash report was saved. Send it to support@brindlex.app so we can "
                           "investigate the problem? You can review the email before it is sent."));
        EXPECT_TRUE(seen.buttons.contains(QStringLiteral("Send Report…")));
        EXPECT_TRUE(seen.buttons.contains(QStringLiteral("Not Now")));
        EXPECT_EQ(seen.defaultButton, QStringLiteral("Send Report…"));
    }
}

TEST(CrashReportAlerts, OffersToRevealTheReport)
{
    CrashReportAlerts alerts;
    Seen seen;
    answerNextAlert(QStringLiteral("Cancel"), &seen);
    EXPECT_FALSE(alerts.askToRevealReport(QStringLiteral("support@brindlex.app")));
    EXPECT_EQ(seen.text, QStringLiteral("Unable to compose email"));
    EXPECT_EQ(
        seen.informative,
        QStringLiteral("No email sharing service is available. You can reveal the crash report "
                       "and attach it manually when contacting support@brindlex.app."));
    EXPECT_TRUE(seen.buttons.contains(QStringLiteral("Reveal Crash Report")));

    Seen again;
    answerNextAlert(QStringLiteral("Reveal Crash Report"), &again);
    EXPECT_TRUE(alerts.askToRevealReport(QStringLiteral("support@brindlex.app")));
}

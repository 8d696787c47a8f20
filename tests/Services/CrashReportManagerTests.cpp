// The crash-report prompt over a folder of sample reports, with a stand-in for the alerts and
// a stand-in xdg-email (a real script on PATH) that records what it was given.
#include "Platform/StorageLocations.h"
#include "Platform/UserDefaults.h"
#include "Services/CrashReportManager.h"
#include "Services/QtPrinters.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QString kBundle = QStringLiteral("com.morvatel.brindlex");

class RecordingPresenter final : public CrashReportManager::Presenter
{
public:
    bool askToSendReport(const QString &supportEmail) override
    {
        sendQuestions.append(supportEmail);
        return send;
    }
    bool askToRevealReport(const QString &supportEmail) override
    {
        revealQuestions.append(supportEmail);
        return false;
    }

    bool send = true;
    QStringList sendQuestions;
    QStringList revealQuestions;
};

class CrashReportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        UserDefaults::standard().remove(
            QString::fromLatin1(CrashReportManager::kSeenReportsDefaultsKey));
        UserDefaults::standard().setString(
            QString::fromLatin1(CrashReportManager::kDirectoryDefaultsKey), reports.path());
        manager.setPresenter(&presenter);
        manager.setVersions(QStringLiteral("1.2"), QStringLiteral("45"));
        // A PATH with only our stand-in xdg-email.
        previousPath = qgetenv("PATH");
        qputenv("PATH", bin.path().toLocal8Bit());
    }
    void TearDown() override { qputenv("PATH", previousPath); }

    // A report of this application, touched MINUTES_AGO minutes in the past.
    QString addReport(const QString &name, int minutesAgo, const QByteArray &content = {})
    {
        const QString path = reports.filePath(name);
        const QByteArray body = content.isEmpty()
            ? QByteArray("{\"app_name\":\"Brindlex\",\"bundleID\":\"com.morvatel.brindlex\"}\n{"
                         "\"crash\":1}\n")
            : content;
        EXPECT_TRUE(testing_support::writeFile(path, body));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadWrite));
        EXPECT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(-60 * minutesAgo),
                                     QFileDevice::FileModificationTime));
        return path;
    }

    void installComposer(int exitCode)
    {
        const QString script
            = QStringLiteral(
                  "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\0' \"$a\"; done > '%1'\nexit %2\n")
                  .arg(bin.filePath(QStringLiteral("arguments")))
                  .arg(exitCode);
        const QString path = bin.filePath(QStringLiteral("xdg-email"));
        ASSERT_TRUE(testing_support::writeFile(path, script.toUtf8()));
        QFile::setPermissions(
            path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    QStringList composerArguments() const
    {
        const QByteArray recorded
            = testing_support::readFile(bin.filePath(QStringLiteral("arguments")));
        QStringList arguments;
        for (const QByteArray &part : recorded.split('\0'))
            arguments.append(QString::fromUtf8(part));
        if (!arguments.isEmpty())
            arguments.removeLast(); // after the last NUL
        return arguments;
    }

    QStringList seen() const
    {
        return UserDefaults::standard()
            .stringArray(QString::fromLatin1(CrashReportManager::kSeenReportsDefaultsKey))
            .value_or(QStringList {QStringLiteral("<none>")});
    }

    QTemporaryDir reports;
    QTemporaryDir bin;
    QByteArray previousPath;
    RecordingPresenter presenter;
    CrashReportManager manager {QStringLiteral("support@brindlex.app")};
};

} // namespace

TEST(CrashReportManager, RecognisesThisApplicationsReports)
{
    QTemporaryDir dir;
    struct Case
    {
        const char *name;
        QByteArray content;
        bool expected;
    };
    const std::vector<Case> cases = {
        {"a.ips", "{\"bundleID\":\"com.morvatel.brindlex\",\"app_version\":\"1.0\"}\nrest", true},
        {"b.IPS", "{\"bundleID\":\"com.morvatel.brindlex\"}\nrest", true},
        // A JSON header without the member decides: no, whatever follows.
        {"c.ips", "{\"name\":\"Brindlex\"}\nIdentifier: com.morvatel.brindlex\n", false},
        {"d.ips", "{\"bundleID\":42}\nIdentifier: com.morvatel.brindlex\n", false},
        {"e.ips", "{\"bundleID\":\"com.example.other\"}\nrest", false},
        // A first line that is not a JSON object falls back to the text lines.
        {"f.ips", "not json\nIdentifier: com.morvatel.brindlex\n", true},
        {"g.ips", "[1]\nidentifier:com.morvatel.brindlex\r\n", true},
        {"h.crash", "Process: Brindlex\nIdentifier:      com.morvatel.brindlex\nVersion: 1.0\n",
         true},
        {"i.crash", "Identifier: com.example.other\n", false},
        {"j.crash", "Identifier:\ncom.morvatel.brindlex\n", false},
        {"k.crash", "Bundle Identifier: com.morvatel.brindlex\n", false},
        {"l.crash", QByteArray("Identifier: com.morvatel.brindlex\n\xff"), false}, // not UTF-8
        {"m.crash", "  IDENTIFIER  :  com.morvatel.brindlex  \n", true},
    };
    for (const Case &c : cases) {
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        ASSERT_TRUE(testing_support::writeFile(path, c.content));
        EXPECT_EQ(CrashReportManager::isBrindlexCrashReport(path, kBundle), c.expected) << c.name;
    }
    EXPECT_FALSE(CrashReportManager::isBrindlexCrashReport(dir.filePath(QStringLiteral("a.ips")),
                                                           QString()));
    EXPECT_FALSE(CrashReportManager::isBrindlexCrashReport(
        dir.filePath(QStringLiteral("missing.ips")), kBundle));
}

TEST_F(CrashReportTest, TheDefaultFolderIsTheStateFolders)
{
    UserDefaults::standard().remove(QString::fromLatin1(CrashReportManager::kDirectoryDefaultsKey));
    EXPECT_EQ(manager.reportsDirectory(), StorageLocations::crashReportsDirectory());
    EXPECT_TRUE(manager.matchingCrashReports().isEmpty()); // the folder does not exist
}

TEST_F(CrashReportTest, ListsOnlyThisApplicationsReportsNewestFirst)
{
    addReport(QStringLiteral("old.ips"), 30);
    addReport(QStringLiteral("new.crash"), 5, "Identifier: com.morvatel.brindlex\n");
    addReport(QStringLiteral("other.ips"), 1, "{\"bundleID\":\"com.example.other\"}\n");
    addReport(QStringLiteral("notes.txt"), 1, "Identifier: com.morvatel.brindlex\n");
    addReport(QStringLiteral(".hidden.ips"), 1);
    QStringList names;
    for (const QString &path : manager.matchingCrashReports())
        names.append(QFileInfo(path).fileName());
    EXPECT_EQ(names, (QStringList {QStringLiteral("new.crash"), QStringLiteral("old.ips")}));
}

TEST_F(CrashReportTest, ReportsPresentAtTheFirstRunAreNeverOffered)
{
    addReport(QStringLiteral("b.ips"), 10);
    addReport(QStringLiteral("a.ips"), 5);
    manager.presentPendingCrashReportIfNeeded();
    EXPECT_TRUE(presenter.sendQuestions.isEmpty());
    EXPECT_EQ(seen(),
              (QStringList {QStringLiteral("a.ips"), QStringLiteral("b.ips")})); // newest first

    manager.presentPendingCrashReportIfNeeded();
    EXPECT_TRUE(presenter.sendQuestions.isEmpty());
}

TEST_F(CrashReportTest, OnlyTheNewestNewReportIsOfferedAndAllAreMarkedSeen)
{
    UserDefaults::standard().set(
        QString::fromLatin1(CrashReportManager::kSeenReportsDefaultsKey),
        QStringList {QStringLiteral("gone.ips"), QStringLiteral("z-old.ips")});
    addReport(QStringLiteral("z-old.ips"), 60);
    addReport(QStringLiteral("m.ips"), 20);
    const QString newest = addReport(QStringLiteral("n.IPS"), 2);
    addReport(QStringLiteral("other.ips"), 1, "{\"bundleID\":\"com.example.other\"}\n");
    installComposer(0);

    QSignalSpy finished(&manager, &CrashReportManager::composeFinished);
    manager.presentPendingCrashReportIfNeeded();
    EXPECT_EQ(presenter.sendQuestions, QStringList {QStringLiteral("support@brindlex.app")});
    EXPECT_EQ(seen(),
              (QStringList {QStringLiteral("gone.ips"), QStringLiteral("m.ips"),
                            QStringLiteral("n.IPS"), QStringLiteral("z-old.ips")}));

    ASSERT_TRUE(finished.wait(10000));
    EXPECT_TRUE(finished.first().first().toBool());
    const QStringList arguments = composerArguments();
    ASSERT_EQ(arguments.size(), 8);
    EXPECT_EQ(arguments.mid(0, 3),
              (QStringList {QStringLiteral("--utf8"), QStringLiteral("--subject"),
                            QStringLiteral("Brindlex crash report")}));
    EXPECT_EQ(arguments[3], QStringLiteral("--body"));
    EXPECT_TRUE(arguments[4].startsWith(QStringLiteral("Hello,\n\nBrindlex quit unexpectedly.")));
    EXPECT_TRUE(arguments[4].contains(QStringLiteral("Brindlex version: 1.2 (45)\n")));
    EXPECT_TRUE(arguments[4].endsWith(QLatin1Char('\n')));
    EXPECT_EQ(arguments[5], QStringLiteral("--attach"));
    EXPECT_EQ(arguments[6], QFileInfo(newest).absoluteFilePath());
    EXPECT_EQ(arguments[7], QStringLiteral("support@brindlex.app"));
    EXPECT_TRUE(presenter.revealQuestions.isEmpty());

    // Nothing new next time.
    manager.presentPendingCrashReportIfNeeded();
    EXPECT_EQ(presenter.sendQuestions.size(), 1);
}

TEST_F(CrashReportTest, NotNowSendsNothingButStillMarksTheReport)
{
    UserDefaults::standard().set(QString::fromLatin1(CrashReportManager::kSeenReportsDefaultsKey),
                                 QStringList());
    addReport(QStringLiteral("a.ips"), 1);
    installComposer(0);
    presenter.send = false;
    manager.presentPendingCrashReportIfNeeded();
    EXPECT_EQ(presenter.sendQuestions.size(), 1);
    testing_support::spinEventLoop(200);
    EXPECT_FALSE(QFileInfo::exists(bin.filePath(QStringLiteral("arguments"))));
    EXPECT_EQ(seen(), QStringList {QStringLiteral("a.ips")});
}

TEST_F(CrashReportTest, AStoredValueThatIsNotAListCountsAsEmpty)
{
    UserDefaults::standard().setString(
        QString::fromLatin1(CrashReportManager::kSeenReportsDefaultsKey), QStringLiteral("a.ips"));
    addReport(QStringLiteral("a.ips"), 1);
    presenter.send = false;
    manager.presentPendingCrashReportIfNeeded();
    EXPECT_EQ(presenter.sendQuestions.size(), 1);
}

TEST_F(CrashReportTest, WithoutAWorkingMailComposerTheRevealQuestionComes)
{
    const QString report = addReport(QStringLiteral("a.ips"), 1);
    manager.composeEmail(report); // no xdg-email on PATH
    EXPECT_EQ(presenter.revealQuestions, QStringList {QStringLiteral("support@brindlex.app")});

    installComposer(3); // xdg-email: "a required tool could not be found"
    QSignalSpy finished(&manager, &CrashReportManager::composeFinished);
    manager.composeEmail(report);
    ASSERT_TRUE(finished.wait(10000));
    EXPECT_FALSE(finished.first().first().toBool());
    EXPECT_EQ(presenter.revealQuestions.size(), 2);
}

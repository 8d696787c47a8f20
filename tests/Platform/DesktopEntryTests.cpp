// The desktop entry installer (scripts/install-desktop-entry.sh), run for real into temporary
// XDG folders, with the entry then launched by GLib's own desktop-file code.
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

using testing_support::readFile;
using testing_support::waitUntil;
using testing_support::writeFile;

namespace {

const QString kEntryName = QStringLiteral("com.morvatel.brindlex.desktop");

class DesktopEntryInstaller : public testing::Test
{
protected:
    QString dataHome() const { return m_root.path() + QStringLiteral("/data"); }
    QString configHome() const { return m_root.path() + QStringLiteral("/config"); }
    QString entryPath() const { return dataHome() + QStringLiteral("/applications/") + kEntryName; }

    // A stand-in for the application that writes its arguments, one a line, to RECORD.
    QString fakeBinary(const QString &folderName, const QString &record)
    {
        const QString folder = m_root.path() + u'/' + folderName;
        const QString path = folder + QStringLiteral("/brindlex");
        QString recordQuoted = record;
        recordQuoted.replace(u'\'', QStringLiteral("'\\''"));
        writeFile(path,
                  QStringLiteral("#!/bin/sh\nfor a in \"$0\" \"$@\"; do printf '%s\\n' \"$a\"; done"
                                 " > '%1.tmp' && mv '%1.tmp' '%1'\n")
                      .arg(recordQuoted)
                      .toUtf8());
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }

    QProcessEnvironment environment(const QString &path = {}) const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_DATA_HOME"), dataHome());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome());
        environment.insert(QStringLiteral("HOME"), m_root.path() + QStringLiteral("/home"));
        if (!path.isEmpty())
            environment.insert(QStringLiteral("PATH"), path);
        return environment;
    }

    // Runs the installer; returns its exit code, or -1 when it did not finish.
    int install(const QString &binary, const QString &path = {})
    {
        QProcess process;
        process.setProcessEnvironment(environment(path));
        process.start(
            QStringLiteral("/bin/bash"),
            {QStringLiteral(BRINDLEX_SOURCE_DIR "/scripts/install-desktop-entry.sh"), binary});
        if (!process.waitForFinished(60000))
            return -1;
        m_output = process.readAllStandardOutput() + process.readAllStandardError();
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }

    [[nodiscard]] QString execLine() const
    {
        const QStringList lines = QString::fromUtf8(readFile(entryPath())).split(u'\n');
        for (const QString &line : lines) {
            if (line.startsWith(QStringLiteral("Exec=")))
                return line;
        }
        return {};
    }

    QTemporaryDir m_root;
    QByteArray m_output;
};

} // namespace

TEST_F(DesktopEntryInstaller, EntryLaunchesTheBinaryWithTheLinkWhateverItsPath)
{
    const QString gio = QStandardPaths::findExecutable(QStringLiteral("gio"));
    ASSERT_FALSE(gio.isEmpty()) << "gio (libglib2.0-bin) is needed to launch the entry";
    const QString link = QStringLiteral("brindlex://json?input=%7B%7D");
    const QString folders[] = {
        QStringLiteral("plain"),           QStringLiteral("with space"),
        QStringLiteral("dollar$HOME"),     QStringLiteral("back\\slash"),
        QStringLiteral("quote\"and`tick"), QStringLiteral("apostrophe's;amp&"),
    };
    for (const QString &folder : folders) {
        SCOPED_TRACE(qPrintable(folder));
        const QString record
            = m_root.path() + QStringLiteral("/launched-") + QString::number(qHash(folder));
        const QString binary = fakeBinary(folder, record);
        ASSERT_EQ(install(binary), 0) << m_output.constData();

        QProcess launch;
        launch.setProcessEnvironment(environment());
        launch.start(gio, {QStringLiteral("launch"), entryPath(), link});
        ASSERT_TRUE(launch.waitForFinished(30000));
        ASSERT_EQ(launch.exitCode(), 0) << launch.readAllStandardError().constData();
        ASSERT_TRUE(waitUntil([&] { return QFileInfo::exists(record); }, 10000));
        EXPECT_EQ(QString::fromUtf8(readFile(record)), binary + u'\n' + link + u'\n');
    }
}

TEST_F(DesktopEntryInstaller, WritesAPercentSignAsALiteral)
{
    // GLib cannot start such a path at all, so only the text is checked: "%" is doubled, since a
    // single one starts a field code.
    const QString binary
        = fakeBinary(QStringLiteral("100%done"), m_root.path() + QStringLiteral("/r"));
    ASSERT_EQ(install(binary), 0) << m_output.constData();
    EXPECT_EQ(execLine(), QStringLiteral("Exec=\"%1/100%%done/brindlex\" %U").arg(m_root.path()));
}

TEST_F(DesktopEntryInstaller, RegistersTheSchemeAndHttpFilesAndCanRunAgain)
{
    const QString binary = fakeBinary(QStringLiteral("bin"), m_root.path() + QStringLiteral("/r"));
    ASSERT_EQ(install(binary), 0) << m_output.constData();
    const QByteArray firstEntry = readFile(entryPath());
    ASSERT_EQ(install(binary), 0) << m_output.constData();
    EXPECT_EQ(readFile(entryPath()), firstEntry);

    const QString entry = QString::fromUtf8(firstEntry);
    for (const char *type : {"x-scheme-handler/brindlex", "application/json", "text/csv",
                             "text/markdown", "text/html", "text/x-http-request"})
        EXPECT_TRUE(entry.contains(QLatin1String(type) + u';')) << type;
    EXPECT_TRUE(readFile(dataHome() + QStringLiteral("/mime/globs2"))
                    .contains("text/x-http-request:*.http"));
    EXPECT_TRUE(QFileInfo::exists(
        dataHome() + QStringLiteral("/icons/hicolor/scalable/apps/com.morvatel.brindlex.svg")));

    const QByteArray defaults = readFile(configHome() + QStringLiteral("/mimeapps.list"));
    EXPECT_EQ(defaults.count("x-scheme-handler/brindlex=com.morvatel.brindlex.desktop"), 1)
        << defaults.constData();
    // The user's own choice for documents is left alone.
    EXPECT_FALSE(defaults.contains("text/html=")) << defaults.constData();

    QProcess validate;
    validate.start(QStringLiteral("desktop-file-validate"), {entryPath()});
    ASSERT_TRUE(validate.waitForFinished(30000));
    EXPECT_EQ(validate.exitCode(), 0);
    EXPECT_EQ(validate.readAllStandardOutput(), QByteArray());
}

TEST_F(DesktopEntryInstaller, SucceedsWithoutTheDesktopTools)
{
    // Only the basic commands the script itself needs.
    const QString bin = m_root.path() + QStringLiteral("/bare-bin");
    QDir().mkpath(bin);
    for (const char *tool : {"dirname", "basename", "mktemp", "cat", "chmod", "mv", "mkdir"}) {
        const QString target = QStandardPaths::findExecutable(QLatin1String(tool));
        ASSERT_FALSE(target.isEmpty()) << tool;
        ASSERT_TRUE(QFile::link(target, bin + u'/' + QLatin1String(tool)));
    }
    const QString binary = fakeBinary(QStringLiteral("bin"), m_root.path() + QStringLiteral("/r"));
    ASSERT_EQ(install(binary, bin), 0) << m_output.constData();
    EXPECT_TRUE(QFileInfo::exists(entryPath()));
    EXPECT_FALSE(QFileInfo::exists(configHome() + QStringLiteral("/mimeapps.list")));
}

TEST_F(DesktopEntryInstaller, RefusesAMissingBinary)
{
    EXPECT_NE(install(m_root.path() + QStringLiteral("/nothing/brindlex")), 0);
    EXPECT_TRUE(m_output.contains("no executable")) << m_output.constData();
    EXPECT_FALSE(QFileInfo::exists(entryPath()));
}

TEST_F(DesktopEntryInstaller, OffersTheShortcutsAsDesktopActions)
{
    const QString binary
        = fakeBinary(QStringLiteral("with space"), m_root.path() + QStringLiteral("/r"));
    ASSERT_EQ(install(binary), 0) << m_output.constData();
    const QString entry = QString::fromUtf8(readFile(entryPath()));
    EXPECT_TRUE(entry.contains(
        QStringLiteral("\nActions=domain-whois;ip-location;dns-lookup;dns-propagation;\n")));
    const struct
    {
        const char *id, *name, *link;
    } actions[] = {
        {"domain-whois", "Domain Whois", "brindlex://whois?query="},
        {"ip-location", "IP Location", "brindlex://ip-location?address="},
        {"dns-lookup", "DNS Lookup", "brindlex://dns-inspector?mode=lookup&query=&type=All"},
        {"dns-propagation", "DNS Propagation",
         "brindlex://dns-inspector?mode=propagation&query=&type=A"},
    };
    for (const auto &action : actions) {
        SCOPED_TRACE(action.id);
        const QString group = QStringLiteral("[Desktop Action %1]\nName=%2\n")
                                  .arg(QLatin1String(action.id), QLatin1String(action.name));
        const qsizetype at = entry.indexOf(group);
        ASSERT_GE(at, 0);
        // Each action starts the installed binary with its link as one argument.
        EXPECT_TRUE(entry.mid(at).contains(
            QStringLiteral("\nExec=\"%1\" \"%2\"\n").arg(binary, QLatin1String(action.link))));
    }
}

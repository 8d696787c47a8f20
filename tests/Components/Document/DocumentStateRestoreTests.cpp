// Windows saved by the document tools before they shared one session come back whole: a state
// folder written then (tests/fixtures/document-state) is restored by today's models.
#include "Components/Document/DocumentSession.h"
#include "Modules/Data/CSV/CSVEditorViewModel.h"
#include "Modules/Data/Converter/ConverterViewModel.h"
#include "Modules/Data/JSON/JSONDocumentSession.h"
#include "Modules/Data/JSON/JSONViewModel.h"
#include "Modules/Text/HTMLEditor/HTMLEditorViewModel.h"
#include "Modules/Text/MarkdownEditor/MarkdownViewModel.h"
#include "Platform/UserDefaults.h"
#include "support/FakeDocumentHost.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <gtest/gtest.h>

namespace {

const QString kWrittenRoot = QStringLiteral("/tmp/brindlex-state-fixture");
const QString kBullet = QStringLiteral(" \u2022");

class RestoreFromEarlierState : public testing::Test
{
protected:
    testing_support::TemporaryXdgFolders folders;
    FakeDocumentHost host;
    std::unique_ptr<UserDefaults> defaults;

    void SetUp() override
    {
        const QString fixture = QStringLiteral(BRINDLEX_FIXTURES_DIR "/document-state");
        // The folder as the earlier build left it, moved to this test's own root: the paths it
        // holds are rewritten to match.
        const QList<std::pair<QString, QString>> parts {
            {QStringLiteral("/config"), folders.configHome()},
            {QStringLiteral("/data"), folders.dataHome()},
            {QStringLiteral("/files"), folders.root() + QStringLiteral("/files")},
        };
        for (const auto &[from, to] : parts) {
            QDirIterator it(fixture + from, QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString source = it.next();
                const QString target = to + source.mid(fixture.size() + from.size());
                QDir().mkpath(QFileInfo(target).absolutePath());
                QByteArray bytes = testing_support::readFile(source);
                bytes.replace(kWrittenRoot.toUtf8(), folders.root().toUtf8());
                ASSERT_TRUE(testing_support::writeFile(target, bytes));
            }
        }
        defaults = std::make_unique<UserDefaults>(folders.configHome() + QStringLiteral("/defaults.json"));
    }
    QString boundFile(const char *name) const { return folders.root() + QStringLiteral("/files/") + QLatin1String(name); }
};

TEST_F(RestoreFromEarlierState, HTMLWindowsKeepTheirDraftsFilesEditsAndSwitches)
{
    HTMLEditorViewModel untitled(QStringLiteral("11111111-1111-4111-8111-111111111111"), &host, *defaults,
                                 HTMLTextCommandServices {});
    untitled.appear();
    EXPECT_EQ(untitled.input(), QStringLiteral("\uFEFF<p>untitled draft \u2713</p>\r\n<p>second line</p>"));
    EXPECT_FALSE(untitled.currentFilePath());
    EXPECT_EQ(untitled.viewTitle(), QStringLiteral("HTML Editor (Untitled Draft)") + kBullet);
    EXPECT_TRUE(untitled.hasUnsavedChanges());
    EXPECT_TRUE(untitled.showPreview());
    EXPECT_FALSE(untitled.wordWrap());
    EXPECT_TRUE(untitled.showLineNumbers());

    HTMLEditorViewModel bound(QStringLiteral("22222222-2222-4222-8222-222222222222"), &host, *defaults,
                              HTMLTextCommandServices {});
    bound.appear();
    EXPECT_EQ(bound.input(), QStringLiteral("<!doctype html>\n<p>saved page</p>\n<p>unsaved edit</p>\n"));
    EXPECT_EQ(bound.currentFilePath(), std::optional<QString>(boundFile("page.html")));
    EXPECT_EQ(bound.viewTitle(), QStringLiteral("page.html") + kBullet);
    EXPECT_TRUE(bound.hasUnsavedChanges());
    EXPECT_FALSE(bound.showLineNumbers());
    ASSERT_EQ(bound.recentFiles().size(), 1);
    EXPECT_EQ(bound.recentFiles().front().path, boundFile("page.html"));
    EXPECT_TRUE(bound.didLoadTemplate());
}

TEST_F(RestoreFromEarlierState, MarkdownWindowsKeepTheirDraftsFilesEditsAndSwitches)
{
    MarkdownViewModel untitled(QStringLiteral("33333333-3333-4333-8333-333333333333"), &host, *defaults);
    untitled.appear();
    EXPECT_EQ(untitled.input(), QStringLiteral("\uFEFF# Untitled notes\n\n- \u00e9t\u00e9\n"));
    EXPECT_FALSE(untitled.currentFilePath());
    EXPECT_EQ(untitled.viewTitle(), QStringLiteral("Markdown Editor (Untitled Draft)"));
    EXPECT_TRUE(untitled.hasUnsavedChanges());
    EXPECT_TRUE(untitled.synchronizeScrolling());

    MarkdownViewModel bound(QStringLiteral("44444444-4444-4444-8444-444444444444"), &host, *defaults);
    bound.appear();
    EXPECT_EQ(bound.input(), QStringLiteral("# Saved notes\n\nOn disk.\n\nAnd an unsaved line.\n"));
    EXPECT_EQ(bound.currentFilePath(), std::optional<QString>(boundFile("notes.md")));
    EXPECT_EQ(bound.viewTitle(), QStringLiteral("notes.md") + kBullet);
    EXPECT_TRUE(bound.hasUnsavedChanges());
    EXPECT_FALSE(bound.showPreview());
    ASSERT_EQ(bound.recentFiles().size(), 1);
    EXPECT_EQ(bound.recentFiles().front().path, boundFile("notes.md"));
}

TEST_F(RestoreFromEarlierState, JSONWindowsKeepTheirDraftsFilesAndSwitches)
{
    JSONViewModel untitled(QStringLiteral("55555555-5555-4555-8555-555555555555"), &host, *defaults);
    untitled.restore();
    ASSERT_TRUE(testing_support::waitUntil([&untitled] { return !untitled.isLoading(); }));
    EXPECT_EQ(untitled.session()->committedText(), QStringLiteral("{\"draft\": [1, 2, 3], \"name\": \"\u00e9\"}"));
    EXPECT_FALSE(untitled.currentFilePath());

    JSONViewModel bound(QStringLiteral("66666666-6666-4666-8666-666666666666"), &host, *defaults);
    bound.restore();
    ASSERT_TRUE(testing_support::waitUntil([&bound] { return !bound.isLoading(); }));
    EXPECT_EQ(bound.session()->committedText(), QStringLiteral("{\"saved\": true, \"unsaved\": 1}\n"));
    EXPECT_EQ(bound.currentFilePath(), std::optional<QString>(boundFile("data.json")));
    EXPECT_FALSE(bound.wordWrap());
    ASSERT_EQ(bound.recentFiles().size(), 1);
    EXPECT_EQ(bound.recentFiles().front().path, boundFile("data.json"));
    JSONViewModel::drainDraftWrites();
}

TEST_F(RestoreFromEarlierState, CSVWindowsKeepTheirDraftsDelimitersFilesAndEdits)
{
    CSVEditorViewModel untitled(QStringLiteral("77777777-7777-4777-8777-777777777777"), &host, *defaults);
    untitled.screenDidAppear();
    ASSERT_TRUE(testing_support::waitUntil([&untitled] { return !untitled.isLoading(); }));
    ASSERT_TRUE(untitled.hasDocument());
    EXPECT_EQ(untitled.document().headers, (QStringList {QStringLiteral("name"), QStringLiteral("city")}));
    EXPECT_EQ(untitled.document().delimiter, QChar(u';'));
    EXPECT_EQ(untitled.document().cell(0, 0), QStringLiteral("\u00c9lise"));
    EXPECT_EQ(untitled.document().cell(0, 1), QStringLiteral("Z\u00fcrich"));
    EXPECT_FALSE(untitled.currentFilePath());
    EXPECT_EQ(untitled.viewTitle(), QStringLiteral("CSV Editor (Untitled Draft)") + kBullet);

    CSVEditorViewModel bound(QStringLiteral("88888888-8888-4888-8888-888888888888"), &host, *defaults);
    bound.screenDidAppear();
    ASSERT_TRUE(testing_support::waitUntil([&bound] { return !bound.isLoading(); }));
    ASSERT_TRUE(bound.hasDocument());
    ASSERT_EQ(bound.document().rows.size(), 2);
    EXPECT_EQ(bound.document().cell(1, 1), QStringLiteral("unsaved"));
    EXPECT_EQ(bound.currentFilePath(), std::optional<QString>(boundFile("table.csv")));
    EXPECT_EQ(bound.viewTitle(), QStringLiteral("table.csv") + kBullet);
    EXPECT_TRUE(bound.session()->hasUnsavedChanges());
    ASSERT_EQ(bound.recentFiles().size(), 1);
    EXPECT_EQ(bound.recentFiles().front().path, boundFile("table.csv"));
    CSVEditorViewModel::flushDraftWrites();
}

TEST_F(RestoreFromEarlierState, AConverterWindowKeepsItsInputFormatsAndTheFileItRead)
{
    ConverterViewModel converter(QStringLiteral("99999999-9999-4999-8999-999999999999"), &host, *defaults);
    converter.screenDidAppear();
    EXPECT_EQ(converter.input(), QStringLiteral("name: saved\ncount: 2\n"));
    EXPECT_EQ(converter.inputFormat(), DataFormat::yaml);
    EXPECT_EQ(converter.outputFormat(), DataFormat::toml);
    EXPECT_TRUE(converter.error().isEmpty()) << converter.error().toStdString();
    EXPECT_FALSE(converter.output().isEmpty());
    ASSERT_EQ(converter.recentFiles().size(), 1);
    EXPECT_EQ(converter.recentFiles().front().path, boundFile("settings.yaml"));
    EXPECT_FALSE(converter.session()->currentFilePath());
}

} // namespace

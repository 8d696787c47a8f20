#include "Modules/Text/TextAnalysis/TextAnalysisViewModel.h"
#include "Modules/Text/TextAnalysis/TokenizerSettingsModel.h"

#include "Extensions/NotificationNames.h"
#include "Platform/NotificationCenter.h"
#include "Platform/UserDefaults.h"
#include "Services/ServiceHosts.h"
#include "Services/TokenizerFileStore.h"
#include "Services/TokenizerService.h"

#include "support/LoopbackHttpServer.h"
#include "support/FakeDocumentHost.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

using namespace testing_support;

namespace {

using Host = FakeDocumentHost;

class TextInspectorTest : public testing::Test
{
protected:
    void SetUp() override
    {
        RecentURLStore::forList(RecentList::TextInspector).clear();
        for (TokenEncoding encoding : TokenEncoding::allCases())
            QFile::remove(TokenizerFileStore::cacheURL(encoding));
        for (const QString &key : UserDefaults::standard().allKeys())
            if (key.startsWith(QStringLiteral("tokenizer.")))
                UserDefaults::standard().remove(key);
    }

    QTemporaryDir dir;
    Host host;
    QString window = QUuid::createUuid().toString(QUuid::WithoutBraces);

    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = dir.path() + u'/' + name;
        testing_support::writeFile(path, bytes);
        return path;
    }
};

TEST_F(TextInspectorTest, StatisticsFollowTheLastOfABurstOfEdits)
{
    TextInspectorViewModel model(window, &host);
    int results = 0;
    QObject::connect(&model, &TextInspectorViewModel::statsChanged, [&] { ++results; });
    for (const char *text : {"a", "ab", "ab c", "ab cd", "ab cd e"})
        model.setInput(QString::fromLatin1(text));
    ASSERT_TRUE(waitUntil([&] { return results > 0; }));
    spinEventLoop(250);
    EXPECT_EQ(results, 1);
    EXPECT_EQ(model.stats().wordCount, 3);
    EXPECT_EQ(UserDefaults::standard().string("textInspector." + window + ".input"), "ab cd e");
}

TEST_F(TextInspectorTest, AFileWithAByteOrderMarkReportsItUntilTheTextChanges)
{
    TextInspectorViewModel model(window, &host);
    ASSERT_TRUE(model.loadFile(writeFile("bom.txt", "\xEF\xBB\xBFhi \xFF there")));
    EXPECT_EQ(model.input(), QString::fromUtf8("hi \uFFFD there"));
    ASSERT_TRUE(waitUntil([&] { return model.stats().hasBOM; }));
    model.setInput(model.input() + u'!');
    ASSERT_TRUE(waitUntil([&] { return !model.stats().hasBOM && model.stats().charCount == 11; }));
    // A UTF-16 mark is not one: the bytes are read as UTF-8.
    ASSERT_TRUE(model.loadFile(writeFile("utf16.txt", QByteArray("\xFF\xFE" "a\0", 4))));
    EXPECT_FALSE(model.fileHasBOM());
    EXPECT_EQ(model.recentFiles().size(), 2);
}

TEST_F(TextInspectorTest, AnUnreadableFileChangesNothing)
{
    TextInspectorViewModel model(window, &host);
    model.setInput(QStringLiteral("kept"));
    EXPECT_FALSE(model.loadFile(dir.path()));
    EXPECT_FALSE(model.loadFile(dir.path() + QStringLiteral("/missing.txt")));
    EXPECT_EQ(model.input(), "kept");
}

TEST_F(TextInspectorTest, RecentFilesAreTitledByFolderWhenNamesRepeat)
{
    TextInspectorViewModel model(window, &host);
    QDir(dir.path()).mkpath(QStringLiteral("a"));
    QDir(dir.path()).mkpath(QStringLiteral("b"));
    model.loadFile(writeFile("a/notes.txt", "1"));
    model.loadFile(writeFile("b/notes.txt", "2"));
    model.loadFile(writeFile("other.txt", "3"));
    QStringList titles;
    for (const RecentURLItem &item : model.recentFiles())
        titles << model.recentFileTitle(item);
    EXPECT_TRUE(titles.contains("notes.txt (a)"));
    EXPECT_TRUE(titles.contains("notes.txt (b)"));
    EXPECT_TRUE(titles.contains("other.txt"));
    // A deleted file leaves the list and the panel opens instead.
    QFile::remove(dir.path() + QStringLiteral("/other.txt"));
    const RecentURLItem gone = model.recentFiles().first();
    model.openRecentFile(gone);
    EXPECT_EQ(host.openPanels, 1);
    EXPECT_EQ(model.recentFiles().size(), 2);
    model.clearRecentFiles();
    EXPECT_TRUE(model.recentFiles().isEmpty());
}

TEST_F(TextInspectorTest, FindActsOnlyInTheKeyWindowAndMapsMatchesToLines)
{
    TextInspectorViewModel model(window, &host);
    host.keyWindow = false;
    NotificationCenter::defaultCenter().post(Notifications::findNext);
    EXPECT_FALSE(model.isFindVisible());
    host.keyWindow = true;
    NotificationCenter::defaultCenter().post(Notifications::findNext);
    EXPECT_TRUE(model.isFindVisible());
    EXPECT_EQ(model.findCommand()->action, TextFindAction::next);
    model.showFind();
    EXPECT_FALSE(model.isFindVisible());
    EXPECT_FALSE(model.currentFindHighlight());
    EXPECT_EQ(TextInspectorViewModel::offsetToLineColumn(4, u"ab\ncd\nef"), (QPair<int, int> {2, 2}));
    EXPECT_EQ(TextInspectorViewModel::offsetToLineColumn(6, u"a\r\nb\r\nc"), (QPair<int, int> {3, 1}));
    EXPECT_EQ(TextInspectorViewModel::offsetToLineColumn(0, u""), (QPair<int, int> {1, 1}));
}

TEST_F(TextInspectorTest, ALinkSetsTheText)
{
    TextInspectorViewModel model(window, &host);
    host.keyWindow = false;
    NotificationCenter::defaultCenter().post(Notifications::setTextInspectorInput, QStringLiteral("linked"));
    EXPECT_EQ(model.input(), "linked");
    NotificationCenter::defaultCenter().post(Notifications::setTextInspectorInput, 7);
    EXPECT_EQ(model.input(), "linked");
}

TEST_F(TextInspectorTest, FirstUseOffersToConfigureBothVocabularies)
{
    TextInspectorViewModel model(window, &host);
    model.refreshTokens();
    const auto rows = model.tokenRows();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].label, "GPT-4");
    EXPECT_EQ(rows[1].label, "GPT-4o / GPT-5");
    EXPECT_EQ(rows[0].value, TextInspectorViewModel::TokenRow::Value::configure);
    EXPECT_EQ(rows[1].value, TextInspectorViewModel::TokenRow::Value::configure);
    for (TokenEncoding encoding : TokenEncoding::allCases())
        UserDefaults::standard().setBool(encoding.enabledDefaultsKey(), false);
    // A value that is not a Boolean leaves a provider off.
    UserDefaults::standard().setString(TokenProvider(TokenProvider::anthropic).enabledDefaultsKey(), "yes");
    model.refreshTokens();
    ASSERT_EQ(model.tokenRows().size(), 1);
    EXPECT_EQ(model.tokenRows()[0].label, "No models enabled");
    // Switched on without a key, a provider offers to configure.
    UserDefaults::standard().setBool(TokenProvider(TokenProvider::google).enabledDefaultsKey(), true);
    model.refreshTokens();
    ASSERT_EQ(model.tokenRows().size(), 1);
    EXPECT_EQ(model.tokenRows()[0].label, "Gemini");
    EXPECT_EQ(model.tokenRows()[0].value, TextInspectorViewModel::TokenRow::Value::configure);
}

TEST_F(TextInspectorTest, ADownloadedVocabularyCountsTheText)
{
    QFile vocabulary(QStringLiteral(BRINDLEX_TIKTOKEN_FIXTURES "/cl100k_base.tiktoken"));
    ASSERT_TRUE(vocabulary.open(QIODevice::ReadOnly));
    LoopbackHttpServer server;
    server.setResponse("/encodings/cl100k_base.tiktoken", LoopbackHttpServer::Response::text(200, vocabulary.readAll()));
    server.setResponse("/encodings/o200k_base.tiktoken", LoopbackHttpServer::Response::text(404, "gone"));
    UserDefaults::standard().setString(QString::fromLatin1(ServiceHosts::kEncodingsStoreKey), server.baseUrl());

    LocalEncodingRowModel cl100k(TokenEncoding::cl100k, UserDefaults::standard());
    LocalEncodingRowModel o200k(TokenEncoding::o200k, UserDefaults::standard());
    cl100k.appear();
    EXPECT_FALSE(cl100k.isAvailable());
    EXPECT_EQ(cl100k.downloadTitle(), "Download Vocabulary (~1.7 MB)");
    cl100k.download();
    o200k.download();
    EXPECT_TRUE(cl100k.isDownloading());
    ASSERT_TRUE(waitUntil([&] { return !cl100k.isDownloading() && !o200k.isDownloading(); }, 30000));
    EXPECT_TRUE(cl100k.isAvailable());
    EXPECT_FALSE(o200k.isAvailable());
    EXPECT_EQ(o200k.errorMessage(), QStringLiteral("The tokenizer file could not be downloaded."));

    TextInspectorViewModel model(window, &host);
    model.setInput(QStringLiteral("Hello, world! Token counts follow the text."));
    model.refreshTokens();
    using Value = TextInspectorViewModel::TokenRow::Value;
    EXPECT_EQ(model.tokenRows()[0].value, Value::spinner);
    EXPECT_EQ(model.tokenRows()[1].value, Value::configure);
    ASSERT_TRUE(waitUntil([&] { return model.tokenRows()[0].value == Value::number; }, 30000));
    const auto expected = TokenizerService::shared().count(model.input(), TokenEncoding::cl100k);
    ASSERT_TRUE(expected);
    EXPECT_EQ(model.tokenRows()[0].number, *expected);
    // Typing keeps the old number until the new count is in.
    model.setInput(QString());
    EXPECT_EQ(model.tokenRows()[0].number, *expected);
    ASSERT_TRUE(waitUntil([&] { return model.tokenRows()[0].number == 0; }, 10000));

    cl100k.deleteVocabulary();
    model.refreshTokens();
    EXPECT_EQ(model.tokenRows()[0].value, Value::configure);
}

} // namespace

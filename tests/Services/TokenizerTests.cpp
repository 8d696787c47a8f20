// Byte-pair token counts: the real cl100k_base and o200k_base vocabularies (converted from the
// npm tiktoken package at build time) against tiktoken's own counts, the hand-written piece
// scanner against ICU's matcher, made-up vocabularies for the merge rules, and the vocabulary
// files downloaded from a local server.
#include "Platform/UserDefaults.h"
#include "Services/BPEPieceScanner.h"
#include "Services/BPETokenizer.h"
#include "Services/QtPrinters.h"
#include "Services/ServiceHosts.h"
#include "Services/TokenEncoding.h"
#include "Services/TokenizerFileStore.h"
#include "Services/TokenizerService.h"
#include "support/LoopbackHttpServer.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <unicode/regex.h>

#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <vector>

using testing_support::LoopbackHttpServer;

namespace {

const QString kFixtures = QStringLiteral(BRINDLEX_TIKTOKEN_FIXTURES);

QString vocabularyPath(TokenEncoding encoding)
{
    return kFixtures + QLatin1Char('/') + encoding.fileName();
}

std::shared_ptr<const BPETokenizer> realTokenizer(TokenEncoding encoding)
{
    static std::shared_ptr<const BPETokenizer> loaded[2];
    auto &slot = loaded[int(TokenEncoding::Case(encoding))];
    if (!slot) {
        auto built = BPETokenizer::fromFile(vocabularyPath(encoding), encoding.pattern());
        EXPECT_TRUE(built) << (built ? "" : built.error().description().toStdString());
        if (built)
            slot = built.value();
    }
    return slot;
}

// A vocabulary file's text from entries of bytes and ranks.
QByteArray vocabulary(const std::vector<std::pair<QByteArray, qint64>> &entries)
{
    QByteArray text;
    for (const auto &[bytes, rank] : entries)
        text += bytes.toBase64() + ' ' + QByteArray::number(rank) + '\n';
    return text;
}

// A whole made-up vocabulary of ENTRIES entries, ranks 0 up; TAG tells two of them apart.
QByteArray wholeVocabulary(std::size_t entries, char tag)
{
    QByteArray text;
    for (std::size_t rank = 0; rank < entries; ++rank) {
        const char bytes[] = {tag, char(rank >> 16), char(rank >> 8), char(rank)};
        text += QByteArray(bytes, 4).toBase64() + ' ' + QByteArray::number(qulonglong(rank)) + '\n';
    }
    return text;
}

std::shared_ptr<const BPETokenizer> madeUp(const QByteArray &vocabularyText,
                                           TokenEncoding encoding = TokenEncoding::cl100k)
{
    auto built = BPETokenizer::fromVocabulary(vocabularyText, encoding.pattern());
    EXPECT_TRUE(built);
    return built ? built.value() : nullptr;
}

using Pieces = std::vector<QString>;

Pieces scannerPieces(BPEPieceScanner::Pattern pattern, const QString &text)
{
    Pieces pieces;
    BPEPieceScanner scanner(pattern, reinterpret_cast<const char16_t *>(text.utf16()), text.size());
    qsizetype start = 0;
    qsizetype end = 0;
    while (scanner.next(&start, &end))
        pieces.push_back(text.mid(start, end - start));
    return pieces;
}

Pieces icuPieces(const QString &pattern, const QString &text)
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexPattern> compiled(icu::RegexPattern::compile(
        icu::UnicodeString(reinterpret_cast<const UChar *>(pattern.utf16()),
                           int32_t(pattern.size())),
        0, status));
    EXPECT_TRUE(U_SUCCESS(status));
    const icu::UnicodeString input(reinterpret_cast<const UChar *>(text.utf16()),
                                   int32_t(text.size()));
    std::unique_ptr<icu::RegexMatcher> matcher(compiled->matcher(input, status));
    Pieces pieces;
    while (matcher->find(status))
        pieces.push_back(
            text.mid(matcher->start(status), matcher->end(status) - matcher->start(status)));
    return pieces;
}

// The merge loop exactly as stated, to check the tokenizer's faster forms against.
qint64 referenceCount(const std::map<QByteArray, qint64> &ranks, const QByteArray &piece)
{
    if (piece.size() <= 1)
        return piece.size();
    if (ranks.count(piece))
        return 1;
    std::vector<qsizetype> bounds;
    for (qsizetype i = 0; i <= piece.size(); ++i)
        bounds.push_back(i);
    for (;;) {
        qint64 best = std::numeric_limits<qint64>::max();
        std::size_t at = 0;
        for (std::size_t i = 0; i + 2 < bounds.size(); ++i) {
            const auto found = ranks.find(piece.mid(bounds[i], bounds[i + 2] - bounds[i]));
            if (found != ranks.end() && found->second < best) {
                best = found->second;
                at = i;
            }
        }
        if (best == std::numeric_limits<qint64>::max())
            break;
        bounds.erase(bounds.begin() + qsizetype(at) + 1);
    }
    return qint64(bounds.size() - 1);
}

} // namespace

TEST(TokenEncoding, FixedFacts)
{
    const TokenEncoding cl100k = TokenEncoding::cl100k;
    const TokenEncoding o200k = TokenEncoding::o200k;
    EXPECT_EQ(cl100k.id(), QStringLiteral("cl100k_base"));
    EXPECT_EQ(o200k.displayName(), QStringLiteral("GPT-4o / GPT-5"));
    EXPECT_EQ(cl100k.approximateDownloadSize(), QStringLiteral("~1.7 MB"));
    EXPECT_EQ(o200k.fileName(), QStringLiteral("o200k_base.tiktoken"));
    EXPECT_EQ(o200k.enabledDefaultsKey(), QStringLiteral("tokenizer.o200k_base.enabled"));
    EXPECT_EQ(cl100k.pattern().size(), 115);
    EXPECT_EQ(o200k.pattern().size(), 274);
    EXPECT_EQ(TokenEncoding::fromId(QStringLiteral("o200k_base")),
              std::optional<TokenEncoding>(o200k));
    UserDefaults::standard().remove(QString::fromLatin1(ServiceHosts::kEncodingsStoreKey));
    EXPECT_EQ(cl100k.remoteURL(),
              QStringLiteral(
                  "https://openaipublic.blob.core.windows.net/encodings/cl100k_base.tiktoken"));
}

TEST(BPETokenizer, RealVocabulariesCountLikeTiktoken)
{
    QFile file(kFixtures + QStringLiteral("/token-counts.json"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QJsonArray table = QJsonDocument::fromJson(file.readAll()).array();
    ASSERT_GT(table.size(), 300);
    for (const TokenEncoding encoding : TokenEncoding::allCases()) {
        const auto tokenizer = realTokenizer(encoding);
        ASSERT_TRUE(tokenizer);
        EXPECT_EQ(tokenizer->size(), encoding == TokenEncoding::cl100k ? 100256u : 199998u);
        int mismatches = 0;
        for (const QJsonValue &row : table) {
            const QString text = row[QStringLiteral("text")].toString();
            const qint64 expected = row[encoding.id()].toInteger();
            const qint64 counted = tokenizer->count(text);
            if (counted != expected && ++mismatches <= 5)
                ADD_FAILURE() << encoding.id().toStdString() << " counts " << counted
                              << ", tiktoken " << expected << " for "
                              << QJsonDocument(QJsonArray {text})
                                     .toJson(QJsonDocument::Compact)
                                     .left(300)
                                     .toStdString();
        }
        EXPECT_EQ(mismatches, 0) << encoding.id().toStdString();
    }
}

TEST(BPEPieceScanner, TakesTheSamePiecesAsICU)
{
    // Code points chosen for the patterns' edges: every category they name, ICU's white space,
    // case-insensitive contractions (including U+017F), surrogate pairs and lone surrogates.
    const std::vector<QString> alphabet = {
        QStringLiteral("a"),          QStringLiteral("Z"),          QStringLiteral("s"),
        QStringLiteral("S"),          QStringLiteral("t"),          QStringLiteral("r"),
        QStringLiteral("e"),          QStringLiteral("E"),          QStringLiteral("v"),
        QStringLiteral("m"),          QStringLiteral("l"),          QStringLiteral("L"),
        QStringLiteral("d"),          QStringLiteral("'"),          QStringLiteral("'"),
        QStringLiteral("\u017F"),     QStringLiteral("\u212A"),     QStringLiteral("1"),
        QStringLiteral("9"),          QStringLiteral("\u00BD"),     QStringLiteral("\u216B"),
        QStringLiteral("\u0663"),     QStringLiteral(" "),          QStringLiteral(" "),
        QStringLiteral("\t"),         QStringLiteral("\n"),         QStringLiteral("\r"),
        QStringLiteral("\u000B"),     QStringLiteral("\u000C"),     QStringLiteral("\u0085"),
        QStringLiteral("\u00A0"),     QStringLiteral("\u2028"),     QStringLiteral("\u3000"),
        QStringLiteral("\u200B"),     QStringLiteral("/"),          QStringLiteral("!"),
        QStringLiteral("."),          QStringLiteral("$"),          QStringLiteral("\u20AC"),
        QStringLiteral("\u0301"),     QStringLiteral("\u0903"),     QStringLiteral("\u20DD"),
        QStringLiteral("\u01C5"),     QStringLiteral("\u02B0"),     QStringLiteral("\u4E2D"),
        QStringLiteral("\u00DF"),     QStringLiteral("\u0416"),     QStringLiteral("\U0001F600"),
        QStringLiteral("\U0001D518"), QStringLiteral("\U0001D7D9"), QString(QChar(0xD800)),
        QString(QChar(0xDC00)),       QStringLiteral("\u00AD"),
    };
    const std::pair<BPEPieceScanner::Pattern, TokenEncoding> patterns[] = {
        {BPEPieceScanner::Pattern::cl100k, TokenEncoding::cl100k},
        {BPEPieceScanner::Pattern::o200k, TokenEncoding::o200k},
    };
    std::mt19937 random(20240517);
    for (int round = 0; round < 4000; ++round) {
        QString text;
        const int length = 1 + int(random() % 24);
        for (int i = 0; i < length; ++i)
            text += alphabet[random() % alphabet.size()];
        for (const auto &[pattern, encoding] : patterns) {
            const Pieces expected = icuPieces(encoding.pattern(), text);
            const Pieces pieces = scannerPieces(pattern, text);
            ASSERT_EQ(pieces, expected) << encoding.id().toStdString() << " on round " << round;
        }
    }
}

TEST(BPEPieceScanner, SlashesAfterLineBreaksStayWithTheirPieceOnlyInO200k)
{
    const QString text = QStringLiteral("!!\n//x 12345");
    EXPECT_EQ(scannerPieces(BPEPieceScanner::Pattern::o200k, text),
              (Pieces {QStringLiteral("!!\n//"), QStringLiteral("x"), QStringLiteral(" "),
                       QStringLiteral("123"), QStringLiteral("45")}));
    EXPECT_EQ(scannerPieces(BPEPieceScanner::Pattern::cl100k, text),
              (Pieces {QStringLiteral("!!\n"), QStringLiteral("//"), QStringLiteral("x"),
                       QStringLiteral(" "), QStringLiteral("123"), QStringLiteral("45")}));
}

TEST(BPETokenizer, MergeRulesOnMadeUpVocabularies)
{
    // Entries: "ab" 5, "bc" 5 (equal ranks), "hello" 1, " world" 2.
    const auto tokenizer = madeUp(vocabulary({{"ab", 5}, {"bc", 5}, {"hello", 1}, {" world", 2}}));
    ASSERT_TRUE(tokenizer);
    struct Case
    {
        const char *text;
        qint64 expected;
    };
    const Case cases[] = {
        {"", 0},         {"hello world", 2}, // every piece an entry
        {"zq", 2}, // two bytes, not an entry
        {"abc", 2}, // ab merges first (lower position), then nothing joins
        {"x", 1}, // one byte, not an entry
        {"12345", 5}, // pieces "123" and "45", bytes unknown
        {"\xC3\xA9", 2}, // one code point, two bytes
    };
    for (const Case &c : cases)
        EXPECT_EQ(tokenizer->count(QString::fromUtf8(c.text)), c.expected) << c.text;

    // Lower ranks merge first: with "bc" ranked below "ab", "abc" is a + bc.
    const auto lower = madeUp(vocabulary({{"ab", 7}, {"bc", 3}, {"abc", 9}}));
    EXPECT_EQ(lower->tokenCount("abcd", 4), 2); // a|bc|d, then a+bc makes "abc": abc|d
    const auto unreachable = madeUp(vocabulary({{"ab", 7},
                                                {"bc", 3},
                                                {"ab"
                                                 "c"
                                                 "d",
                                                 1}}));
    EXPECT_EQ(unreachable->tokenCount("abcd", 4), 1); // a whole piece that is an entry
    EXPECT_EQ(unreachable->tokenCount("abcde", 5), 4); // a|bc|d|e: no pair makes "abcd"
    const auto chain = madeUp(vocabulary({{"ab", 1}, {"abc", 2}, {"abcd", 3}}));
    EXPECT_EQ(chain->tokenCount("abcde", 5), 2);
}

TEST(BPETokenizer, VocabularyLinesThatAreUsedOrSkipped)
{
    const QByteArray good = QByteArray("ab").toBase64();
    const QByteArray text = good + "  10\n" // two spaces: used
        + QByteArray("cd").toBase64() + " 1 2\n" // three fields
        + QByteArray("ef").toBase64() + "\t3\n" // a tab
        + "!!!! 4\n" // bad Base64
        + "YWJj 5x\n" // bad integer
        + QByteArray("gh").toBase64() + " 6\r\n" // CR LF
        + QByteArray("ij").toBase64() + " 7"; // no final line break
    const auto tokenizer = madeUp(text);
    ASSERT_TRUE(tokenizer);
    EXPECT_EQ(tokenizer->size(), 3u);
    EXPECT_EQ(tokenizer->tokenCount("ab", 2), 1);
    EXPECT_EQ(tokenizer->tokenCount("cd", 2), 2);
    EXPECT_EQ(tokenizer->tokenCount("ef", 2), 2);
    EXPECT_EQ(tokenizer->tokenCount("gh", 2), 1);
    EXPECT_EQ(tokenizer->tokenCount("ij", 2), 1);

    // A later line replaces the earlier rank.
    const auto replaced = madeUp(vocabulary({{"ab", 1}, {"bc", 2}, {"ab", 3}}));
    EXPECT_EQ(replaced->tokenCount("abc", 3), 2); // bc (2) now merges before ab (3): a|bc

    // No usable line: every byte a token.
    const auto empty = madeUp("not a vocabulary\n");
    EXPECT_EQ(empty->size(), 0u);
    EXPECT_EQ(empty->count(QStringLiteral("hello world")), 11);
}

TEST(BPETokenizer, FailsOnTextThatIsNotUtf8OrAPatternThatDoesNotCompile)
{
    EXPECT_FALSE(BPETokenizer::fromVocabulary(QByteArray("YWI= 1\n\xff\n"),
                                              TokenEncoding(TokenEncoding::cl100k).pattern()));
    EXPECT_FALSE(BPETokenizer::fromVocabulary("YWI= 1\n", QStringLiteral("(unclosed")));
    EXPECT_FALSE(BPETokenizer::fromFile(QStringLiteral("/nonexistent/x.tiktoken"),
                                        TokenEncoding(TokenEncoding::cl100k).pattern()));
    // Any other pattern goes through ICU's matcher; text between matches is not counted.
    const auto words
        = BPETokenizer::fromVocabulary(vocabulary({{"ab", 1}}), QStringLiteral("[a-z]+"));
    ASSERT_TRUE(words);
    EXPECT_EQ(words.value()->count(QStringLiteral("ab, ab! zz")), 4);
}

TEST(BPETokenizer, ChecksThatATextIsAWholeVocabulary)
{
    const QByteArray ab = QByteArray("ab").toBase64();
    const QByteArray cd = QByteArray("cd").toBase64();
    const QByteArray ef = QByteArray("ef").toBase64();
    const struct
    {
        const char *name;
        QByteArray text;
        bool valid;
    } cases[] = {
        {"ranks in any order", ef + " 2\n" + ab + " 0\n" + cd + " 1\n", true},
        {"blank lines and CR LF", "\n" + ab + " 0\r\n\r\n  \n" + cd + " 1\r\n" + ef + " 2", true},
        {"one entry missing", ab + " 0\n" + cd + " 1\n", false},
        {"one entry too many", ab + " 0\n" + cd + " 1\n" + ef + " 2\n" + ab + " 3\n", false},
        {"a rank twice", ab + " 0\n" + cd + " 1\n" + ef + " 1\n", false},
        {"a negative rank", ab + " 0\n" + cd + " 1\n" + ef + " -2\n", false},
        {"a line that is not an entry", ab + " 0\n" + cd + " 1\nnot base64\n" + ef + " 2\n", false},
        {"an HTML page", "<!DOCTYPE html>\n<html><body>Sign in to the network</body></html>\n", false},
        {"a JSON error", "{\"error\": \"rate limited\"}", false},
        {"empty", "", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(!BPETokenizer::checkVocabulary(c.text, 3), c.valid) << c.name;
    // The real vocabularies are whole, each for its own encoding only.
    for (const TokenEncoding encoding : TokenEncoding::allCases()) {
        const QByteArray bytes = testing_support::readFile(vocabularyPath(encoding));
        EXPECT_EQ(BPETokenizer::checkVocabulary(bytes, encoding.vocabularySize()), std::nullopt)
            << encoding.id().toStdString();
        const TokenEncoding other = encoding == TokenEncoding::cl100k ? TokenEncoding::o200k
                                                                      : TokenEncoding::cl100k;
        EXPECT_NE(BPETokenizer::checkVocabulary(bytes, other.vocabularySize()), std::nullopt);
    }
}

TEST(BPETokenizer, LongPiecesMergeLikeTheStatedLoop)
{
    std::mt19937 random(7);
    for (int round = 0; round < 40; ++round) {
        std::map<QByteArray, qint64> ranks;
        std::vector<std::pair<QByteArray, qint64>> entries;
        for (int i = 0; i < 60; ++i) {
            QByteArray key;
            const int length = 2 + int(random() % 4);
            for (int k = 0; k < length; ++k)
                key += char('a' + random() % 3);
            const qint64 rank = qint64(random() % 20); // ties on purpose
            ranks[key] = rank;
            entries.push_back({key, rank});
        }
        const auto tokenizer = madeUp(vocabulary(entries));
        for (const int length : {10, 64, 65, 200, 700}) {
            QByteArray piece;
            for (int k = 0; k < length; ++k)
                piece += char('a' + random() % 3);
            EXPECT_EQ(tokenizer->tokenCount(piece.constData(), std::size_t(piece.size())),
                      referenceCount(ranks, piece))
                << "round " << round << ", length " << length;
        }
    }
}

// --- the service and the vocabulary files ---

TEST(TokenizerService, CountsOnceTheVocabularyIsInPlaceAndKeepsItsCounter)
{
    const testing_support::TemporaryXdgFolders folders;
    TokenizerService service;
    TokenizerFileStore store;
    const TokenEncoding encoding = TokenEncoding::o200k;
    EXPECT_FALSE(store.isAvailable(encoding));
    EXPECT_EQ(service.count(QString(), encoding), std::nullopt);
    EXPECT_FALSE(QFileInfo::exists(TokenizerFileStore::cacheDirectory())); // asking creates nothing

    QFile source(vocabularyPath(encoding));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    ASSERT_EQ(TokenizerFileStore::store(encoding, source.readAll()), std::nullopt);
    EXPECT_TRUE(store.isAvailable(encoding));
    EXPECT_EQ(service.count(QString(), encoding), std::optional<qint64>(0));
    EXPECT_EQ(service.count(QStringLiteral("Hello, world!"), encoding), std::optional<qint64>(4));

    // Removing the file does not unload a counter in use.
    EXPECT_EQ(store.remove(encoding), std::nullopt);
    EXPECT_FALSE(store.isAvailable(encoding));
    EXPECT_EQ(service.count(QStringLiteral("Hello, world!"), encoding), std::optional<qint64>(4));
    EXPECT_EQ(service.count(QStringLiteral("Hello"), TokenEncoding::cl100k), std::nullopt);

    const auto removedAgain = store.remove(encoding);
    ASSERT_TRUE(removedAgain);
    EXPECT_EQ(removedAgain->kind, TokenizerStoreError::Kind::FileSystem);

    std::optional<std::optional<qint64>> counted;
    QObject context;
    service.countAsync(QStringLiteral("Hello, world!"), encoding, &context,
                       [&counted](std::optional<qint64> count) { counted = count; });
    ASSERT_TRUE(testing_support::waitUntil([&] { return counted.has_value(); }));
    EXPECT_EQ(*counted, std::optional<qint64>(4));
}

TEST(TokenizerService, AFileThatCannotBeLoadedIsTriedAgainLater)
{
    const testing_support::TemporaryXdgFolders folders;
    TokenizerService service;
    const TokenEncoding encoding = TokenEncoding::cl100k;
    ASSERT_EQ(TokenizerFileStore::store(encoding, QByteArray("\xff\xfe not text")), std::nullopt);
    EXPECT_EQ(service.count(QStringLiteral("hi"), encoding), std::nullopt);
    ASSERT_EQ(TokenizerFileStore::store(encoding, vocabulary({{"hi", 0}})), std::nullopt);
    EXPECT_EQ(service.count(QStringLiteral("hi"), encoding), std::optional<qint64>(1));
}

class TokenizerDownload : public ::testing::Test
{
protected:
    void SetUp() override
    {
        UserDefaults::standard().setString(QString::fromLatin1(ServiceHosts::kEncodingsStoreKey),
                                           server.baseUrl());
    }

    std::optional<TokenizerStoreError> download(TokenEncoding encoding)
    {
        std::optional<std::optional<TokenizerStoreError>> outcome;
        store.download(encoding, nullptr,
                       [&outcome](std::optional<TokenizerStoreError> error) { outcome = error; });
        EXPECT_TRUE(testing_support::waitUntil([&] { return outcome.has_value(); }, 20000));
        return outcome.value_or(TokenizerStoreError {TokenizerStoreError::Kind::Transport, {}});
    }

    const testing_support::TemporaryXdgFolders folders;
    LoopbackHttpServer server;
    TokenizerFileStore store;
};

TEST_F(TokenizerDownload, TheRealVocabularyFromTheStoreCounts)
{
    QFile source(vocabularyPath(TokenEncoding::cl100k));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const QByteArray bytes = source.readAll();
    server.setResponse("/encodings/cl100k_base.tiktoken",
                       {200, {{"Content-Type", "application/octet-stream"}}, bytes, 0, false});

    EXPECT_FALSE(QFileInfo::exists(TokenizerFileStore::cacheDirectory()));
    ASSERT_EQ(download(TokenEncoding::cl100k), std::nullopt);
    EXPECT_EQ(testing_support::readFile(TokenizerFileStore::cacheURL(TokenEncoding::cl100k)),
              bytes);
    EXPECT_EQ(server.requests().first().target, "/encodings/cl100k_base.tiktoken");

    TokenizerService service;
    EXPECT_EQ(service.count(QStringLiteral("Hello, world!"), TokenEncoding::cl100k),
              std::optional<qint64>(4));
}

TEST_F(TokenizerDownload, ReplacesAFileAndKeepsItWhenTheStoreRefuses)
{
    const std::size_t entries = TokenEncoding(TokenEncoding::o200k).vocabularySize();
    const QByteArray first = wholeVocabulary(entries, 'a');
    const QByteArray second = wholeVocabulary(entries, 'b');
    server.setResponse("/encodings/o200k_base.tiktoken",
                       LoopbackHttpServer::Response::text(200, first));
    ASSERT_EQ(download(TokenEncoding::o200k), std::nullopt);
    server.setResponse("/encodings/o200k_base.tiktoken",
                       LoopbackHttpServer::Response::text(200, second));
    ASSERT_EQ(download(TokenEncoding::o200k), std::nullopt);
    const QString file = TokenizerFileStore::cacheURL(TokenEncoding::o200k);
    EXPECT_EQ(testing_support::readFile(file), second);
    EXPECT_TRUE(store.isAvailable(TokenEncoding::o200k));

    for (const int status : {404, 500, 201}) {
        server.setResponse("/encodings/o200k_base.tiktoken",
                           LoopbackHttpServer::Response::text(status, "nope"));
        const auto error = download(TokenEncoding::o200k);
        ASSERT_TRUE(error) << status;
        EXPECT_EQ(error->kind, TokenizerStoreError::Kind::InvalidResponse);
        EXPECT_EQ(error->description(),
                  QStringLiteral("The tokenizer file could not be downloaded."));
        EXPECT_EQ(testing_support::readFile(file), second);
    }

    server.setResponse("/encodings/o200k_base.tiktoken", LoopbackHttpServer::Response::dropped());
    const auto dropped = download(TokenEncoding::o200k);
    ASSERT_TRUE(dropped);
    EXPECT_EQ(dropped->kind, TokenizerStoreError::Kind::Transport);
    EXPECT_EQ(testing_support::readFile(file), second);
    // The store answered nothing it was not asked: only the two vocabularies' paths.
    for (const auto &request : server.requests())
        EXPECT_EQ(request.path, "/encodings/o200k_base.tiktoken");
}

TEST_F(TokenizerDownload, ARefusedFirstDownloadLeavesNoFile)
{
    const auto error = download(TokenEncoding::cl100k); // the server answers 404
    ASSERT_TRUE(error);
    EXPECT_FALSE(store.isAvailable(TokenEncoding::cl100k));
}

TEST_F(TokenizerDownload, AnAnswerThatIsNotTheVocabularyIsAFailedDownload)
{
    const QByteArray real = testing_support::readFile(vocabularyPath(TokenEncoding::cl100k));
    const QByteArray path = "/encodings/cl100k_base.tiktoken";
    const struct
    {
        const char *name;
        LoopbackHttpServer::Response response;
    } answers[] = {
        {"a captive portal's page",
         {200, {{"Content-Type", "text/html"}},
          "<!DOCTYPE html><html><head><title>Hotel Wi-Fi</title></head>\n<body><form "
          "action=\"/login\">Accept the terms to continue</form></body></html>\n",
          0, false}},
        {"an error body", LoopbackHttpServer::Response::json(200, R"({"error":"Quota exceeded"})")},
        {"an empty body", LoopbackHttpServer::Response::text(200, "")},
        {"a cut file", LoopbackHttpServer::Response::text(200, real.left(real.size() / 2))},
        {"the other encoding's file",
         LoopbackHttpServer::Response::text(
             200, testing_support::readFile(vocabularyPath(TokenEncoding::o200k)))},
    };
    // A first download that brings no vocabulary leaves no file.
    server.setResponse(path, answers[0].response);
    auto error = download(TokenEncoding::cl100k);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind, TokenizerStoreError::Kind::InvalidResponse);
    EXPECT_FALSE(store.isAvailable(TokenEncoding::cl100k));
    EXPECT_FALSE(QFileInfo::exists(TokenizerFileStore::cacheDirectory()));

    // Nor does it replace a good one.
    server.setResponse(path, LoopbackHttpServer::Response::text(200, real));
    ASSERT_EQ(download(TokenEncoding::cl100k), std::nullopt);
    const QString file = TokenizerFileStore::cacheURL(TokenEncoding::cl100k);
    for (const auto &answer : answers) {
        server.setResponse(path, answer.response);
        error = download(TokenEncoding::cl100k);
        ASSERT_TRUE(error) << answer.name;
        EXPECT_EQ(error->kind, TokenizerStoreError::Kind::InvalidResponse) << answer.name;
        EXPECT_EQ(error->description(),
                  QStringLiteral("The tokenizer file could not be downloaded."));
        EXPECT_EQ(testing_support::readFile(file), real) << answer.name;
    }
}

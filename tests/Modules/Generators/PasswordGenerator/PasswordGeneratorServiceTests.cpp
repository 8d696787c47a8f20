#include "Modules/Generators/PasswordGenerator/PasswordGeneratorService.h"
#include "Platform/SecureRandom.h"

#include "support/TestSupport.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <set>

namespace PG = PasswordGeneratorService;
using PG::MemorableSeparator;
using PG::PasswordGeneratorError;
using namespace testing_support;

namespace {

QString passwordOf(const PG::Result<QString> &result)
{
    const auto *text = std::get_if<QString>(&result);
    return text ? *text : QString();
}

std::optional<PasswordGeneratorError> errorOf(const auto &result)
{
    const auto *failure = std::get_if<PG::Failure>(&result);
    return failure ? failure->error : std::nullopt;
}

TEST(PasswordGeneratorService, ThePoolFollowsTheClassesInItsOwnOrder)
{
    EXPECT_EQ(PG::characterPool(true, true, true, true).size(), 92);
    EXPECT_EQ(PG::characterPool(true, true, true, true),
              QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"
                             "!@#$%^&*()_+-=[]{}|;:',.<>/?`~"));
    EXPECT_EQ(QString::fromLatin1(PG::kSymbols).size(), 30);
    EXPECT_FALSE(QString::fromLatin1(PG::kSymbols).contains(u'"'));
    EXPECT_FALSE(QString::fromLatin1(PG::kSymbols).contains(u'\\'));
}

TEST(PasswordGeneratorService, RegularPasswordsUseOnlyTheChosenClasses)
{
    struct Case
    {
        bool upper, lower, digits, symbols;
        const char *pattern;
    };
    const Case cases[] = {
        {false, false, true, false, "^[0-9]+$"},
        {false, false, false, true, "^[!@#$%^&*()_+\\-=\\[\\]{}|;:',.<>/?`~]+$"},
        {true, false, false, false, "^[A-Z]+$"},
        {false, true, true, false, "^[a-z0-9]+$"},
    };
    for (const Case &c : cases) {
        const QRegularExpression pattern(QString::fromLatin1(c.pattern));
        for (int i = 0; i < 20; ++i) {
            const QString password = passwordOf(PG::regular(40, c.upper, c.lower, c.digits, c.symbols));
            EXPECT_EQ(password.size(), 40);
            EXPECT_TRUE(pattern.match(password).hasMatch()) << password.toStdString();
        }
    }
}

TEST(PasswordGeneratorService, LengthBelowOneGivesOneCharacter)
{
    for (int length : {0, -5, 1})
        EXPECT_EQ(passwordOf(PG::regular(length, true, true, true, true)).size(), 1);
    EXPECT_EQ(passwordOf(PG::regular(100, true, true, true, true)).size(), 100);
}

TEST(PasswordGeneratorService, NoClassIsAnError)
{
    const auto result = PG::regular(16, false, false, false, false);
    EXPECT_EQ(errorOf(result), PasswordGeneratorError::emptyCharacterSet);
    EXPECT_EQ(std::get<PG::Failure>(result).description,
              QStringLiteral("Password character set is empty"));
}

TEST(PasswordGeneratorService, SecureDrawsCoverTheirRangeEvenly)
{
    // 10 values, 20,000 draws: each count stays well within five standard deviations.
    std::array<int, 10> counts{};
    for (int i = 0; i < 20000; ++i)
        ++counts[SecureRandom::uniform(10)];
    for (int count : counts) {
        EXPECT_GT(count, 2000 - 220);
        EXPECT_LT(count, 2000 + 220);
    }
    EXPECT_EQ(SecureRandom::uniform(1), 0u);
    // A bound that divides 2^32 needs no rejection at all.
    EXPECT_LT(SecureRandom::uniform(1u << 31), 1u << 31);
}

TEST(PasswordGeneratorService, SeparatorsAndTheirValues)
{
    EXPECT_EQ(PG::value(MemorableSeparator::none), QString());
    EXPECT_EQ(PG::value(MemorableSeparator::period), QStringLiteral("."));
    EXPECT_EQ(PG::separatorFromRawValue(u"None"), MemorableSeparator::none);
    EXPECT_EQ(PG::separatorFromRawValue(u"_"), MemorableSeparator::underscore);
    EXPECT_EQ(PG::separatorFromRawValue(u"none"), std::nullopt);
}

TEST(PasswordGeneratorService, WordListLines)
{
    struct Line
    {
        const char *text;
        const char *word; // nullptr: the line gives nothing
    };
    const Line lines[] = {
        {"11111\tabacus", "abacus"},
        {"11112\tice cream", "ice cream"},
        {"11113\tone\ttwo", "one\ttwo"},
        {"no tab here", nullptr},
        {"\tstarts-with-tab", nullptr},
        {"11114\t", nullptr},
        {"", nullptr},
        {"\t\t11115\tafter-empty-pieces", "after-empty-pieces"},
        {"11116\tcrlf\r", "crlf"},
    };
    for (const Line &line : lines) {
        const QStringList words = PG::parseWordList(QString::fromUtf8(line.text));
        if (line.word)
            EXPECT_EQ(words, QStringList{QString::fromUtf8(line.word)}) << line.text;
        else
            EXPECT_TRUE(words.isEmpty()) << line.text;
    }
}

TEST(PasswordGeneratorService, TheBundledListIsTheEffLongList)
{
    const auto loaded = PG::loadWordList();
    ASSERT_TRUE(std::holds_alternative<QStringList>(loaded));
    const QStringList &words = std::get<QStringList>(loaded);
    EXPECT_EQ(words.size(), 7776);
    EXPECT_EQ(words.first(), QStringLiteral("abacus"));
    EXPECT_EQ(words.last(), QStringLiteral("zoom"));
    // Every line is five dice digits, a tab and a lower-case word.
    QFile file(PG::wordListPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QRegularExpression form(QStringLiteral("^[1-6]{5}\\t[a-z-]+$"));
    int lines = 0;
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (line.isEmpty())
            continue;
        ++lines;
        EXPECT_TRUE(form.match(QString::fromUtf8(line)).hasMatch()) << line.constData();
    }
    EXPECT_EQ(lines, 7776);
}

TEST(PasswordGeneratorService, MemorablePasswordsJoinDrawnWords)
{
    const auto list = std::get<QStringList>(PG::loadWordList());
    const std::set<QString> known(list.begin(), list.end());
    const QString dashed = passwordOf(PG::memorable(7, MemorableSeparator::dash, false));
    const QStringList parts = dashed.split(u'-');
    // Words of the list hold no dash of their own except a few; count the joins instead.
    EXPECT_GE(parts.size(), 7);
    for (const QString &word : dashed.split(u'-'))
        EXPECT_FALSE(word.isEmpty());

    const QString dotted = passwordOf(PG::memorable(5, MemorableSeparator::period, false));
    const QStringList words = dotted.split(u'.');
    ASSERT_EQ(words.size(), 5);
    for (const QString &word : words)
        EXPECT_TRUE(known.count(word)) << word.toStdString();

    const QString capitalised = passwordOf(PG::memorable(6, MemorableSeparator::underscore, true));
    for (const QString &word : capitalised.split(u'_')) {
        ASSERT_FALSE(word.isEmpty());
        EXPECT_TRUE(word.at(0).isUpper()) << word.toStdString();
        EXPECT_TRUE(known.count(word.toLower())) << word.toStdString();
    }
    EXPECT_TRUE(known.count(passwordOf(PG::memorable(0, MemorableSeparator::period, false))));
    const QString one = passwordOf(PG::memorable(-3, MemorableSeparator::period, false));
    EXPECT_TRUE(known.count(one));
}

TEST(PasswordGeneratorService, WordListFailures)
{
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("none.txt"));
    EXPECT_EQ(errorOf(PG::loadWordList(missing)), PasswordGeneratorError::wordListNotFound);
    EXPECT_EQ(errorOf(PG::memorable(7, MemorableSeparator::dash, false, missing)),
              PasswordGeneratorError::wordListNotFound);

    const QString invalid = dir.filePath(QStringLiteral("invalid.txt"));
    ASSERT_TRUE(writeFile(invalid, QByteArray("no tabs\n\nat all\n")));
    const auto loaded = PG::loadWordList(invalid);
    ASSERT_TRUE(std::holds_alternative<QStringList>(loaded));
    EXPECT_TRUE(std::get<QStringList>(loaded).isEmpty());
    const auto result = PG::memorable(7, MemorableSeparator::dash, false, invalid);
    EXPECT_EQ(errorOf(result), PasswordGeneratorError::invalidWordList);
    EXPECT_EQ(std::get<PG::Failure>(result).description, QStringLiteral("Word list is invalid"));

    // Present but unreadable: the read error itself, no error case of ours.
    const auto unreadable = PG::loadWordList(dir.path());
    ASSERT_TRUE(std::holds_alternative<PG::Failure>(unreadable));
    EXPECT_FALSE(std::get<PG::Failure>(unreadable).description.isEmpty());
}

TEST(PasswordGeneratorService, WordsAndCharactersMayRepeat)
{
    QTemporaryDir dir;
    const QString tiny = dir.filePath(QStringLiteral("tiny.txt"));
    ASSERT_TRUE(writeFile(tiny, QByteArray("11111\tonly\n")));
    EXPECT_EQ(passwordOf(PG::memorable(3, MemorableSeparator::dash, false, tiny)),
              QStringLiteral("only-only-only"));
    EXPECT_EQ(passwordOf(PG::memorable(2, MemorableSeparator::none, true, tiny)),
              QStringLiteral("OnlyOnly"));
}

} // namespace

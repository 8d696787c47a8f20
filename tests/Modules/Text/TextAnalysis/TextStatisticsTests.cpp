#include "Modules/Text/TextAnalysis/TextStatistics.h"

#include <QList>

#include <gtest/gtest.h>

#include <ostream>
#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <memory>
#include <random>

namespace {

struct CountCase
{
    const char *name;
    const char16_t *text;
    qint64 words, chars, sentences, lines, paragraphs;
};

[[maybe_unused]] static void PrintTo(const CountCase &c, std::ostream *os)
{
    *os << c.name;
}

class TextStatisticsCounts : public testing::TestWithParam<CountCase>
{
};

TEST_P(TextStatisticsCounts, CountsAsDescribed)
{
    const CountCase &c = GetParam();
    const TextStats stats = TextStatistics::analyzeText(QStringView(c.text), false);
    EXPECT_EQ(stats.wordCount, c.words) << c.name;
    EXPECT_EQ(stats.charCount, c.chars) << c.name;
    EXPECT_EQ(stats.sentenceCount, c.sentences) << c.name;
    EXPECT_EQ(stats.lineCount, c.lines) << c.name;
    EXPECT_EQ(stats.paragraphCount, c.paragraphs) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    EdgeCases, TextStatisticsCounts,
    testing::Values(
        CountCase {"empty", u"", 0, 0, 0, 1, 0},
        CountCase {"three spaces", u"   ", 0, 3, 0, 1, 0},
        CountCase {"two words and a stop", u"Hello world.", 2, 12, 1, 1, 1},
        CountCase {"a decimal point cuts", u"3.14", 1, 4, 2, 1, 1},
        CountCase {"no-break space separates", u"a\u00a0b", 2, 3, 1, 1, 1},
        CountCase {"zero-width space joins", u"a\u200bb", 1, 3, 1, 1, 1},
        CountCase {"two lines", u"a\nb", 2, 3, 1, 2, 1},
        CountCase {"a final line feed adds a line", u"a\nb\n", 2, 4, 1, 3, 1},
        CountCase {"CR LF counts twice for lines, once for chars", u"a\r\nb", 2, 3, 1, 3, 1},
        CountCase {"a run of terminators ends one sentence", u"Wait!?! Yes", 2, 11, 2, 1, 1},
        CountCase {"two paragraphs", u"a\n\nb", 2, 4, 1, 3, 2},
        CountCase {"three empty lines still separate two", u"a\n\n\n\nb", 2, 6, 1, 5, 2},
        CountCase {"a line holding a space does not separate", u"a\n \nb", 2, 5, 1, 3, 1},
        CountCase {"CR LF paragraphs do not separate", u"a\r\n\r\nb", 2, 4, 1, 5, 1},
        CountCase {"combining accent is one char", u"e\u0301", 1, 1, 1, 1, 1},
        CountCase {"skin-tone emoji is one char", u"\U0001F44D\U0001F3FD", 1, 1, 1, 1, 1}));

TEST(TextStatistics, EmptyTextHasNoSizesAndIsASCII)
{
    const TextStats stats = TextStatistics::analyzeText(u"", false);
    EXPECT_EQ(stats.utf8Bytes, 0);
    EXPECT_EQ(stats.utf16Bytes, 0);
    EXPECT_EQ(stats.asciiBytes, 0);
    EXPECT_TRUE(stats.isASCII);
    EXPECT_EQ(stats.newlineStyle, "LF (Unix)");
    EXPECT_EQ(stats.readingTime, 0.0);
}

TEST(TextStatistics, MeasuresSizesInEachEncoding)
{
    const TextStats emoji = TextStatistics::analyzeText(u"\U0001F44D\U0001F3FD", true);
    EXPECT_EQ(emoji.utf8Bytes, 8);
    EXPECT_EQ(emoji.utf16Bytes, 8);
    EXPECT_EQ(emoji.asciiBytes, 1);
    EXPECT_FALSE(emoji.isASCII);
    EXPECT_TRUE(emoji.hasBOM);
    const TextStats mixed = TextStatistics::analyzeText(u"caf\u00e9 \u6771", false);
    EXPECT_EQ(mixed.utf8Bytes, 3 + 2 + 1 + 3);
    EXPECT_EQ(mixed.asciiBytes, 6);
    const TextStats ascii = TextStatistics::analyzeText(u"plain\r\ntext", false);
    EXPECT_EQ(ascii.asciiBytes, ascii.utf8Bytes);
    EXPECT_TRUE(ascii.isASCII);
}

TEST(TextStatistics, NamesTheFirstLineEndingStyleItContains)
{
    EXPECT_EQ(TextStatistics::analyzeText(u"a\r\nb", false).newlineStyle, "CRLF (Windows)");
    EXPECT_EQ(TextStatistics::analyzeText(u"a\rb\rc", false).newlineStyle, "CR (Classic Mac)");
    EXPECT_EQ(TextStatistics::analyzeText(u"a\rb\r\nc", false).newlineStyle, "CRLF (Windows)");
    EXPECT_EQ(TextStatistics::analyzeText(u"a\nb", false).newlineStyle, "LF (Unix)");
}

TEST(TextStatistics, ReadingAndSpeakingTimesRoundToOneDecimal)
{
    QString words;
    for (int i = 0; i < 250; ++i)
        words += QStringLiteral("w ");
    const TextStats stats = TextStatistics::analyzeText(words, false);
    EXPECT_EQ(TextStatistics::formatMinutes(stats.readingTime), "1.2 min");
    EXPECT_EQ(TextStatistics::formatMinutes(stats.speakingTime), "1.9 min");
    const TextStats one = TextStatistics::analyzeText(u"word", false);
    EXPECT_EQ(TextStatistics::formatMinutes(one.readingTime), "0.0 min");
    EXPECT_EQ(TextStatistics::formatMinutes(12345 / 200.0), "61.7 min");
}

TEST(TextStatistics, ClustersAreThoseOfICUsBreakIterator)
{
    const QList<char32_t> alphabet {'a', ' ', '\r', '\n', 0x0301, 0x200D, 0x1F468, 0x1F469, 0x2764,
                                    0xFE0F, 0x1F1E9, 0x1F1EA, 0x1100, 0x1161, 0x11A8, 0xAC00,
                                    0xAC01, 0x0600, 0x0903, 0x0915, 0x094D, 0x1F3FD, 0x00E9, 0x0085,
                                    0x200B, 0xD800};
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> iterator(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    ASSERT_TRUE(U_SUCCESS(status));
    std::mt19937 random(3);
    for (int round = 0; round < 20000; ++round) {
        QString text;
        for (int i = int(random() % 10); i > 0; --i) {
            const char32_t c = alphabet[qsizetype(random() % alphabet.size())];
            if (c == 0xD800)
                text.append(QChar(char16_t(c)));
            else
                text.append(QString::fromUcs4(&c, 1));
        }
        const icu::UnicodeString source(reinterpret_cast<const UChar *>(text.utf16()), int32_t(text.size()));
        iterator->setText(source);
        QList<qsizetype> expected;
        for (int32_t at = iterator->first(); at != icu::BreakIterator::DONE; at = iterator->next())
            expected.append(at);
        if (text.isEmpty())
            expected = {0};
        ASSERT_EQ(TextStatistics::graphemeBoundaries(text), expected) << round;
        EXPECT_EQ(TextStatistics::analyzeText(text, false).charCount, expected.size() - 1);
    }
}

TEST(TextStatistics, TheASCIIFastPathCountsAsTheCharacterByCharacterPath)
{
    const QList<char32_t> alphabet {'a', 'Z', ' ', '\t', '\r', '\n', '\v', '.', '!', '?', 0x0600,
                                    0x0301, 0x00A0, 0x2028, 0x1F44D, 0x0915, 0x094D, 0x0085,
                                    0x00E9, 0x0434, 0x6771, 0x3000, 0x1F3FD, 0x200D, 0x2764};
    std::mt19937 random(23);
    for (int round = 0; round < 20000; ++round) {
        QString text;
        for (int i = int(random() % 16); i > 0; --i) {
            const char32_t c = alphabet[qsizetype(random() % alphabet.size())];
            text.append(QString::fromUcs4(&c, 1));
        }
        const TextStats fast = TextStatistics::analyzeText(text, false);
        const TextStats slow = TextStatistics::analyzeTextWithoutFastPath(text, false);
        ASSERT_EQ(fast.wordCount, slow.wordCount) << round;
        ASSERT_EQ(fast.charCount, slow.charCount) << round;
        ASSERT_EQ(fast.sentenceCount, slow.sentenceCount) << round;
        ASSERT_EQ(fast.lineCount, slow.lineCount) << round;
        ASSERT_EQ(fast.paragraphCount, slow.paragraphCount) << round;
        ASSERT_EQ(fast.utf8Bytes, slow.utf8Bytes) << round;
        ASSERT_EQ(fast.asciiBytes, slow.asciiBytes) << round;
        ASSERT_EQ(fast.isASCII, slow.isASCII) << round;
        ASSERT_EQ(fast.newlineStyle, slow.newlineStyle) << round;
    }
}

} // namespace

#include "Modules/Data/HexViewer/HexDump.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

using HexDump::formatHexDump;

TEST(HexDump, EmptyFile)
{
    EXPECT_EQ(formatHexDump({}), "File is empty.");
}

TEST(HexDump, OneByteKeepsTheHexColumnWide)
{
    const QString line = formatHexDump("A");
    EXPECT_EQ(line, "00000000  41" + QString(46, ' ') + "  |A|");
    EXPECT_EQ(line.size(), 62 + 1);
}

TEST(HexDump, RowBoundaries)
{
    const QString sixteen = formatHexDump(QByteArray("0123456789abcdef"));
    EXPECT_EQ(sixteen, "00000000  30 31 32 33 34 35 36 37  38 39 61 62 63 64 65 66  |0123456789abcdef|");
    EXPECT_EQ(sixteen.size(), 78);
    const QStringList lines = formatHexDump(QByteArray("0123456789abcdefg")).split('\n');
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[1].startsWith("00000010  67 "));
    EXPECT_EQ(lines[1].size(), 63);
    EXPECT_FALSE(formatHexDump(QByteArray(33, 'x')).endsWith('\n'));
    // Short rows of every length keep the hex column at 48 characters.
    for (int k = 1; k <= 16; ++k) {
        const QString row = formatHexDump(QByteArray(k, 'z'));
        EXPECT_EQ(row.size(), 62 + k) << k;
        EXPECT_EQ(row.indexOf('|'), 60) << k;
    }
}

TEST(HexDump, PrintableCharactersAndLowerCaseHex)
{
    QByteArray all;
    for (int i = 0; i < 256; ++i)
        all.append(char(i));
    const QStringList lines = formatHexDump(all).split('\n');
    ASSERT_EQ(lines.size(), 16);
    EXPECT_EQ(lines[0].mid(60), "|................|");
    EXPECT_EQ(lines[2].mid(60), "| !\"#$%&'()*+,-./|");
    EXPECT_EQ(lines[7].mid(60), "|pqrstuvwxyz{|}~.|");
    for (int i = 8; i < 16; ++i)
        EXPECT_EQ(lines[i].mid(60), "|................|");
    EXPECT_TRUE(lines[15].startsWith("000000f0  f0 f1 f2 f3 f4 f5 f6 f7  f8 f9 fa fb fc fd fe ff"));
}

TEST(HexDump, OtherRowWidths)
{
    EXPECT_EQ(formatHexDump("abc", 4), "00000000  61 62 63     |abc|");
    EXPECT_EQ(formatHexDump("abcdefghij", 10), "00000000  61 62 63 64 65 66 67 68  69 6a  |abcdefghij|");
}

TEST(HexDump, OffsetsGrowPastEightDigits)
{
    QByteArray out;
    const unsigned char byte = 0x41;
    HexDump::appendRow(out, 0x123456789LL, &byte, 1);
    EXPECT_TRUE(out.startsWith("123456789  41 "));
}

TEST(HexDump, SameTextAsHexdumpCanonical)
{
    QByteArray bytes(16 * 37 + 5, Qt::Uninitialized);
    QRandomGenerator generator(16);
    for (char &b : bytes)
        b = char(generator.bounded(256));
    QProcess hexdump;
    hexdump.start("hexdump", {"-C", "-v"});
    if (!hexdump.waitForStarted())
        GTEST_SKIP() << "hexdump is not installed";
    hexdump.write(bytes);
    hexdump.closeWriteChannel();
    hexdump.waitForFinished();
    QByteArray expected = hexdump.readAllStandardOutput();
    // hexdump ends with the total length on a line of its own and a line feed.
    expected.chop(1);
    expected.truncate(expected.lastIndexOf('\n'));
    EXPECT_EQ(HexDump::formatLatin1(bytes.constData(), bytes.size()), expected);
}

} // namespace

namespace {

TEST(HexDump, ChunksJoinToTheWholeDump)
{
    QByteArray bytes(16 * 2500 + 7, 'q');
    for (qsizetype i = 0; i < bytes.size(); i += 13)
        bytes[i] = char(i);
    QByteArray joined;
    HexDump::formatChunks(bytes.constData(), bytes.size(),
                          [&](const char *text, qsizetype length) { joined.append(text, length); });
    EXPECT_EQ(joined, HexDump::formatLatin1(bytes.constData(), bytes.size()));
}

} // namespace

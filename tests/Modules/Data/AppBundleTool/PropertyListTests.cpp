#include "Modules/Data/AppBundleTool/PropertyList.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <plist/plist.h>

#include <sys/stat.h>

namespace {

QByteArray xml(const QByteArray &body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">" + body + "</plist>\n";
}

QByteArray trailer(int offsetSize, int refSize, quint64 count, quint64 top, quint64 table)
{
    QByteArray out(6, '\0');
    out.append(char(offsetSize));
    out.append(char(refSize));
    for (const quint64 value : {count, top, table})
        for (int shift = 56; shift >= 0; shift -= 8)
            out.append(char((value >> shift) & 0xFF));
    return out;
}

TEST(PropertyList, ReadsXmlAndBinaryListsIntoValues)
{
    const QByteArray text = xml("<dict><key>CFBundleName</key><string>Kit</string>"
                                "<key>CFBundleVersion</key><integer>5</integer>"
                                "<key>LSUIElement</key><true/>"
                                "<key>List</key><array><string>a</string><real>1.5</real></array></dict>");
    const auto map = PropertyList::dictionary(text);
    ASSERT_TRUE(map);
    EXPECT_EQ(map->value("CFBundleName").toString(), "Kit");
    EXPECT_EQ(map->value("CFBundleVersion").typeId(), QMetaType::LongLong);
    EXPECT_EQ(map->value("LSUIElement").toBool(), true);
    EXPECT_EQ(map->value("List").toList().size(), 2);

    plist_t root = nullptr;
    plist_from_xml(text.constData(), uint32_t(text.size()), &root);
    ASSERT_NE(root, nullptr);
    char *binary = nullptr;
    uint32_t length = 0;
    plist_to_bin(root, &binary, &length);
    plist_free(root);
    const QByteArray bytes(binary, qsizetype(length));
    free(binary);
    EXPECT_FALSE(PropertyList::binaryListIsCyclicOrTooDeep(bytes));
    EXPECT_EQ(PropertyList::dictionary(bytes), map);
    EXPECT_FALSE(PropertyList::dictionary(xml("<array/>")));
    EXPECT_FALSE(PropertyList::dictionary("not a list"));
}

TEST(PropertyList, RefusesSelfReferenceAndDeepNesting)
{
    // One array whose only element is itself.
    QByteArray cyclic("bplist00");
    cyclic.append(char(0xA1)).append(char(0x00));
    cyclic.append(char(0x08));
    cyclic.append(trailer(1, 1, 1, 0, 10));
    EXPECT_TRUE(PropertyList::binaryListIsCyclicOrTooDeep(cyclic));
    EXPECT_FALSE(PropertyList::value(cyclic));

    // A dictionary whose value refers back to the dictionary through an array.
    QByteArray loop("bplist00");
    loop.append(char(0xD1)).append(char(0x01)).append(char(0x02)); // {key1: obj2}
    loop.append(char(0x51)).append('k');                           // "k"
    loop.append(char(0xA1)).append(char(0x00));                    // [obj0]
    const int table = loop.size();
    loop.append(char(8)).append(char(11)).append(char(13));
    loop.append(trailer(1, 1, 3, 0, quint64(table)));
    EXPECT_TRUE(PropertyList::binaryListIsCyclicOrTooDeep(loop));
    EXPECT_FALSE(PropertyList::dictionary(loop));

    // A shared child is fine.
    QByteArray shared("bplist00");
    shared.append(char(0xA2)).append(char(0x01)).append(char(0x01)); // [obj1, obj1]
    shared.append(char(0x51)).append('x');
    const int sharedTable = shared.size();
    shared.append(char(8)).append(char(11));
    shared.append(trailer(1, 1, 2, 0, quint64(sharedTable)));
    EXPECT_FALSE(PropertyList::binaryListIsCyclicOrTooDeep(shared));
    const auto list = PropertyList::value(shared);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->toList(), (QVariantList{"x", "x"}));

    EXPECT_TRUE(PropertyList::dictionary(xml(QByteArray("<dict><key>a</key>") + "<array>" + "</array></dict>")));
    const QByteArray deep = xml("<dict><key>a</key>" + QByteArray("<array>").repeated(500)
                                + QByteArray("</array>").repeated(500) + "</dict>");
    EXPECT_FALSE(PropertyList::dictionary(deep));
}

TEST(PropertyList, ReadsStringsTablesInUtf8AndUtf16)
{
    const QString source = QStringLiteral(
        "/* Localized */\n\"CFBundleDisplayName\" = \"Outil \u00E9t\u00E9\";\n"
        "// line comment\nNSCameraUsageDescription = \"Scan \\\"codes\\\"\\n now\";\n");
    const auto utf8 = PropertyList::stringsTable(source.toUtf8());
    ASSERT_TRUE(utf8);
    EXPECT_EQ(utf8->value("CFBundleDisplayName").toString(), QStringLiteral("Outil \u00E9t\u00E9"));
    EXPECT_EQ(utf8->value("NSCameraUsageDescription").toString(), "Scan \"codes\"\n now");
    QByteArray utf16("\xFF\xFE");
    utf16.append(reinterpret_cast<const char *>(source.utf16()), source.size() * 2);
    EXPECT_EQ(PropertyList::stringsTable(utf16), utf8);
    EXPECT_FALSE(PropertyList::stringsTable("\"unterminated = \"x\";"));
    EXPECT_FALSE(PropertyList::stringsTable("\"a\" = \"b\""));
    EXPECT_EQ(PropertyList::dictionaryOrStrings("\"a\" = \"b\";")->value("a").toString(), "b");
}

TEST(PropertyList, ReadsOnlyBoundedRegularFiles)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Info.plist");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(100, 'x'));
    file.close();
    EXPECT_EQ(PropertyList::readRegularFile(path)->size(), 100);
    EXPECT_FALSE(PropertyList::readRegularFile(path, 99));
    EXPECT_FALSE(PropertyList::readRegularFile(dir.path()));
    const QString pipe = dir.filePath("pipe.plist");
    ASSERT_EQ(::mkfifo(pipe.toUtf8().constData(), 0600), 0);
    EXPECT_FALSE(PropertyList::readRegularFile(pipe));
}

// libplist aborts on a string whose text holds a NUL character: such lists are refused first.
TEST(PropertyList, RefusesTextWithANulCharacter)
{
    const auto binary = [](const QByteArray &value) -> QByteArray {
        QByteArray bytes = "bplist00";
        bytes += QByteArray::fromHex("d10102") + QByteArray::fromHex("516b") + value;
        const quint64 table = quint64(bytes.size());
        bytes += QByteArray::fromHex("080b0d");
        return bytes + trailer(1, 1, 3, 0, table);
    };
    ASSERT_EQ(PropertyList::dictionary(binary(QByteArray::fromHex("53613162"))), (QVariantMap{{"k", "a1b"}}));
    ASSERT_EQ(PropertyList::dictionary(binary(QByteArray::fromHex("6200610062"))), (QVariantMap{{"k", "ab"}}));
    const QList<QByteArray> refused{
        binary(QByteArray::fromHex("53610062")),
        binary(QByteArray::fromHex("6200610000")),
        xml(QByteArray("<dict><key>k</key><string>a\0b</string></dict>", 46)),
        xml("<dict><key>k</key><string>a&#0;b</string></dict>"),
        xml("<dict><key>k</key><string>a&#x000;b</string></dict>"),
        xml("<dict><key>k&#00;</key><string>ab</string></dict>"),
    };
    for (const QByteArray &bytes : refused)
        EXPECT_FALSE(PropertyList::value(bytes)) << bytes.toHex().toStdString();
    EXPECT_TRUE(PropertyList::dictionary(xml("<dict><key>k</key><string>a&#10;&#x41;&#100;b</string></dict>")));
}

} // namespace

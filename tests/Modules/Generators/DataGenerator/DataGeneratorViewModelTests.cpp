#include "Modules/Generators/DataGenerator/DataGeneratorViewModel.h"
#include "Platform/UserDefaults.h"

#include "support/TestSupport.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QUuid>

#include <gtest/gtest.h>

using namespace testing_support;

namespace {

class RecordingHost final : public DataGeneratorHost
{
public:
    void copyToClipboard(const QString &text) override { copied.append(text); }
    QStringList copied;
};

QString newWindow()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// Generates and waits for the rows, which are made on the thread pool.
void generate(DataGeneratorViewModel &model)
{
    model.generateData();
    EXPECT_TRUE(model.isGenerating());
    ASSERT_TRUE(waitUntil([&] { return !model.isGenerating(); }));
}

TEST(DataGeneratorViewModel, AStoredRowCountIsReadWithinTheFieldsRange)
{
    const struct
    {
        qint64 stored;
        qint64 read;
    } cases[] = {{100000000, 1000}, {0, 1}, {-5, 1}, {250, 250}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stored);
        const QString window = newWindow();
        UserDefaults::standard().setInteger(QStringLiteral("datagenerator.") + window + QStringLiteral(".rowCount"),
                                            c.stored);
        DataGeneratorViewModel model(window, nullptr);
        model.screenDidAppear();
        EXPECT_EQ(model.rowCount(), c.read);
        EXPECT_EQ(model.rowCountText(), QString::number(c.read));
        model.addField();
        generate(model);
        EXPECT_EQ(QJsonDocument::fromJson(model.text().toUtf8()).array().size(), c.read);
    }
}

TEST(DataGeneratorViewModel, ANewWindowStartsEmpty)
{
    DataGeneratorViewModel model(newWindow(), nullptr);
    model.screenDidAppear();
    EXPECT_TRUE(model.fields().isEmpty());
    EXPECT_FALSE(model.canGenerate());
    EXPECT_EQ(model.rowCount(), 10);
    EXPECT_EQ(model.rowCountText(), QStringLiteral("10"));
    EXPECT_EQ(model.outputFormat(), DataGeneration::OutputFormat::json);
    EXPECT_TRUE(model.text().isEmpty());
}

TEST(DataGeneratorViewModel, TheRowsEntry)
{
    struct Step
    {
        const char *typed;
        qint64 count;
        const char *entry;
    };
    const Step steps[] = {
        {"0", 1, "1"},
        {"1500", 1000, "1000"},
        {"12a", 12, "12"},
        {"-5", 5, "5"},
        {"", 5, ""},
        {"12345678901234567890", 5, "12345678901234567890"},
        {"007", 7, "7"},
        {"007", 7, "007"},
    };
    DataGeneratorViewModel model(newWindow(), nullptr);
    model.screenDidAppear();
    for (const Step &step : steps) {
        model.updateRowCount(QString::fromLatin1(step.typed));
        EXPECT_EQ(model.rowCount(), step.count) << step.typed;
        EXPECT_EQ(model.rowCountText(), QString::fromLatin1(step.entry)) << step.typed;
    }
    model.setRowCount(0);
    EXPECT_EQ(model.rowCount(), 1);
    model.setRowCount(5000);
    EXPECT_EQ(model.rowCount(), 1000);
    EXPECT_EQ(model.rowCountText(), QStringLiteral("1000"));
}

TEST(DataGeneratorViewModel, EditsOfTheListAreSaved)
{
    const QString window = newWindow();
    DataGeneratorViewModel model(window, nullptr);
    model.screenDidAppear();
    model.addField();
    model.addField();
    model.addField();
    ASSERT_EQ(model.fields().size(), 3);
    EXPECT_EQ(model.fields().at(0).type, FieldType::uuid);
    const QUuid a = model.fields().at(0).id;
    const QUuid c = model.fields().at(2).id;
    model.renameField(a, QStringLiteral("first"));
    model.moveFieldUp(a); // already first
    model.moveFieldDown(c); // already last
    EXPECT_EQ(model.fields().at(0).id, a);
    EXPECT_EQ(model.fields().at(2).id, c);
    model.moveFieldDown(a);
    EXPECT_EQ(model.fields().at(1).id, a);
    model.setFieldType(c, FieldType::date);
    const auto firstRange = std::get<FieldSettings::Date>(model.field(c)->settings).range;
    model.setFieldType(c, FieldType::date); // the same type changes nothing
    EXPECT_EQ(std::get<FieldSettings::Date>(model.field(c)->settings).range, firstRange);
    model.setFieldType(c, FieldType::number);
    model.setFieldSettings(c, FieldSettings::Number{50, 10});
    model.deleteField(model.fields().at(0).id);
    ASSERT_EQ(model.fields().size(), 2);

    const auto stored = FieldListJSON::decode(
        *UserDefaults::standard().data(QStringLiteral("datagenerator.") + window
                                       + QStringLiteral(".fields")));
    ASSERT_TRUE(stored.has_value());
    ASSERT_EQ(stored->size(), 2);
    EXPECT_EQ(stored->at(0).name, QStringLiteral("first"));
    EXPECT_EQ(stored->at(1).settings, FieldSettingsValue(FieldSettings::Number{50, 10}));
}

TEST(DataGeneratorViewModel, DateThenNumberThenDateStartsANewRange)
{
    DataGeneratorViewModel model(newWindow(), nullptr);
    model.addField();
    const QUuid id = model.fields().at(0).id;
    model.setFieldType(id, FieldType::date);
    model.setFieldSettings(id, FieldSettings::Date{{0, 10}, true});
    model.setFieldType(id, FieldType::number);
    model.setFieldType(id, FieldType::date);
    const auto date = std::get<FieldSettings::Date>(model.field(id)->settings);
    EXPECT_GT(date.range.start, 700000000);
    EXPECT_FALSE(date.includeTime);
}

TEST(DataGeneratorViewModel, GeneratingWritesTheOutputFileAndReopeningRestoresAll)
{
    const QString window = newWindow();
    QString firstText;
    {
        DataGeneratorViewModel model(window, nullptr);
        model.screenDidAppear();
        model.addField();
        model.renameField(model.fields().at(0).id, QStringLiteral("id"));
        model.updateRowCount(QStringLiteral("3"));
        generate(model);
        firstText = model.text();
        EXPECT_EQ(QJsonDocument::fromJson(firstText.toUtf8()).array().size(), 3);
        EXPECT_EQ(QString::fromUtf8(readFile(model.generatedDataPath())), firstText);
        EXPECT_EQ(QFileInfo(model.generatedDataPath()).fileName(),
                  QStringLiteral("generatedData.") + window + QStringLiteral(".txt"));
        // A format change generates at once, in the new format.
        model.setOutputFormat(DataGeneration::OutputFormat::csv);
        ASSERT_TRUE(waitUntil([&] { return !model.isGenerating(); }));
        EXPECT_TRUE(model.text().startsWith(QStringLiteral("id\n")));
        EXPECT_EQ(model.text().count(u'\n'), 3);
        firstText = model.text();
    }
    DataGeneratorViewModel model(window, nullptr);
    model.screenDidAppear();
    ASSERT_EQ(model.fields().size(), 1);
    EXPECT_EQ(model.fields().at(0).name, QStringLiteral("id"));
    EXPECT_EQ(model.rowCountText(), QStringLiteral("3"));
    EXPECT_EQ(model.outputFormat(), DataGeneration::OutputFormat::csv);
    EXPECT_EQ(model.text(), firstText);
}

TEST(DataGeneratorViewModel, AnUnreadableStoredListOpensEmptyUntilTheNextEdit)
{
    const QString window = newWindow();
    const QString key = QStringLiteral("datagenerator.") + window + QStringLiteral(".fields");
    UserDefaults::standard().set(
        key, QByteArray(R"([{"name":"a","type":"Text","settings":{"type":"none"}}])"));
    DataGeneratorViewModel model(window, nullptr);
    model.screenDidAppear();
    EXPECT_TRUE(model.fields().isEmpty());
    EXPECT_FALSE(UserDefaults::standard().data(key)->isEmpty());
    model.addField();
    EXPECT_EQ(FieldListJSON::decode(*UserDefaults::standard().data(key))->size(), 1);
}

TEST(DataGeneratorViewModel, TheOutputFileIsReplacedWhole)
{
    const QString window = newWindow();
    DataGeneratorViewModel model(window, nullptr);
    ASSERT_TRUE(writeFile(model.generatedDataPath(), QByteArray(100000, 'x')));
    model.addField();
    generate(model);
    EXPECT_EQ(QString::fromUtf8(readFile(model.generatedDataPath())), model.text());
    // Where it cannot be written, the text still shows and the problem is given.
    EXPECT_TRUE(DataGeneratorViewModel::writeOutputFile(QStringLiteral("/proc/nope/out.txt"),
                                                        QStringLiteral("x"))
                    .has_value());
    EXPECT_TRUE(DataGeneratorViewModel::loadText(QStringLiteral("/nonexistent")).isEmpty());
}

TEST(DataGeneratorViewModel, InvalidUtf8InTheOutputFileIsReplaced)
{
    DataGeneratorViewModel model(newWindow(), nullptr);
    ASSERT_TRUE(writeFile(model.generatedDataPath(), QByteArray("ok\xff")));
    model.screenDidAppear();
    EXPECT_EQ(model.text(), QStringLiteral("ok\uFFFD"));
}

TEST(DataGeneratorViewModel, CopyPutsTheText)
{
    RecordingHost host;
    DataGeneratorViewModel model(newWindow(), &host);
    model.copy();
    model.addField();
    generate(model);
    model.copy();
    EXPECT_EQ(host.copied, (QStringList{QString(), model.text()}));
}

} // namespace

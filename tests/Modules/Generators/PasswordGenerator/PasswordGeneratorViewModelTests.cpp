#include "Modules/Generators/PasswordGenerator/PasswordGeneratorViewModel.h"
#include "Platform/UserDefaults.h"

#include "support/TestSupport.h"

#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

using CharacterClass = PasswordGeneratorViewModel::CharacterClass;
using PasswordType = PasswordGeneratorViewModel::PasswordType;
using PasswordGeneratorService::MemorableSeparator;

namespace {

class RecordingHost final : public PasswordGeneratorHost
{
public:
    void copyToClipboard(const QString &text) override { copied.append(text); }
    QStringList copied;
};

QString newWindow()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

TEST(PasswordGeneratorViewModel, ANewWindowShowsASixteenCharacterPassword)
{
    PasswordGeneratorViewModel model(newWindow(), nullptr);
    model.screenDidAppear();
    EXPECT_EQ(model.passwordType(), PasswordType::regular);
    EXPECT_EQ(model.length(), 16);
    EXPECT_EQ(model.password().size(), 16);
    for (auto c : {CharacterClass::uppercase, CharacterClass::lowercase, CharacterClass::numbers,
                   CharacterClass::symbols})
        EXPECT_TRUE(model.includes(c));
    EXPECT_EQ(model.passwordSettings(),
              QStringLiteral("Regular-16-true-true-true-true-7---false"));

    model.setPasswordType(PasswordType::memorable);
    EXPECT_GE(model.password().split(u'-').size(), 7);
    EXPECT_FALSE(model.password().at(0).isUpper());
}

TEST(PasswordGeneratorViewModel, EverySettingChangeMakesANewPassword)
{
    const QString window = newWindow();
    PasswordGeneratorViewModel model(window, nullptr);
    model.screenDidAppear();
    int made = 0;
    QObject::connect(&model, &PasswordGeneratorViewModel::passwordChanged, [&] { ++made; });
    model.setLength(18);
    EXPECT_EQ(model.password().size(), 18);
    EXPECT_EQ(UserDefaults::standard().doubleValue(
                  QStringLiteral("passwordGenerator.") + window + QStringLiteral(".length")),
              18.0);
    model.setIncludes(CharacterClass::symbols, false);
    model.setIncludes(CharacterClass::uppercase, false);
    model.setIncludes(CharacterClass::lowercase, false);
    EXPECT_EQ(made, 4);
    for (QChar c : model.password())
        EXPECT_TRUE(c.isDigit());
    // The last class on cannot go off, and nothing new is made.
    model.setIncludes(CharacterClass::numbers, false);
    EXPECT_TRUE(model.includes(CharacterClass::numbers));
    EXPECT_EQ(made, 4);

    model.setPasswordType(PasswordType::memorable);
    model.setSeparator(MemorableSeparator::none);
    EXPECT_FALSE(model.password().contains(u'-'));
    model.setSeparator(MemorableSeparator::period);
    EXPECT_EQ(model.password().count(u'.'), 6);
    model.setCapitalizeWords(true);
    for (const QString &word : model.password().split(u'.'))
        EXPECT_TRUE(word.at(0).isUpper());
}

TEST(PasswordGeneratorViewModel, SettingsComeBackInTheSameWindow)
{
    const QString window = newWindow();
    {
        PasswordGeneratorViewModel model(window, nullptr);
        model.setPasswordType(PasswordType::memorable);
        model.setWordCount(5);
        model.setSeparator(MemorableSeparator::underscore);
    }
    PasswordGeneratorViewModel model(window, nullptr);
    model.screenDidAppear();
    EXPECT_EQ(model.passwordType(), PasswordType::memorable);
    EXPECT_EQ(model.password().count(u'_'), 4);
}

TEST(PasswordGeneratorViewModel, StoredNumbersDropTheirFraction)
{
    const QString window = newWindow();
    UserDefaults::standard().setDouble(QStringLiteral("passwordGenerator.") + window
                                           + QStringLiteral(".length"),
                                       100.7);
    PasswordGeneratorViewModel model(window, nullptr);
    model.screenDidAppear();
    EXPECT_EQ(model.password().size(), 100);
}

TEST(PasswordGeneratorViewModel, CopyTakesTheFieldsTextAndGenerateReplacesIt)
{
    RecordingHost host;
    PasswordGeneratorViewModel model(newWindow(), &host);
    model.screenDidAppear();
    model.setPassword(QStringLiteral("typed by hand"));
    model.copy();
    EXPECT_EQ(host.copied, QStringList{QStringLiteral("typed by hand")});
    model.generatePassword();
    EXPECT_NE(model.password(), QStringLiteral("typed by hand"));
}

TEST(PasswordGeneratorViewModel, AMissingWordListShowsTheError)
{
    QTemporaryDir dir;
    PasswordGeneratorViewModel model(newWindow(), nullptr);
    model.setWordListPath(dir.filePath(QStringLiteral("missing.txt")));
    model.setPasswordType(PasswordType::memorable);
    EXPECT_EQ(model.password(), QStringLiteral("Error loading word list"));
    EXPECT_TRUE(model.canCopy());
}

TEST(PasswordGeneratorViewModel, AllClassesStoredOffGiveAnEmptyPassword)
{
    const QString window = newWindow();
    for (const char *suffix :
         {".includeUppercase", ".includeLowercase", ".includeNumbers", ".includeSymbols"})
        UserDefaults::standard().setBool(QStringLiteral("passwordGenerator.") + window
                                             + QLatin1String(suffix),
                                         false);
    PasswordGeneratorViewModel model(window, nullptr);
    model.screenDidAppear();
    EXPECT_TRUE(model.password().isEmpty());
    EXPECT_FALSE(model.canCopy());
}

} // namespace

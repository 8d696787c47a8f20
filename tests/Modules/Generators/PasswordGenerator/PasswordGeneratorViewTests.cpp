#include "Modules/Generators/PasswordGenerator/PasswordGeneratorView.h"
#include "Navigation/ToolViewRegistry.h"

#include "support/TestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QUuid>

#include <gtest/gtest.h>

using CharacterClass = PasswordGeneratorViewModel::CharacterClass;
using PasswordType = PasswordGeneratorViewModel::PasswordType;

namespace {

QString newWindowID()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

TEST(PasswordGeneratorView, ShowsAPasswordAndFollowsItsControls)
{
    ToolViewArguments arguments;
    arguments.windowID = newWindowID();
    std::unique_ptr<QWidget> widget(
        ToolViewRegistry::makeView(Module::passwordGenerator, arguments, nullptr));
    auto *view = qobject_cast<PasswordGeneratorView *>(widget.get());
    ASSERT_NE(view, nullptr);
    view->resize(600, 500);
    view->show();
    QApplication::processEvents();
    EXPECT_EQ(view->passwordField()->text().size(), 16);
    EXPECT_EQ(view->lengthLabel()->text(), QStringLiteral("Length: 16"));
    EXPECT_TRUE(view->copyButton()->isEnabled());

    view->lengthSlider()->setValue(18);
    EXPECT_EQ(view->passwordField()->text().size(), 18);
    EXPECT_EQ(view->lengthLabel()->text(), QStringLiteral("Length: 18"));

    // Three classes go off; the fourth stays on when clicked.
    QTest::mouseClick(view->classSwitch(CharacterClass::uppercase), Qt::LeftButton);
    QTest::mouseClick(view->classSwitch(CharacterClass::lowercase), Qt::LeftButton);
    QTest::mouseClick(view->classSwitch(CharacterClass::symbols), Qt::LeftButton);
    const QString digitsOnly = view->passwordField()->text();
    for (QChar c : digitsOnly)
        EXPECT_TRUE(c.isDigit());
    QTest::mouseClick(view->classSwitch(CharacterClass::numbers), Qt::LeftButton);
    EXPECT_TRUE(view->classSwitch(CharacterClass::numbers)->isChecked());
    EXPECT_EQ(view->passwordField()->text(), digitsOnly);

    QTest::mouseClick(view->typeButton(PasswordType::memorable), Qt::LeftButton);
    EXPECT_EQ(view->wordCountLabel()->text(), QStringLiteral("Word Count: 7"));
    EXPECT_TRUE(view->separatorMenu()->isVisible());
    EXPECT_FALSE(view->lengthSlider()->isVisible());

    view->passwordField()->clear();
    QTest::keyClicks(view->passwordField(), QStringLiteral("mine"));
    QTest::mouseClick(view->copyButton(), Qt::LeftButton);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("mine"));
    QTest::mouseClick(view->generateButton(), Qt::LeftButton);
    EXPECT_NE(view->passwordField()->text(), QStringLiteral("mine"));
}

} // namespace

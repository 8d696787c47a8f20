#include "Components/FastTextView/FastTextView.h"
#include "Components/TextViews/TextViewTestSupport.h"
#include "Modules/Generators/DataGenerator/DataGeneratorView.h"
#include "Navigation/AppEnvironment.h"
#include "Navigation/ToolViewRegistry.h"
#include "Settings/SettingsManager.h"

#include "support/TestSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFrame>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <QUuid>

#include <gtest/gtest.h>

using namespace testing_support;

namespace {

QString newWindowID()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

TEST(DataGeneratorView, BuildsFieldsAndGeneratesBothFormats)
{
    EXPECT_TRUE(ToolViewRegistry::hasView(Module::dataGenerator));
    text_view_testing::Environment managers;
    AppEnvironment environment;
    environment.themeManager = managers.themes.get();
    environment.settingsManager = managers.settings.get();
    DataGeneratorView view(newWindowID(), &environment);
    text_view_testing::show(&view, QSize(1100, 700));
    EXPECT_EQ(view.table()->rowCount(), 0);
    EXPECT_FALSE(view.generateButton()->isEnabled());
    EXPECT_EQ(view.rowCountEntry()->text(), QStringLiteral("10"));
    EXPECT_EQ(view.formatPicker()->currentText(), QStringLiteral("JSON"));

    QTest::mouseClick(view.addFieldButton(), Qt::LeftButton);
    QTest::mouseClick(view.addFieldButton(), Qt::LeftButton);
    ASSERT_EQ(view.table()->rowCount(), 2);
    EXPECT_TRUE(view.generateButton()->isEnabled());
    auto *name = qobject_cast<QLineEdit *>(view.table()->cellWidget(0, 1));
    ASSERT_NE(name, nullptr);
    QTest::keyClicks(name, QStringLiteral("id"));
    EXPECT_EQ(view.viewModel()->fields().at(0).name, QStringLiteral("id"));
    auto *gear = qobject_cast<QToolButton *>(view.table()->cellWidget(1, 3));
    ASSERT_NE(gear, nullptr);
    EXPECT_FALSE(gear->isEnabled());
    view.viewModel()->setFieldType(view.viewModel()->fields().at(1).id, FieldType::number);
    gear = qobject_cast<QToolButton *>(view.table()->cellWidget(1, 3));
    EXPECT_TRUE(gear->isEnabled());

    view.rowCountEntry()->clear();
    QTest::keyClicks(view.rowCountEntry(), QStringLiteral("3"));
    EXPECT_EQ(view.viewModel()->rowCount(), 3);
    EXPECT_EQ(view.rowCountStepper()->value(), 3);
    QTest::mouseClick(view.generateButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !view.viewModel()->isGenerating(); }));
    EXPECT_TRUE(view.outputPane()->text().startsWith(QStringLiteral("[\n  {\n    \"id\": ")));
    EXPECT_EQ(view.outputPane()->syntax(), QStringLiteral("json"));
    // A UUID is never broken at its hyphens: lines do not wrap.
    EXPECT_EQ(view.outputPane()->textView()->lineWrapMode(), QPlainTextEdit::NoWrap);
    // The output reads at the size of the table and controls beside it, not larger; the
    // screenshot saved beside the test shows both.
    const double interfaceSize = QApplication::font().pointSizeF();
    EXPECT_DOUBLE_EQ(view.outputPane()->textView()->font().pointSizeF(), interfaceSize);
    EXPECT_DOUBLE_EQ(view.outputPane()->textView()->font().pointSizeF(),
                     view.table()->font().pointSizeF());
    EXPECT_TRUE(view.grab().toImage().save(QDir::current().filePath(QStringLiteral("data-generator-output.png"))));
    // A larger editor size in the settings draws the output larger in proportion.
    managers.settings->setEditorFontSize(2 * SettingsManager::kDefaultFontSize);
    QApplication::processEvents();
    EXPECT_DOUBLE_EQ(view.outputPane()->textView()->font().pointSizeF(), 2 * interfaceSize);
    managers.settings->setEditorFontSize(SettingsManager::kDefaultFontSize);

    view.formatPicker()->setCurrentIndex(1);
    Q_EMIT view.formatPicker()->activated(1);
    ASSERT_TRUE(waitUntil([&] { return !view.viewModel()->isGenerating(); }));
    EXPECT_EQ(view.outputPane()->syntax(), QString());
    EXPECT_TRUE(view.outputPane()->text().startsWith(QStringLiteral("id,Field2\n")));
    EXPECT_EQ(view.outputPane()->text().count(u'\n'), 3);
}

TEST(DataGeneratorView, TheSettingsPopoverEditsTheField)
{
    DataGeneratorView view(newWindowID(), nullptr);
    text_view_testing::show(&view, QSize(1100, 700));
    view.viewModel()->addField();
    const QUuid id = view.viewModel()->fields().at(0).id;
    view.viewModel()->setFieldType(id, FieldType::number);
    view.openSettings(id);
    ASSERT_NE(view.settingsPopover(), nullptr);
    const auto edits = view.settingsPopover()->findChildren<QLineEdit *>();
    ASSERT_EQ(edits.size(), 2);
    EXPECT_EQ(edits.at(1)->text(), QStringLiteral("100"));
    edits.at(0)->setText(QStringLiteral("50"));
    Q_EMIT edits.at(0)->editingFinished();
    edits.at(1)->setText(QStringLiteral("ten"));
    Q_EMIT edits.at(1)->editingFinished();
    EXPECT_EQ(edits.at(1)->text(), QStringLiteral("100"));
    edits.at(1)->setText(QStringLiteral("1,000"));
    Q_EMIT edits.at(1)->editingFinished();
    EXPECT_EQ(view.viewModel()->field(id)->settings,
              FieldSettingsValue(FieldSettings::Number{50, 1000}));
    EXPECT_EQ(edits.at(1)->text(), QStringLiteral("1,000"));
    view.settingsPopover()->close();
    QApplication::processEvents();
}

} // namespace

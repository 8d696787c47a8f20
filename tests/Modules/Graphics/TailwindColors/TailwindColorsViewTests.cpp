#include "Modules/Graphics/TailwindColors/TailwindColorTable.h"
#include "Modules/Graphics/TailwindColors/TailwindColorsView.h"
#include "Navigation/ToolViewRegistry.h"

#include "support/TestSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QTest>

#include <gtest/gtest.h>

namespace {

TEST(TailwindColorsView, AClickCopiesTheHexAndMarksTheSwatchForASecond)
{
    std::unique_ptr<QWidget> widget(
        ToolViewRegistry::makeView(Module::tailwindColors, ToolViewArguments {}, nullptr));
    auto *view = qobject_cast<TailwindColorsView *>(widget.get());
    ASSERT_NE(view, nullptr);
    view->resize(900, 700);
    view->show();
    QApplication::processEvents();

    const auto &families = TailwindColorTable::families();
    const auto &slate50 = families[17].entries[0];
    const auto &zinc50 = families[19].entries[0];
    QTest::mouseClick(view->swatch(slate50.id), Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("#f8fafc"));
    EXPECT_EQ(view->copiedColorID(), slate50.id);
    QTest::mouseClick(view->swatch(zinc50.id), Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("#fafafa"));
    EXPECT_EQ(view->copiedColorID(), zinc50.id);
    EXPECT_TRUE(testing_support::waitUntil([&] { return !view->copiedColorID(); }, 3000));
}

} // namespace

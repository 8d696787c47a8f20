#include "Modules/Text/Regex/RegexCheatSheetView.h"
#include "Modules/Text/Regex/RegexView.h"
#include "Modules/Text/TextCompare/DiffResultView.h"
#include "Modules/Text/TextCompare/TextCompareView.h"
#include "Modules/Text/TextAnalysis/TextAnalysisView.h"
#include "Platform/UserDefaults.h"

#include "support/TestSupport.h"

#include <QToolButton>
#include <QUuid>

#include <algorithm>
#include <random>

#include <gtest/gtest.h>

using namespace testing_support;

namespace {

QString newWindow()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

TEST(TextCompareView, ShowsTheRenderingOrTheEmptyMessage)
{
    UserDefaults::standard().setBool(QStringLiteral("textCompare.didLoadDemo"), true);
    TextCompareView view(newWindow(), nullptr);
    view.resize(900, 700);
    view.show();
    ASSERT_TRUE(waitUntil([&] { return !view.viewModel()->isLoading(); }));
    EXPECT_TRUE(view.isShowingEmptyMessage());
    view.viewModel()->setOriginalText(QStringLiteral("a\nb"));
    view.viewModel()->setUpdatedText(QStringLiteral("a\nc"));
    ASSERT_TRUE(waitUntil([&] { return view.resultView()->result() && view.resultView()->result()->lineCount() == 3; }));
    EXPECT_FALSE(view.isShowingEmptyMessage());
    EXPECT_EQ(view.resultView()->selectedText(), "1 1    a\n2    - b\n  2  + c\n");
    EXPECT_EQ(view.resultView()->linePitch(), 25);
}

TEST(TextCompareView, SaysWhenTheComparisonUsedItsCostCutOff)
{
    UserDefaults::standard().setBool(QStringLiteral("textCompare.didLoadDemo"), true);
    TextCompareView view(newWindow(), nullptr);
    view.resize(900, 700);
    view.show();
    ASSERT_TRUE(waitUntil([&] { return !view.viewModel()->isLoading(); }));
    // The same lines in another order: far too many edits for the fewest to be looked for.
    QStringList lines;
    for (int i = 0; i < 20000; ++i)
        lines.append(QStringLiteral("line %1").arg(i));
    const QString original = lines.join(u'\n');
    std::mt19937 random(3);
    std::shuffle(lines.begin(), lines.end(), random);
    view.viewModel()->setOriginalText(original);
    view.viewModel()->setUpdatedText(lines.join(u'\n'));
    ASSERT_TRUE(waitUntil(
        [&] { return !view.viewModel()->isLoading() && view.resultView()->result(); }, 60000));
    EXPECT_TRUE(view.resultView()->result()->isApproximate());
    EXPECT_TRUE(view.isShowingCutOffNote());

    view.viewModel()->setUpdatedText(original + QStringLiteral("\nmore"));
    ASSERT_TRUE(waitUntil([&] {
        return !view.viewModel()->isLoading() && view.resultView()->result()
            && !view.resultView()->result()->isApproximate();
    }, 60000));
    EXPECT_FALSE(view.isShowingCutOffNote());
}

TEST(RegexView, HighlightsTheMatchesOfItsPattern)
{
    UserDefaults::standard().setBool(QStringLiteral("regex.didLoadDemo"), true);
    RegexView view(newWindow(), nullptr);
    view.resize(900, 700);
    view.show();
    view.viewModel()->setTestData(QStringLiteral("a1 b22"));
    view.viewModel()->setPattern(QStringLiteral("\\d+"));
    ASSERT_TRUE(waitUntil([&] { return view.viewModel()->matches().size() == 2; }));
    EXPECT_EQ(view.viewModel()->highlightList(view.isDarkAppearance()).size(), 2);
}

TEST(RegexInspectorView, ReadsTheCheatSheet)
{
    EXPECT_TRUE(RegexInspectorView::helpText().contains(QStringLiteral("## Grouping Constructs")));
    EXPECT_TRUE(RegexInspectorView::pageHeader(false).contains(QStringLiteral("href=\"#grouping-constructs\"")));
}

TEST(TextInspectorView, ShowsTheStatisticsOfItsText)
{
    TextInspectorView view(newWindow(), nullptr);
    view.show();
    view.viewModel()->setInput(QStringLiteral("Two words."));
    ASSERT_TRUE(waitUntil([&] { return view.rowValue(QStringLiteral("Words")) == QStringLiteral("2"); }));
    EXPECT_EQ(view.rowValue(QStringLiteral("UTF-8 Size")), "10 bytes");
    EXPECT_EQ(view.rowValue(QStringLiteral("Reading Time")), "0.0 min");
    EXPECT_EQ(view.rowValue(QStringLiteral("Line Endings")), "LF (Unix)");
}

// The image of VIEW's button titled TITLE, under a light palette and then a dark one.
std::pair<QImage, QImage> buttonImagesAcrossASwitch(QWidget &view, const QString &title)
{
    QToolButton *found = nullptr;
    for (QToolButton *button : view.findChildren<QToolButton *>()) {
        if (button->text() == title)
            found = button;
    }
    EXPECT_NE(found, nullptr) << title.toStdString();
    if (!found)
        return {};
    QPalette light = view.palette();
    light.setColor(QPalette::Window, Qt::white);
    light.setColor(QPalette::WindowText, Qt::black);
    view.setPalette(light);
    const QImage before = found->icon().pixmap(18, 18).toImage();
    QPalette dark = light;
    dark.setColor(QPalette::Window, QColor(30, 30, 30));
    dark.setColor(QPalette::WindowText, Qt::white);
    view.setPalette(dark);
    return {before, found->icon().pixmap(18, 18).toImage()};
}

TEST(TextInspectorView, ItsButtonImagesFollowALiveSwitchToDark)
{
    TextInspectorView view(newWindow(), nullptr);
    const auto [before, after] = buttonImagesAcrossASwitch(view, QStringLiteral("Open"));
    EXPECT_NE(after, before) << "the folder image is the dark one now";
}

TEST(TextCompareView, ItsToolbarImagesFollowALiveSwitchToDark)
{
    UserDefaults::standard().setBool(QStringLiteral("textCompare.didLoadDemo"), true);
    TextCompareView compare(newWindow(), nullptr);
    for (const QString &title : {QStringLiteral("Open Left"), QStringLiteral("Swap Texts")}) {
        const auto [before, after] = buttonImagesAcrossASwitch(compare, title);
        EXPECT_NE(after, before) << title.toStdString();
    }
    RegexView regex(newWindow(), nullptr);
    const auto [before, after] = buttonImagesAcrossASwitch(regex, QStringLiteral("Options"));
    EXPECT_NE(after, before) << "the regex options image";
}

} // namespace

// The text input sheet: trimming, the blank text that cannot be confirmed, cancel, the first
// showing and the icon slot.
#include "Components/ViewKit/TextInputSheet.h"

#include "support/TestSupport.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

namespace {

struct Outcome
{
    int confirms = 0;
    QString text;
};

std::unique_ptr<TextInputSheet> makeSheet(Outcome &outcome, const QString &initialText = {},
                                          bool showsAppIcon = false, QWidget *iconView = nullptr)
{
    TextInputSheet::Options options;
    options.title = QStringLiteral("New Column");
    options.message = QStringLiteral("Enter a name for the new column.");
    options.placeholder = QStringLiteral("Column name");
    options.confirmLabel = QStringLiteral("Add");
    options.cancelLabel = QStringLiteral("Cancel");
    options.showsAppIcon = showsAppIcon;
    options.iconView = iconView;
    options.initialText = initialText;
    options.onConfirm = [&outcome](const QString &text) {
        ++outcome.confirms;
        outcome.text = text;
    };
    return std::make_unique<TextInputSheet>(std::move(options));
}

struct TrimCase
{
    const char *typed;
    const char *confirmed; // null: cannot be confirmed
};

[[maybe_unused]] static void PrintTo(const TrimCase &c, std::ostream *os)
{
    *os << '"' << c.typed << '"';
}

class TextInputSheetTrimTest : public testing::TestWithParam<TrimCase>
{
};

TEST_P(TextInputSheetTrimTest, ReturnConfirmsTheTrimmedTextOrNothing)
{
    Outcome outcome;
    auto sheet = makeSheet(outcome);
    sheet->open();
    sheet->field()->setText(QString::fromUtf8(GetParam().typed));
    QTest::keyClick(sheet->field(), Qt::Key_Return);
    if (GetParam().confirmed) {
        EXPECT_EQ(outcome.confirms, 1);
        EXPECT_EQ(outcome.text, QString::fromUtf8(GetParam().confirmed));
        EXPECT_FALSE(sheet->isVisible());
    } else {
        EXPECT_FALSE(sheet->confirmButton()->isEnabled());
        EXPECT_EQ(outcome.confirms, 0);
        EXPECT_TRUE(sheet->isVisible());
    }
}

INSTANTIATE_TEST_SUITE_P(Texts, TextInputSheetTrimTest,
                         testing::Values(TrimCase {"  My  Palette  ", "My  Palette"},
                                         TrimCase {"name", "name"},
                                         TrimCase {"\t\nname\r\n", "name"}, TrimCase {"", nullptr},
                                         TrimCase {"   ", nullptr}, TrimCase {" \t\n\r ", nullptr},
                                         TrimCase {"\u3000", nullptr}));

TEST(TextInputSheetTest, EscapeClosesWithoutConfirming)
{
    Outcome outcome;
    auto sheet = makeSheet(outcome);
    sheet->open();
    sheet->field()->setText(QStringLiteral("kept out"));
    QTest::keyClick(sheet->field(), Qt::Key_Escape);
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_EQ(outcome.confirms, 0);
}

TEST(TextInputSheetTest, OpensWithTheCurrentNameFocusedAndIsAlways260Wide)
{
    Outcome outcome;
    auto sheet = makeSheet(outcome, QStringLiteral("Old name"));
    sheet->show();
    sheet->activateWindow();
    ASSERT_TRUE(testing_support::waitUntil([&] { return sheet->field()->hasFocus(); }));
    EXPECT_EQ(sheet->field()->text(), QStringLiteral("Old name"));
    EXPECT_EQ(sheet->width(), 260);
    sheet->confirmButton()->click();
    EXPECT_EQ(outcome.confirms, 1);
    EXPECT_EQ(outcome.text, QStringLiteral("Old name"));

    // Each showing starts again from the initial text.
    sheet->show();
    EXPECT_EQ(sheet->field()->text(), QStringLiteral("Old name"));
    sheet->field()->setText(QStringLiteral("Another"));
    sheet->confirmButton()->click();
    EXPECT_EQ(outcome.confirms, 2);
}

TEST(TextInputSheetTest, TheCallersIconWinsOverTheAppIcon)
{
    Outcome outcome;
    auto *swatch = new QLabel(QStringLiteral("swatch"));
    auto withView = makeSheet(outcome, {}, true, swatch);
    EXPECT_EQ(withView->iconSlot(), swatch);
    auto withAppIcon = makeSheet(outcome, {}, true);
    ASSERT_TRUE(withAppIcon->iconSlot());
    EXPECT_EQ(withAppIcon->iconSlot()->size(), QSize(64, 64));
    auto without = makeSheet(outcome, {}, false);
    EXPECT_EQ(without->iconSlot(), nullptr);
}

} // namespace

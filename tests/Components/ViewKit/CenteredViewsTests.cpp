// The loading and message views: which icon shows, the order and spacing of the stack, and
// the centring in a pane that grows or shrinks.
#include "Components/ViewKit/CenteredLoadingView.h"
#include "Components/ViewKit/CenteredMessageView.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

#include <optional>
#include <ostream>

namespace {

struct IconCase
{
    std::optional<QString> systemIcon;
    std::optional<QString> icon;
    const char *kind;
    int size;
};

[[maybe_unused]] static void PrintTo(const IconCase &c, std::ostream *os)
{
    *os << c.kind << " (system " << c.systemIcon.value_or(QStringLiteral("none")).toStdString() << ", image "
        << c.icon.value_or(QStringLiteral("none")).toStdString() << ", " << c.size << ")";
}

class CenteredMessageIconTest : public testing::TestWithParam<IconCase>
{
};

TEST_P(CenteredMessageIconTest, ASystemSymbolWinsOverAnImage)
{
    const IconCase &c = GetParam();
    CenteredMessageView view(QStringLiteral("No Result"), c.systemIcon, c.icon, QColor(Qt::white));
    view.resize(400, 300);
    view.show();
    EXPECT_EQ(view.iconKind(), QString::fromLatin1(c.kind));
    if (c.size == 0) {
        EXPECT_EQ(view.iconLabel(), nullptr);
        return;
    }
    ASSERT_TRUE(view.iconLabel());
    EXPECT_FALSE(view.iconLabel()->pixmap().isNull());
    EXPECT_EQ(view.iconLabel()->pixmap().deviceIndependentSize().toSize(), QSize(c.size, c.size));
    EXPECT_EQ(view.titleLabel()->geometry().top() - view.iconLabel()->geometry().bottom() - 1, 12);
}

INSTANTIATE_TEST_SUITE_P(Icons, CenteredMessageIconTest,
                         testing::Values(IconCase {QStringLiteral("exclamationmark.triangle"),
                                                   QStringLiteral("whale"), "system", 32},
                                         IconCase {QString(), QStringLiteral("whale"), "image", 42},
                                         IconCase {std::nullopt, QStringLiteral("whale"), "image",
                                                   42},
                                         IconCase {std::nullopt, QString(), "none", 0},
                                         IconCase {std::nullopt, std::nullopt, "none", 0}));

TEST(CenteredMessageViewTest, StaysCentredWithItsContentBelowTheTitle)
{
    auto *button = new QPushButton(QStringLiteral("Load Preview"));
    CenteredMessageView view(QStringLiteral("Auto-preview is disabled for large files"),
                             std::nullopt, std::nullopt, QColor(Qt::white), button);
    for (const QSize size : {QSize(500, 400), QSize(700, 200)}) {
        view.resize(size);
        view.show();
        QApplication::processEvents();
        EXPECT_NEAR(view.titleLabel()->geometry().center().x(), size.width() / 2, 1);
        EXPECT_NEAR(button->geometry().center().x(), size.width() / 2, 1);
        EXPECT_EQ(button->geometry().top() - view.titleLabel()->geometry().bottom() - 1, 12);
        const int top = view.titleLabel()->geometry().top();
        const int bottom = button->geometry().bottom();
        EXPECT_NEAR(top, size.height() - 1 - bottom, 2);
    }
}

TEST(CenteredLoadingViewTest, ShowsIndicatorTitleAndActionsTwelveApart)
{
    CenteredLoadingView bare(QStringLiteral("Scanning…"));
    EXPECT_EQ(bare.actions(), nullptr);
    bare.resize(400, 300);
    bare.show();
    QApplication::processEvents();
    EXPECT_EQ(bare.titleLabel()->geometry().top() - bare.indicator()->geometry().bottom() - 1, 12);
    EXPECT_NEAR(bare.indicator()->geometry().center().x(), 200, 1);

    auto *cancel = new QPushButton(QStringLiteral("Cancel"));
    CenteredLoadingView view(QStringLiteral("Inspecting…"), cancel);
    view.resize(400, 300);
    view.show();
    QApplication::processEvents();
    EXPECT_EQ(cancel->geometry().top() - view.titleLabel()->geometry().bottom() - 1, 12);
    EXPECT_NEAR(cancel->geometry().center().x(), 200, 1);
}

} // namespace

TEST(CenteredMessageViewTest, ALongOrMultiLineMessageWrapsAndShowsWhole)
{
    const QString message = QStringLiteral(
        "Line 1: the converter could not read the input because a value is missing here\n"
        "Line 2: expected a value\nLine 3: at the end of the document");
    CenteredMessageView view(message, QStringLiteral("exclamationmark.triangle"), std::nullopt,
                             QColor(Qt::white));
    view.resize(320, 400);
    view.show();
    QApplication::processEvents();
    QLabel *title = view.titleLabel();
    EXPECT_LE(title->geometry().right(), view.width());
    EXPECT_GE(title->geometry().left(), 0);
    // Every line is inside the label: its height holds what the text needs at its width.
    EXPECT_GE(title->height(), title->heightForWidth(title->width()));
    EXPECT_GE(title->height(), 3 * title->fontMetrics().lineSpacing());
}

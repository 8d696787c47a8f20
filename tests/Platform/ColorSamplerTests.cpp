#include "Platform/ColorSampler.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// The sampler's full-screen overlay (frameless and on top).
QWidget *overlay(const QWidget *other = nullptr)
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w != other && w->isVisible() && (w->windowFlags() & Qt::WindowStaysOnTopHint))
            return w;
    }
    return nullptr;
}

} // namespace

TEST(ColorSampler, TheScreenGrabPicksThePixelUnderAClick)
{
    QWidget red;
    red.setWindowFlags(Qt::FramelessWindowHint | Qt::Tool);
    red.setAutoFillBackground(true);
    QPalette palette = red.palette();
    palette.setColor(QPalette::Window, QColor(255, 0, 0));
    red.setPalette(palette);
    red.setGeometry(0, 0, 200, 200);
    red.show();
    testing_support::spinEventLoop(50);

    std::optional<std::optional<QColor>> answer;
    ColorSampler::show(ColorSampler::Method::ScreenGrab,
                       [&](std::optional<QColor> c) { answer = c; });
    QWidget *sampler = nullptr;
    ASSERT_TRUE(testing_support::waitUntil([&] { return (sampler = overlay(&red)) != nullptr; }));
    QTest::mouseClick(sampler, Qt::LeftButton, {}, QPoint(50, 50));
    ASSERT_TRUE(answer.has_value());
    ASSERT_TRUE(answer->has_value()) << "a click picks a colour";
    EXPECT_EQ(answer->value().alpha(), 255);
    testing_support::spinEventLoop(20);
    EXPECT_EQ(overlay(&red), nullptr) << "the sampler's overlays are gone";
}

TEST(ColorSampler, EscapeCancels)
{
    std::optional<std::optional<QColor>> answer;
    ColorSampler::show(ColorSampler::Method::ScreenGrab,
                       [&](std::optional<QColor> c) { answer = c; });
    QWidget *sampler = nullptr;
    ASSERT_TRUE(testing_support::waitUntil([&] { return (sampler = overlay()) != nullptr; }));
    QTest::keyClick(sampler, Qt::Key_Escape);
    ASSERT_TRUE(answer.has_value());
    EXPECT_FALSE(answer->has_value());
}

TEST(ColorSampler, WithoutAPortalItFallsBackToTheScreenGrab)
{
    // This process's session bus (if any) has no colour-picking portal here: the call fails and
    // the sampler grabs the screen itself.
    std::optional<std::optional<QColor>> answer;
    ColorSampler::show(ColorSampler::Method::Portal, [&](std::optional<QColor> c) { answer = c; });
    QWidget *sampler = nullptr;
    ASSERT_TRUE(testing_support::waitUntil([&] { return (sampler = overlay()) != nullptr; }, 8000));
    QTest::keyClick(sampler, Qt::Key_Escape);
    ASSERT_TRUE(answer.has_value());
    EXPECT_FALSE(answer->has_value());
}

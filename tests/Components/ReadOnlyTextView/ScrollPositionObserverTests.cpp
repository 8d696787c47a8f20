#include "Components/ReadOnlyTextView/ScrollPositionObserver.h"
#include "Components/TextViews/NormalizedScrollPosition.h"
#include "TextViewTestSupport.h"

#include <QScrollArea>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <memory>

namespace {

using testing_support::spinEventLoop;
using testing_support::waitUntil;

// A scroll area over a document of HEIGHT points, 200 points of it visible, with an observer
// placed inside it (or, when OUTSIDE, in a plain widget beside it).
struct Fixture
{
    explicit Fixture(int height, bool outside = false)
    {
        area.setFrameShape(QFrame::NoFrame);
        area.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        area.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        auto *content = new QWidget;
        content->setFixedSize(100, height);
        area.setWidget(content);
        area.resize(100 + area.verticalScrollBar()->sizeHint().width(), 200);
        area.show();
        observer = new ScrollPositionObserver(
            [this](std::shared_ptr<ScrollPositionBridge> b) { bridges.append(std::move(b)); },
            [this](double progress) { reports.append(progress); }, outside ? &elsewhere : content);
        spinEventLoop(10);
    }
    [[nodiscard]] QScrollBar *bar() { return area.verticalScrollBar(); }
    [[nodiscard]] double progress() const { return NormalizedScrollPosition::progress(&area); }

    QScrollArea area;
    QWidget elsewhere;
    ScrollPositionObserver *observer = nullptr;
    QList<std::shared_ptr<ScrollPositionBridge>> bridges;
    QList<double> reports;
};

TEST(ScrollPositionObserver, ReadsAndAppliesFractions)
{
    Fixture f(1200); // 1000 points to scroll
    ASSERT_EQ(f.bar()->maximum(), 1000);
    EXPECT_EQ(f.progress(), 0);
    f.bar()->setValue(500);
    EXPECT_DOUBLE_EQ(f.progress(), 0.5);
    f.bar()->setValue(1000);
    EXPECT_DOUBLE_EQ(f.progress(), 1);

    struct Case
    {
        double requested;
        int value;
    };
    for (const Case c : {Case {1.7, 1000}, Case {-0.3, 0}, Case {0.25, 250}}) {
        NormalizedScrollPosition::apply(c.requested, &f.area);
        EXPECT_EQ(f.bar()->value(), c.value) << c.requested;
    }

    Fixture shortDocument(150); // shorter than its view
    EXPECT_EQ(shortDocument.progress(), 0);
    NormalizedScrollPosition::apply(0.8, &shortDocument.area);
    EXPECT_EQ(shortDocument.bar()->value(), 0);
}

TEST(ScrollPositionObserver, TheBridgeSkipsRequestsWithinTheTolerance)
{
    Fixture f(1200);
    ASSERT_EQ(f.bridges.size(), 1);
    f.bar()->setValue(500);
    f.bridges[0]->applyScrollProgress(0.5004);
    EXPECT_EQ(f.bar()->value(), 500);
    EXPECT_FALSE(f.observer->isApplyingTarget());
    f.bridges[0]->applyScrollProgress(0.502);
    EXPECT_EQ(f.bar()->value(), 502);
    EXPECT_TRUE(f.observer->isApplyingTarget());
    spinEventLoop(10);
    EXPECT_FALSE(f.observer->isApplyingTarget());
    EXPECT_TRUE(f.reports.isEmpty()); // a requested scroll reports nothing
}

TEST(ScrollPositionObserver, ReportsOnlyTheUsersScrolling)
{
    Fixture f(1200);
    f.bar()->setValue(100); // the program's own scroll
    EXPECT_TRUE(f.reports.isEmpty());

    f.bar()->setSingleStep(100);
    f.bar()->triggerAction(QAbstractSlider::SliderSingleStepAdd); // a wheel or arrow step
    EXPECT_EQ(f.reports, QList<double> {0.2});

    // Dragging: every step while the slider is down, and once more when it is let go.
    f.reports.clear();
    f.bar()->setSliderDown(true);
    f.bar()->setSliderPosition(300);
    f.bar()->setSliderPosition(400);
    f.bar()->setSliderDown(false);
    EXPECT_EQ(f.reports, (QList<double> {0.3, 0.4, 0.4}));

    // A step at the end moves nothing; a later scroll of the program's stays unreported.
    f.reports.clear();
    f.bar()->setValue(1000);
    f.bar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    spinEventLoop(10);
    f.bar()->setValue(0);
    EXPECT_TRUE(f.reports.isEmpty());
}

TEST(ScrollPositionObserver, ABridgeFromOutsideWorksOnceTheObserverIsInside)
{
    Fixture f(1200, true);
    ASSERT_EQ(f.bridges.size(), 1);
    EXPECT_EQ(f.observer->scrollView(), nullptr);
    f.bridges[0]->applyScrollProgress(0.5);
    EXPECT_EQ(f.bar()->value(), 0);

    f.observer->setParent(f.area.widget());
    f.observer->updateView();
    ASSERT_TRUE(waitUntil([&] { return f.observer->scrollView() == &f.area; }));
    EXPECT_EQ(f.bridges.size(), 1); // handed over once per made observer
    f.bridges[0]->applyScrollProgress(0.5);
    EXPECT_EQ(f.bar()->value(), 500);

    // The bridge outlives the observer and then does nothing.
    delete f.observer;
    f.bridges[0]->applyScrollProgress(0.9);
    EXPECT_EQ(f.bar()->value(), 500);
}

TEST(ScrollPositionObserver, PassesClicksThrough)
{
    Fixture f(1200);
    EXPECT_TRUE(f.observer->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_EQ(f.observer->size(), QSize(0, 0));
}

} // namespace

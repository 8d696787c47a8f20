// A live switch between light and dark with each built tool on screen: every tool must take its
// colours from the new palette at once, not keep the old appearance until it is reopened.
// Screenshots before and after the switch are kept as artefacts of the run.
#include "Navigation/ModuleSwitcherView.h"
#include "Navigation/ContentView.h"
#include "Navigation/ModuleView.h"
#include "Navigation/ToolViewRegistry.h"
#include "Platform/NotificationCenter.h"
#include "ShellFixture.h"
#include "Theme/AppAppearance.h"
#include "Theme/ThemeManager.h"

#include "support/Screenshots.h"

#include <algorithm>
#include <cmath>

#include <QDBusConnection>
#include <QImage>
#include <QAbstractButton>
#include <QLabel>
#include <QToolBar>

using testing_support::screenshot;
using testing_support::spinEventLoop;

namespace {

// The mean lightness (0 to 1) of IMAGE, a grab of VIEW, outside its web previews: the offscreen
// platform does not draw web content into a grab.
double meanLightness(const QImage &image, const QWidget *view)
{
    QList<QRect> web;
    for (const QWidget *child : view->findChildren<QWidget *>())
        if (child->inherits("QWebEngineView") && child->isVisibleTo(view))
            web.append(QRect(child->mapTo(view, QPoint(0, 0)), child->size()));
    const double scale = image.width() / double(std::max(1, view->width()));
    double total = 0;
    int count = 0;
    for (int y = 0; y < image.height(); y += 4) {
        for (int x = 0; x < image.width(); x += 4) {
            const QPoint at(int(x / scale), int(y / scale));
            if (std::any_of(web.cbegin(), web.cend(), [&](const QRect &r) { return r.contains(at); }))
                continue;
            total += QColor(image.pixel(x, y)).lightnessF();
            ++count;
        }
    }
    return count ? total / count : 0.5;
}

// WCAG's relative luminance and contrast ratio.
double luminance(const QColor &color)
{
    auto channel = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(color.redF()) + 0.7152 * channel(color.greenF()) + 0.0722 * channel(color.blueF());
}

double contrast(const QColor &a, const QColor &b)
{
    const double x = luminance(a) + 0.05, y = luminance(b) + 0.05;
    return std::max(x, y) / std::min(x, y);
}

// The background a widget shows: its own Window colour when it fills it, else its nearest
// filling ancestor's.
QColor shownBackground(const QWidget *widget, const QWidget *top)
{
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        if (w->autoFillBackground() || w == top)
            return w->palette().color(w->backgroundRole());
    }
    return top->palette().color(QPalette::Window);
}

std::vector<Module> builtTools()
{
    std::vector<Module> tools;
    for (const Module &module : Module::allCases())
        if (ToolViewRegistry::hasView(module))
            tools.push_back(module);
    return tools;
}

std::string nameOf(const Module &module)
{
    std::string name;
    for (const QChar c : module.title())
        if (c.isLetterOrNumber())
            name += char(c.toLatin1());
    return name;
}

} // namespace

// Read by GoogleTest through argument-dependent lookup, so it lives beside Module.
static void PrintTo(const Module &module, std::ostream *os)
{
    *os << module.title().toStdString();
}

namespace {

class ThemeSwitch : public ShellFixture, public testing::WithParamInterface<Module>
{
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        AppAppearance::shared().connectToDesktop(QDBusConnection(QStringLiteral("no-bus")));
        AppAppearance::shared().apply(AppearanceMode::light);
        themes = std::make_unique<ThemeManager>(UserDefaults::standard(), ThemeManager::Options::standard());
        themes->initializeTheme();
        environment.themeManager = themes.get();
    }
    void TearDown() override
    {
        AppAppearance::shared().apply(AppearanceMode::light);
        ShellFixture::TearDown();
        themes.reset();
    }

    std::unique_ptr<ThemeManager> themes;
};

TEST_P(ThemeSwitch, TheToolOnScreenTakesTheNewColoursAtOnce)
{
    const Module tool = GetParam();
    auto *window = new ContentView(std::nullopt, &environment, QString());
    window->setSelectedModule(tool);
    window->resize(1100, 720);
    window->show();
    spinEventLoop(300);
    QWidget *view = window->moduleView()->toolView();
    ASSERT_NE(view, nullptr);
    const QImage light = screenshot(view, QStringLiteral("theme-switch-%1-light").arg(QString::fromStdString(nameOf(tool))));

    // What Settings ▸ Appearance ▸ Dark does.
    AppAppearance::shared().apply(AppearanceMode::dark);
    NotificationCenter::defaultCenter().post(QStringLiteral("appAppearanceChanged"));
    spinEventLoop(300);
    const QImage dark = screenshot(view, QStringLiteral("theme-switch-%1-dark").arg(QString::fromStdString(nameOf(tool))));

    EXPECT_GT(meanLightness(light, view), 0.5) << "light before the switch";
    EXPECT_LT(meanLightness(dark, view), 0.5) << "still mostly light after the switch to dark";
    // Every filled area and toolbar is dark, and every label reads against what is behind it.
    for (QWidget *widget : view->findChildren<QWidget *>()) {
        if (!widget->isVisibleTo(window))
            continue;
        const QString what = QString::fromLatin1(widget->metaObject()->className()) + u' '
            + widget->objectName();
        if (widget->autoFillBackground() || qobject_cast<QToolBar *>(widget)) {
            EXPECT_LT(widget->palette().color(widget->backgroundRole()).lightnessF(), 0.5)
                << what.toStdString() << " kept a light background";
        }
        if (auto *label = qobject_cast<QLabel *>(widget); label && !label->text().isEmpty()) {
            EXPECT_GE(contrast(label->palette().color(label->foregroundRole()),
                               shownBackground(label, view)),
                      2.5)
                << what.toStdString() << " \"" << label->text().toStdString()
                << "\" is hard to read after the switch";
        }
        // A button's title too: one with a style sheet of its own is left out of the palette's
        // propagation and keeps the last theme's text colour unless it is set again.
        if (auto *button = qobject_cast<QAbstractButton *>(widget); button && !button->text().isEmpty()) {
            EXPECT_GE(contrast(button->palette().color(QPalette::ButtonText), shownBackground(button, view)), 2.5)
                << what.toStdString() << " \"" << button->text().toStdString()
                << "\" is hard to read after the switch";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(BuiltTools, ThemeSwitch, testing::ValuesIn(builtTools()),
                         [](const testing::TestParamInfo<Module> &info) { return nameOf(info.param); });

} // namespace

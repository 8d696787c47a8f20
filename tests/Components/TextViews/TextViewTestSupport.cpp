#include "TextViewTestSupport.h"

#include <QApplication>
#include <QDBusConnection>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextLayout>

namespace text_view_testing {

Environment::Environment() : defaults(xdg.configHome() + QStringLiteral("/defaults.json"))
{
    AppAppearance::shared().connectToDesktop(QDBusConnection(QStringLiteral("no-bus")));
    AppAppearance::shared().apply(AppearanceMode::light);
    settings = std::make_unique<SettingsManager>(defaults);
    ThemeManager::Options options;
    options.userFolder = xdg.dataHome() + QStringLiteral("/Brindlex/Themes");
    options.print = [](const QString &) {};
    options.appearance = &AppAppearance::shared();
    themes = std::make_unique<ThemeManager>(defaults, options);
}

Environment::~Environment()
{
    AppAppearance::shared().apply(AppearanceMode::light);
}

void Environment::setDark(bool dark)
{
    AppAppearance::shared().apply(dark ? AppearanceMode::dark : AppearanceMode::light);
    themes->appearanceChanged();
}

void show(QWidget *widget, QSize size)
{
    widget->resize(size);
    widget->show();
    testing_support::spinEventLoop(20);
}

QTextCharFormat formatAt(const QPlainTextEdit *view, int position)
{
    const QTextBlock block = view->document()->findBlock(position);
    const int inBlock = position - block.position();
    for (const QTextLayout::FormatRange &range : block.layout()->formats()) {
        if (inBlock >= range.start && inBlock < range.start + range.length)
            return range.format;
    }
    return {};
}

} // namespace text_view_testing

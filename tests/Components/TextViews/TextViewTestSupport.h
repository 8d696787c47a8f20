#pragma once

#include "Platform/UserDefaults.h"
#include "Settings/SettingsManager.h"
#include "Theme/AppAppearance.h"
#include "Theme/ThemeManager.h"
#include "support/TestSupport.h"

#include <QTextCharFormat>

#include <memory>

class QPlainTextEdit;
class QWidget;

namespace text_view_testing {

// A settings manager and a theme manager over private defaults, with the built-in themes
// only, following the shared appearance (light unless a test switches it).
class Environment
{
public:
    Environment();
    ~Environment();

    void setDark(bool dark);

    testing_support::TemporaryXdgFolders xdg;
    UserDefaults defaults;
    std::unique_ptr<SettingsManager> settings;
    std::unique_ptr<ThemeManager> themes;
};

// Shows WIDGET at SIZE and waits until it has been laid out.
void show(QWidget *widget, QSize size = QSize(640, 400));

// The layout format that covers POSITION of VIEW's document (a default format when none does).
[[nodiscard]] QTextCharFormat formatAt(const QPlainTextEdit *view, int position);

} // namespace text_view_testing

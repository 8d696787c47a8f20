#pragma once

class QScrollArea;
class QToolBar;
class QWidget;

// The frame the colour tools share: a toolbar whose items sit at its trailing end, and a
// frameless scrolling page.
namespace ColorToolChrome {

[[nodiscard]] QToolBar *trailingToolbar(QWidget *parent);
// A page inside a new frameless scroll area that resizes it to its width.
[[nodiscard]] QWidget *scrollPage(QScrollArea **scroll, QWidget *parent);

} // namespace ColorToolChrome

#pragma once

#include "Components/CodeEditor/CodeEditorView.h"

class SettingsManager;
struct Theme;

// The code editor's look in a tool: the editor font and background of the settings (or the
// theme's background without them), the theme's text colour, line numbers at 45 % of it.
[[nodiscard]] CodeEditorAppearance codeEditorAppearance(const Theme &theme,
                                                        const SettingsManager *settings);

#include "Components/CodeEditor/CodeEditorThemeAppearance.h"

#include "Settings/SettingsManager.h"
#include "Theme/Theme.h"

CodeEditorAppearance codeEditorAppearance(const Theme &theme, const SettingsManager *settings)
{
    CodeEditorAppearance appearance = CodeEditorAppearance::systemDefault();
    if (settings) {
        appearance.font = settings->effectiveFont();
        appearance.backgroundColor = settings->effectiveBackgroundColor(theme);
    } else if (theme.backgroundColor) {
        appearance.backgroundColor = *theme.backgroundColor;
    }
    appearance.textColor = theme.foregroundColor.value_or(Theme::platformTextColor());
    appearance.gutterBackgroundColor = appearance.backgroundColor;
    QColor lineNumbers = appearance.textColor;
    lineNumbers.setAlphaF(0.45);
    appearance.lineNumberColor = lineNumbers;
    return appearance;
}

#pragma once
// Screenshots that view tests take of what they check, kept as artefacts of the run in
// <build>/test-screenshots/ (BRINDLEX_SCREENSHOT_DIR overrides), one PNG per name.
#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QString>
#include <QWidget>

namespace testing_support {

inline QString screenshotFolder()
{
    const QString chosen = qEnvironmentVariable("BRINDLEX_SCREENSHOT_DIR");
#ifdef BRINDLEX_BINARY_DIR
    const QString folder = chosen.isEmpty() ? QStringLiteral(BRINDLEX_BINARY_DIR "/test-screenshots") : chosen;
#else
    const QString folder = chosen.isEmpty() ? QDir::tempPath() + QStringLiteral("/brindlex-test-screenshots") : chosen;
#endif
    QDir().mkpath(folder);
    return folder;
}

// Renders WIDGET as it would paint now, saves it as NAME.png and returns the image.
inline QImage screenshot(QWidget *widget, const QString &name)
{
    const QImage image = widget->grab().toImage();
    image.save(screenshotFolder() + QLatin1Char('/') + name + QStringLiteral(".png"));
    return image;
}

} // namespace testing_support

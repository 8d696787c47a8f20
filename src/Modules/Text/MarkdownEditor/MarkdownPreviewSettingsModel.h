#pragma once

#include <QLocale>
#include <QObject>
#include <QString>

#include <optional>

class SettingsManager;

// The preview settings sheet without widgets: the two rows' bindings over the application's
// SettingsManager, which clamp every write (font size 10 to 32, line spacing 1.0 to 2.0), the
// steppers, the text fields' locale formats and Reset. Holds no value of its own, so two sheets
// open at once show the same values. Main thread.
class MarkdownPreviewSettingsModel final : public QObject
{
    Q_OBJECT

public:
    static constexpr double minimumFontSize = 10;
    static constexpr double maximumFontSize = 32;
    static constexpr double defaultFontSize = 13;
    static constexpr double fontSizeStep = 1;
    static constexpr double minimumLineSpacing = 1.0;
    static constexpr double maximumLineSpacing = 2.0;
    static constexpr double defaultLineSpacing = 1.2;
    static constexpr double lineSpacingStep = 0.1;

    explicit MarkdownPreviewSettingsModel(SettingsManager *settings, QLocale locale = QLocale(),
                                          QObject *parent = nullptr);

    [[nodiscard]] static double clampedFontSize(double value);
    [[nodiscard]] static double clampedLineSpacing(double value);

    [[nodiscard]] double fontSize() const;
    [[nodiscard]] double lineSpacing() const;
    // The bindings' writes.
    void setFontSize(double value);
    void setLineSpacing(double value);
    // A stepper click: one step up (+1) or down (-1), stopping at the range's ends.
    void stepFontSize(int direction);
    void stepLineSpacing(int direction);
    // The fields' texts and their commits; an entry that does not parse changes nothing and
    // returns false.
    [[nodiscard]] QString fontSizeText() const;
    [[nodiscard]] QString lineSpacingText() const;
    bool commitFontSizeText(const QString &text);
    bool commitLineSpacingText(const QString &text);
    void reset();

Q_SIGNALS:
    void changed();

private:
    [[nodiscard]] std::optional<double> parse(const QString &text) const;

    SettingsManager *m_settings;
    QLocale m_locale;
};

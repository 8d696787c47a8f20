#pragma once

#include "Modules/Generators/PasswordGenerator/PasswordGeneratorViewModel.h"

#include <QWidget>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QStackedWidget;
struct AppEnvironment;

// The password generator of one window: the Regular/Memorable choice, the password field, the
// settings of the chosen kind, Generate and Copy, in one column. Main thread.
class PasswordGeneratorView final : public QWidget, private PasswordGeneratorHost
{
    Q_OBJECT
public:
    explicit PasswordGeneratorView(const QString &windowID, QWidget *parent = nullptr);

    [[nodiscard]] PasswordGeneratorViewModel *viewModel() const { return m_viewModel; }
    [[nodiscard]] QLineEdit *passwordField() const { return m_password; }
    [[nodiscard]] QPushButton *copyButton() const { return m_copy; }
    [[nodiscard]] QPushButton *generateButton() const { return m_generate; }
    [[nodiscard]] QSlider *lengthSlider() const { return m_length; }
    [[nodiscard]] QSlider *wordCountSlider() const { return m_words; }
    [[nodiscard]] QLabel *lengthLabel() const { return m_lengthLabel; }
    [[nodiscard]] QLabel *wordCountLabel() const { return m_wordsLabel; }
    [[nodiscard]] QCheckBox *classSwitch(PasswordGeneratorViewModel::CharacterClass c) const;
    [[nodiscard]] QComboBox *separatorMenu() const { return m_separator; }
    [[nodiscard]] QCheckBox *capitalizeSwitch() const { return m_capitalize; }
    [[nodiscard]] QPushButton *typeButton(PasswordGeneratorViewModel::PasswordType type) const;

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void styleSegments();
    void fitPassword();
    void copyToClipboard(const QString &text) override;
    void refresh();

    PasswordGeneratorViewModel *m_viewModel;
    QWidget *m_segments = nullptr;
    QPushButton *m_regular = nullptr;
    QPushButton *m_memorable = nullptr;
    QLineEdit *m_password = nullptr;
    qreal m_passwordPointSize = 0;
    QStackedWidget *m_settings = nullptr;
    QLabel *m_lengthLabel = nullptr;
    QSlider *m_length = nullptr;
    QCheckBox *m_classes[4] = {};
    QLabel *m_wordsLabel = nullptr;
    QSlider *m_words = nullptr;
    QComboBox *m_separator = nullptr;
    QCheckBox *m_capitalize = nullptr;
    QPushButton *m_generate = nullptr;
    QPushButton *m_copy = nullptr;
};

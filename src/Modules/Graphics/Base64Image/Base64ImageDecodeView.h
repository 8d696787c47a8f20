#pragma once

#include "Modules/Graphics/Base64Image/Base64ImageDecoder.h"

#include <QWidget>

class Base64ImageFitView;
class Base64ImageInfoForm;
class FastTextView;
class QPushButton;
class QStackedWidget;
struct AppEnvironment;

// The Decode side: the Base64 text pane beside the result (busy, "No Result", or the image with
// its facts and "Save Image").
class Base64ImageDecodeView final : public QWidget
{
    Q_OBJECT
public:
    explicit Base64ImageDecodeView(const AppEnvironment *environment, QWidget *parent = nullptr);

    [[nodiscard]] Base64ImageDecoder *model() const { return m_model; }
    [[nodiscard]] FastTextView *inputPane() const { return m_input; }
    [[nodiscard]] Base64ImageFitView *imageView() const { return m_image; }
    [[nodiscard]] Base64ImageInfoForm *infoForm() const { return m_info; }
    [[nodiscard]] QPushButton *saveButton() const { return m_save; }
    // "busy", "empty" or "result".
    [[nodiscard]] QString resultState() const;

    void saveImageToFile();

private:
    void refresh();

    Base64ImageDecoder *m_model;
    FastTextView *m_input = nullptr;
    QStackedWidget *m_results = nullptr;
    QWidget *m_busy = nullptr;
    QWidget *m_empty = nullptr;
    QWidget *m_resultPane = nullptr;
    Base64ImageFitView *m_image = nullptr;
    Base64ImageInfoForm *m_info = nullptr;
    QPushButton *m_save = nullptr;
};

#pragma once

#include "Modules/Generators/DataGenerator/DataGeneratorField.h"

#include <QWidget>

#include <functional>

class QFormLayout;

// The small editors of a field's settings, shown in the settings popover. Each reads the bound
// value every time it is drawn and writes a whole new value of its case at every change; bound
// to another case it shows nothing.
struct FieldSettingsBinding
{
    std::function<FieldSettingsValue()> get;
    std::function<void(const FieldSettingsValue &)> set;
};

class FieldSettingsEditor : public QWidget
{
    Q_OBJECT
public:
    explicit FieldSettingsEditor(FieldSettingsBinding binding, QWidget *parent = nullptr);
    // Shows the bound value again.
    virtual void refresh() = 0;
    // Whether the bound value is the editor's case (otherwise it holds no controls).
    [[nodiscard]] bool hasForm() const { return m_form != nullptr; }

    // The editor for TYPE, or nothing for types without settings.
    [[nodiscard]] static FieldSettingsEditor *make(FieldType type, FieldSettingsBinding binding,
                                                   QWidget *parent = nullptr);

protected:
    QFormLayout *form();

    FieldSettingsBinding m_binding;

private:
    QFormLayout *m_form = nullptr;
};

class NameSettingsView;
class DateSettingsView;
class NumberSettingsView;
class LocationSettingsView;

#include "Modules/Generators/DataGenerator/FieldSettingsEditors.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QLineEdit>
#include <QLocale>

#include <cstdio>

using namespace FieldSettings;

namespace {

void logSetting(const FieldSettingsValue &value)
{
    std::string text;
    if (const auto *name = std::get_if<Name>(&value))
        text = "name(format: " + rawValue(name->format).toStdString() + ")";
    else if (const auto *date = std::get_if<Date>(&value))
        text = "date(range: " + std::to_string(date->range.start) + " to "
            + std::to_string(date->range.end)
            + ", includeTime: " + (date->includeTime ? "true" : "false") + ")";
    else
        text = "other";
    std::fprintf(stderr, "setting: %s\n", text.c_str());
}

QDateTime toDateTime(double seconds)
{
    return QDateTime::fromMSecsSinceEpoch(
        qint64(std::llround((seconds + kReferenceDateUnixSeconds) * 1000.0)));
}

double fromDateTime(const QDateTime &moment)
{
    return double(moment.toMSecsSinceEpoch()) / 1000.0 - kReferenceDateUnixSeconds;
}

// A chosen day keeps the stored time of day.
double withDay(double seconds, QDate day)
{
    QDateTime moment = toDateTime(seconds);
    moment.setDate(day);
    return fromDateTime(moment);
}

template<typename Enum, std::size_t N>
QComboBox *formatPicker(const std::array<Enum, N> &cases, QWidget *parent)
{
    auto *picker = new QComboBox(parent);
    picker->setFocusPolicy(Qt::NoFocus);
    for (Enum value : cases)
        picker->addItem(rawValue(value));
    return picker;
}

} // namespace

FieldSettingsEditor::FieldSettingsEditor(FieldSettingsBinding binding, QWidget *parent)
    : QWidget(parent), m_binding(std::move(binding))
{
}

QFormLayout *FieldSettingsEditor::form()
{
    if (!m_form) {
        m_form = new QFormLayout(this);
        m_form->setContentsMargins(0, 0, 0, 0);
        m_form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    return m_form;
}

class NameSettingsView final : public FieldSettingsEditor
{
public:
    explicit NameSettingsView(FieldSettingsBinding binding, QWidget *parent)
        : FieldSettingsEditor(std::move(binding), parent)
    {
        const FieldSettingsValue value = m_binding.get();
        logSetting(value);
        if (!std::holds_alternative<Name>(value))
            return;
        m_picker = formatPicker(allNameFormats, this);
        m_picker->setAccessibleName(QStringLiteral("Format"));
        form()->addRow(QStringLiteral("Format"), m_picker);
        connect(m_picker, &QComboBox::activated, this, [this](int index) {
            m_binding.set(Name{allNameFormats[std::size_t(index)]});
            refresh();
        });
        refresh();
    }
    void refresh() override
    {
        const FieldSettingsValue value = m_binding.get();
        if (const auto *name = std::get_if<Name>(&value))
            m_picker->setCurrentIndex(int(name->format));
    }

private:
    QComboBox *m_picker = nullptr;
};

class LocationSettingsView final : public FieldSettingsEditor
{
public:
    explicit LocationSettingsView(FieldSettingsBinding binding, QWidget *parent)
        : FieldSettingsEditor(std::move(binding), parent)
    {
        if (!std::holds_alternative<Location>(m_binding.get()))
            return;
        m_picker = formatPicker(allLocationFormats, this);
        m_picker->setAccessibleName(QStringLiteral("Format"));
        form()->addRow(QStringLiteral("Format"), m_picker);
        connect(m_picker, &QComboBox::activated, this, [this](int index) {
            m_binding.set(Location{allLocationFormats[std::size_t(index)]});
            refresh();
        });
        refresh();
    }
    void refresh() override
    {
        const FieldSettingsValue value = m_binding.get();
        if (const auto *location = std::get_if<Location>(&value))
            m_picker->setCurrentIndex(int(location->format));
    }

private:
    QComboBox *m_picker = nullptr;
};

class DateSettingsView final : public FieldSettingsEditor
{
public:
    explicit DateSettingsView(FieldSettingsBinding binding, QWidget *parent)
        : FieldSettingsEditor(std::move(binding), parent)
    {
        const FieldSettingsValue value = m_binding.get();
        logSetting(value);
        if (!std::holds_alternative<Date>(value))
            return;
        m_start = makeDateEdit(QStringLiteral("Start Date"));
        m_end = makeDateEdit(QStringLiteral("End Date"));
        m_includeTime = new QCheckBox(this);
        m_includeTime->setAccessibleName(QStringLiteral("Include time"));
        form()->addRow(QStringLiteral("Start Date"), m_start);
        form()->addRow(QStringLiteral("End Date"), m_end);
        form()->addRow(QStringLiteral("Include time"), m_includeTime);
        refresh();
        connect(m_start, &QDateEdit::dateChanged, this, [this](QDate day) {
            if (m_refreshing)
                return;
            Date date = current();
            date.range.start = withDay(date.range.start, day);
            write(date);
        });
        connect(m_end, &QDateEdit::dateChanged, this, [this](QDate day) {
            if (m_refreshing)
                return;
            Date date = current();
            date.range.end = withDay(date.range.end, day);
            write(date);
        });
        connect(m_includeTime, &QCheckBox::toggled, this, [this](bool on) {
            if (m_refreshing)
                return;
            Date date = current();
            date.includeTime = on;
            write(date);
        });
    }
    void refresh() override
    {
        const FieldSettingsValue value = m_binding.get();
        const auto *date = std::get_if<Date>(&value);
        if (!date)
            return;
        m_refreshing = true;
        m_start->setDate(toDateTime(date->range.start).date());
        m_end->setDate(toDateTime(date->range.end).date());
        m_includeTime->setChecked(date->includeTime);
        m_refreshing = false;
    }

private:
    QDateEdit *makeDateEdit(const QString &label)
    {
        auto *edit = new QDateEdit(this);
        edit->setAccessibleName(label);
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(QLocale().dateFormat(QLocale::ShortFormat));
        return edit;
    }
    Date current() const
    {
        const FieldSettingsValue value = m_binding.get();
        const auto *date = std::get_if<Date>(&value);
        return date ? *date : Date{};
    }
    void write(const Date &date)
    {
        m_binding.set(date);
        refresh();
    }

    QDateEdit *m_start = nullptr;
    QDateEdit *m_end = nullptr;
    QCheckBox *m_includeTime = nullptr;
    bool m_refreshing = false;
};

class NumberSettingsView final : public FieldSettingsEditor
{
public:
    explicit NumberSettingsView(FieldSettingsBinding binding, QWidget *parent)
        : FieldSettingsEditor(std::move(binding), parent)
    {
        if (!std::holds_alternative<Number>(m_binding.get()))
            return;
        m_min = makeField(QStringLiteral("Min"));
        m_max = makeField(QStringLiteral("Max"));
        form()->addRow(QStringLiteral("Min"), m_min);
        form()->addRow(QStringLiteral("Max"), m_max);
        connect(m_min, &QLineEdit::editingFinished, this, [this] { commit(m_min, true); });
        connect(m_max, &QLineEdit::editingFinished, this, [this] { commit(m_max, false); });
        refresh();
    }
    void refresh() override
    {
        const FieldSettingsValue value = m_binding.get();
        const auto *number = std::get_if<Number>(&value);
        if (!number)
            return;
        const QLocale locale;
        m_min->setText(locale.toString(qlonglong(number->min)));
        m_max->setText(locale.toString(qlonglong(number->max)));
    }

private:
    QLineEdit *makeField(const QString &label)
    {
        auto *field = new QLineEdit(this);
        field->setAccessibleName(label);
        field->setAlignment(Qt::AlignRight);
        return field;
    }
    void commit(QLineEdit *field, bool isMin)
    {
        const FieldSettingsValue value = m_binding.get();
        const auto *number = std::get_if<Number>(&value);
        if (!number)
            return;
        bool ok = false;
        const qlonglong typed = QLocale().toLongLong(field->text().trimmed(), &ok);
        if (ok) {
            Number updated = *number;
            (isMin ? updated.min : updated.max) = typed;
            if (!(updated == *number))
                m_binding.set(updated);
        }
        // Unreadable text gives way to the stored number again.
        refresh();
    }

    QLineEdit *m_min = nullptr;
    QLineEdit *m_max = nullptr;
};

FieldSettingsEditor *FieldSettingsEditor::make(FieldType type, FieldSettingsBinding binding,
                                               QWidget *parent)
{
    switch (type) {
    case FieldType::name:
        return new NameSettingsView(std::move(binding), parent);
    case FieldType::number:
        return new NumberSettingsView(std::move(binding), parent);
    case FieldType::date:
        return new DateSettingsView(std::move(binding), parent);
    case FieldType::location:
        return new LocationSettingsView(std::move(binding), parent);
    case FieldType::uuid:
    case FieldType::email:
    case FieldType::boolean:
    case FieldType::url:
        break;
    }
    return nullptr;
}

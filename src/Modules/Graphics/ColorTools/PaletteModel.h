#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>

#include <optional>

class UserDefaults;

// One colour of a palette: its hex text as it was given and an optional name of its own. Each
// value made carries an identity of its own (kept by copies, never stored), so an editor can
// reach the colour it was opened for after others moved.
struct PaletteColor
{
    QString hex;
    std::optional<QString> name;
    quint64 identity = nextIdentity();

    // The Name notation of HEX with a leading "#" turned into "Color ".
    [[nodiscard]] static QString generatedName(const QString &hex);
    [[nodiscard]] static quint64 nextIdentity();
    [[nodiscard]] bool sameContent(const PaletteColor &other) const
    {
        return hex == other.hex && name == other.name;
    }
};

struct ColorPalette
{
    QUuid id = QUuid::createUuid();
    QString name;
    QList<PaletteColor> colors;
};

// The stored JSON form of a list of palettes.
namespace PaletteCoding {

[[nodiscard]] QByteArray encode(const QList<ColorPalette> &palettes);

struct Decoded
{
    QList<ColorPalette> palettes;
    // Palettes (or the whole value) that could not be read and were left out.
    int unreadable = 0;
};
// Reads palette by palette: one that breaks the form is left out, the others are kept.
[[nodiscard]] Decoded decode(const QByteArray &json);

} // namespace PaletteCoding

// The user's palettes, kept in the user defaults under "colorPalettes.data" and written after
// every change. One store serves every view of the application. An index outside a palette's
// colours and an identifier no palette has change nothing and write nothing. Main thread.
class PaletteStorage final : public QObject
{
    Q_OBJECT

public:
    inline static const QString storageKey = QStringLiteral("colorPalettes.data");
    // Where a stored value that could not be read whole is kept before it is first replaced.
    inline static const QString unreadableKey = QStringLiteral("colorPalettes.data.unreadable");
    inline static const QString didSeedDefaultsKey = QStringLiteral("colorPalettes.didSeedDefaults");

    explicit PaletteStorage(UserDefaults &defaults, QObject *parent = nullptr);
    // The application's one store, over the standard defaults.
    [[nodiscard]] static PaletteStorage &shared();

    [[nodiscard]] const QList<ColorPalette> &palettes() const { return m_palettes; }
    void setPalettes(QList<ColorPalette> palettes);
    [[nodiscard]] const ColorPalette *palette(const QUuid &id) const;
    void save();

    void addPalette(const ColorPalette &palette);
    void addPalette(const QString &name);
    void deletePalette(const QUuid &id);
    void renamePalette(const QUuid &id, const QString &name);
    // Moves the palette at FROM so that it lands at TO of the shortened list.
    void movePalette(qsizetype from, qsizetype to);

    void addColor(const PaletteColor &color, const QUuid &paletteId);
    void addColor(const QString &hex, const QUuid &paletteId);
    void updateColor(qsizetype index, const QString &hex, const QUuid &paletteId);
    // The colour with IDENTITY, wherever it now stands; nothing when it is gone.
    void updateColorWithIdentity(quint64 identity, const QString &hex, const QUuid &paletteId);
    void renameColor(qsizetype index, const QString &name, const QUuid &paletteId);
    void removeColor(qsizetype index, const QUuid &paletteId);
    void moveColor(qsizetype from, qsizetype to, const QUuid &paletteId);

    // Adds the four demonstration palettes once per installation, and only to an empty store.
    void seedDefaultPalettesIfNeeded();
    // The demonstration palettes' resource names, in the order they are added.
    [[nodiscard]] static QStringList defaultPaletteResources();

Q_SIGNALS:
    void palettesChanged();

private:
    ColorPalette *find(const QUuid &id);
    void changed();

    UserDefaults &m_defaults;
    QList<ColorPalette> m_palettes;
    std::optional<QByteArray> m_unreadableOriginal;
};

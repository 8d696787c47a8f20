#pragma once

#include "Modules/Graphics/Ruler/RulerCanvasTransform.h"

#include <QString>

#include <optional>
#include <vector>
#include <variant>

// One window's ruler files in the storage folder: "rulerAnnotations.<id>.json" holds
// {"schemaVersion":1,"annotations":[…]}, "rulerViewport.<id>.json" holds
// {"schemaVersion":1,"viewport":{…}}, "rulerImage.<id>.png" the image. Writes are atomic, so a
// failed one keeps the previous file. Failures come back as the banner's text. Main thread.
class RulerStateStore
{
public:
    explicit RulerStateStore(QString windowID);

    [[nodiscard]] QString storedAnnotationsURL() const;
    [[nodiscard]] QString storedViewportURL() const;
    [[nodiscard]] QString storedImageURL() const;

    // Whether a write waits for the disk. A drag rewrites the list at every step: its steps
    // skip the wait (readers still see whole files) and its end writes the list again with it.
    enum class Flush { toDisk, skipped };

    // Nothing on success, else "Failed to store measurements: " and the reason.
    [[nodiscard]] std::optional<QString> persistAnnotations(const RulerAnnotations &annotations,
                                                            Flush flush = Flush::toDisk) const;
    [[nodiscard]] std::optional<QString> persistViewport(const RulerViewport &viewport) const;

    struct RestoredAnnotations
    {
        RulerAnnotations annotations;
        std::optional<QString> error;
    };
    struct RestoredViewport
    {
        RulerViewport viewport = RulerViewport::actualSize();
        std::optional<QString> error;
    };
    // A missing file gives the empty list or the default viewport without a message.
    [[nodiscard]] RestoredAnnotations restoreAnnotations() const;
    [[nodiscard]] RestoredViewport restoreViewport() const;

    void removeStoredAnnotations() const;
    void removeStoredViewport() const;

    // The file texts, for the writers above and for tests.
    [[nodiscard]] static std::optional<QString> encodeAnnotations(const RulerAnnotations &annotations);
    [[nodiscard]] static std::optional<QString> encodeViewport(const RulerViewport &viewport);
    [[nodiscard]] static std::variant<RulerAnnotations, RulerDecodeError> decodeAnnotations(const QByteArray &bytes);
    [[nodiscard]] static std::variant<RulerViewport, RulerDecodeError> decodeViewport(const QByteArray &bytes);

    static const QString notFinite;

private:
    // Each measurement's text as last written: a drag changes one of a thousand, and only that
    // one is encoded again.
    struct Encoded
    {
        RulerAnnotation annotation;
        QByteArray text;
    };
    [[nodiscard]] std::optional<QByteArray> encodeReusing(const RulerAnnotations &annotations) const;

    QString m_windowID;
    mutable std::vector<Encoded> m_encoded;
};

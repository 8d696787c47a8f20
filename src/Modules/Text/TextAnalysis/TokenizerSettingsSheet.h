#pragma once

#include <QDialog>

#include <functional>

class APIProviderRowModel;
class LocalEncodingRowModel;
class QVBoxLayout;

// The tokenizer settings: "Offline" (each local vocabulary switched on or off, downloaded or
// deleted) and "API" (each provider switched on or off, its key and model). Every choice is
// stored at once and applies to all windows; ON_FINISHED runs when the sheet closes, however it
// is closed. Made anew each time it is shown.
class TokenizerSettingsSheet final : public QDialog
{
    Q_OBJECT
public:
    TokenizerSettingsSheet(std::function<void()> onFinished, QWidget *parent = nullptr);
    ~TokenizerSettingsSheet() override;

    [[nodiscard]] const QList<LocalEncodingRowModel *> &localRows() const { return m_local; }
    [[nodiscard]] const QList<APIProviderRowModel *> &providerRows() const { return m_providers; }

protected:
    void done(int result) override;

private:
    QWidget *makeLocalRow(LocalEncodingRowModel *row);
    QWidget *makeProviderRow(APIProviderRowModel *row);

    std::function<void()> m_onFinished;
    QList<LocalEncodingRowModel *> m_local;
    QList<APIProviderRowModel *> m_providers;
    bool m_finished = false;
};

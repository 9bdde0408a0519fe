#pragma once

#include "platform/ui/file_picker.h"

#include <QPointer>
#include <QQmlEngine>
#include <QUrl>

namespace tovira {

/// The file picker over Qt Quick's file dialog, shown over the application's window.
class QuickFilePicker : public FilePicker
{
public:
    explicit QuickFilePicker(QQmlEngine *engine);

    QCoro::Task<std::optional<PickedFile>> pickFile(const QStringList &extensions) override;

    /// The file at a local address as a picked file (name and size now, bytes when read).
    [[nodiscard]] static std::optional<PickedFile> fileAt(const QUrl &url);
    /// The dialog's name filter for the extensions ("Files (*.pdf *.PDF ...)").
    [[nodiscard]] static QStringList nameFilters(const QStringList &extensions);

private:
    QPointer<QQmlEngine> _engine;
};

} // namespace tovira

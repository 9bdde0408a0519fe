/*
 * Shows a Qt Quick file dialog built from a line of QML at run time and turns its outcome into a
 * picked file. pickFile() creates the dialog, sets its filter and folder, opens it and suspends
 * until a closing signal arrives through DialogOutcome; an accepted address then goes through
 * fileAt(). Meanwhile, event filters on the parent window scroll the dialog's file list. The
 * folder of the last accepted local file lasts for the run in a function-local static.
 */
#include "platform/ui/quick_file_picker.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QPointer>
#include <QQmlComponent>
#include <QQuickItem>
#include <QStandardPaths>
#include <QWheelEvent>
#include <QWindow>

#include <algorithm>

#include <qcoro/qcorosignal.h>

#include <memory>
#include <vector>

using namespace Qt::Literals::StringLiterals;

Q_LOGGING_CATEGORY(lcPlatformUi, "tovira.platform.ui")

namespace tovira {

namespace {

// The folder of the last accepted pick; the picker opens there, or else in the user's documents.
QUrl &lastFolder()
{
    static QUrl folder;
    return folder;
}

QUrl startFolder()
{
    if (lastFolder().isValid())
        return lastFolder();
    return QUrl::fromLocalFile(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
}

/// Turns the dialog's two closing signals (declared in QML) into one awaitable signal.
class DialogOutcome : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
public Q_SLOTS:
    void onAccepted() { Q_EMIT finished(true); }
    void onRejected() { Q_EMIT finished(false); }
Q_SIGNALS:
    void finished(bool accepted);
};

/// The toolkit dialog's file list moves a few pixels per wheel notch, so it seems not to scroll,
/// and over a modal dialog (the lab-report upload) the window's overlay keeps the wheel from it
/// altogether. Watching the window, a notch over the list moves it by three rows, within its
/// content.
class WheelRows : public QObject
{
public:
    explicit WheelRows(QQuickItem *list)
        : _list(list)
    {
    }
    static constexpr qreal rowsPerNotch = 3;
    static constexpr qreal rowHeight = 48;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::Wheel || !_list || !_list->isVisible())
            return false;
        const auto *wheel = static_cast<QWheelEvent *>(event);
        const QRectF box = _list->mapRectToScene(QRectF(0, 0, _list->width(), _list->height()));
        // Both sides are in scene coordinates, as the filter sits on the window and not on the
        // list; a wheel event outside the list goes on as usual.
        if (!box.contains(wheel->position()))
            return false;
        // A pixel delta is used as it is. Otherwise a notch counts 120, so one notch down (-120)
        // gives -1 * 3 * 48 = -144, and subtracting it below moves contentY on by 144.
        const qreal step = wheel->pixelDelta().y() != 0
            ? wheel->pixelDelta().y()
            : wheel->angleDelta().y() / 120.0 * rowsPerNotch * rowHeight;
        const qreal top = _list->property("originY").toReal();
        const qreal room = _list->property("contentHeight").toReal() - _list->height();
        // Content shorter than the list makes room negative. Held at 0, it lets bottom equal top,
        // so the list stays put and std::clamp never gets a lower bound above its upper one.
        const qreal bottom = top + std::max<qreal>(0, room);
        const qreal now = _list->property("contentY").toReal();
        _list->setProperty("contentY", std::clamp(now - step, top, bottom));
        event->accept();
        // Ends the event here, so that the window does not handle the same notch as well.
        return true;
    }

private:
    QPointer<QQuickItem> _list;
};

// Connects through the meta-objects, since the dialog's type exists only at run time and has no
// C++ signal to point to. Both signatures must be in normalized form, such as "accepted()"; an
// unknown one gives false and no connection.
bool connectByName(QObject *sender, const char *signal, QObject *receiver, const char *slot)
{
    const QMetaObject *from = sender->metaObject();
    const QMetaObject *to = receiver->metaObject();
    const int signalIndex = from->indexOfSignal(signal);
    const int slotIndex = to->indexOfSlot(slot);
    if (signalIndex < 0 || slotIndex < 0)
        return false;
    return QObject::connect(sender, from->method(signalIndex), receiver, to->method(slotIndex));
}

} // namespace

QuickFilePicker::QuickFilePicker(QQmlEngine *engine)
    : _engine(engine)
{
}

QStringList QuickFilePicker::nameFilters(const QStringList &extensions)
{
    if (extensions.isEmpty())
        return { u"All files (*)"_s };
    QStringList patterns;
    for (const QString &extension : extensions) {
        patterns.append(u"*."_s + extension.toLower());
        patterns.append(u"*."_s + extension.toUpper());
    }
    return { u"Files ("_s + patterns.join(u' ') + u')' };
}

std::optional<PickedFile> QuickFilePicker::fileAt(const QUrl &url)
{
    if (!url.isLocalFile())
        return std::nullopt;
    const QString path = url.toLocalFile();
    const QFileInfo info(path);
    if (!info.isFile())
        return std::nullopt;
    // Only the path is kept, so the file is opened anew at each read. Its name and size stay those
    // of the pick, even if the file changes before it is read.
    return PickedFile(info.fileName(), info.size(), [path] {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw FileReadError(u"Could not read the file: "_s + file.errorString());
        return file.readAll();
    });
}

QCoro::Task<std::optional<PickedFile>> QuickFilePicker::pickFile(const QStringList &extensions)
{
    // The guarded pointer turns null once the engine is destroyed; the pick then ends as if
    // cancelled.
    if (!_engine)
        co_return std::nullopt;
    QQmlComponent component(_engine.data());
    component.setData("import QtQuick.Dialogs\nFileDialog { fileMode: FileDialog.OpenFile }", QUrl());
    std::unique_ptr<QObject> dialog(component.create());
    if (!dialog) {
        qCWarning(lcPlatformUi) << "file dialog could not be created:" << component.errorString();
        co_return std::nullopt;
    }
    dialog->setProperty("nameFilters", nameFilters(extensions));
    dialog->setProperty("currentFolder", startFolder());
    if (QWindow *window = QGuiApplication::focusWindow())
        dialog->setProperty("parentWindow", QVariant::fromValue(window));

    // Lives in the coroutine's frame across the wait below, and is connected before open() so that
    // no closing signal is missed.
    DialogOutcome outcome;
    connectByName(dialog.get(), "accepted()", &outcome, "onAccepted()");
    connectByName(dialog.get(), "rejected()", &outcome, "onRejected()");
    QMetaObject::invokeMethod(dialog.get(), "open");
    // Declared after the dialog, so the filters are destroyed first; a destroyed filter object is
    // removed from the window by Qt.
    std::vector<std::unique_ptr<WheelRows>> wheelRows;
    if (QWindow *window = dialog->property("parentWindow").value<QWindow *>()) {
        // A window without an item of this name gets no filter, and the wheel is left to the
        // dialog.
        for (auto *list : window->findChildren<QQuickItem *>(u"fileDialogListView"_s)) {
            wheelRows.push_back(std::make_unique<WheelRows>(list));
            window->installEventFilter(wheelRows.back().get());
        }
    }
    const bool accepted = co_await qCoro(&outcome, &DialogOutcome::finished);
    if (!accepted)
        co_return std::nullopt;
    const QUrl picked = dialog->property("selectedFile").toUrl();
    // Remembers the folder without the file name: /home/a/scan.pdf leaves /home/a for the next
    // pick, even if fileAt() then finds no regular file.
    if (picked.isLocalFile())
        lastFolder() = QUrl::fromLocalFile(QFileInfo(picked.toLocalFile()).absolutePath());
    co_return fileAt(picked);
}

} // namespace tovira

#include "quick_file_picker.moc"

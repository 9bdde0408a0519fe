#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <optional>

namespace tovira {

/// A picked file that could not be read.
class FileReadError : public std::exception
{
public:
    explicit FileReadError(QString message)
        : _message(std::move(message))
        , _what(_message.toUtf8())
    {
    }
    [[nodiscard]] QString message() const { return _message; }
    [[nodiscard]] const char *what() const noexcept override { return _what.constData(); }

private:
    QString _message;
    QByteArray _what;
};

/// One file the user picked: its name and size at once, its bytes only when asked for,
/// so a caller can refuse a file that is too large without reading it.
class PickedFile
{
public:
    using Reader = std::function<QByteArray()>;

    PickedFile(QString name, qint64 size, Reader reader);
    /// A file whose bytes are already in memory (fakes, tests).
    [[nodiscard]] static PickedFile fromBytes(QString name, QByteArray bytes);

    [[nodiscard]] QString name() const { return _name; }
    [[nodiscard]] qint64 size() const { return _size; }
    /// Reads the bytes; throws FileReadError when the file cannot be read any more.
    [[nodiscard]] QByteArray readBytes() const;

private:
    QString _name;
    qint64 _size = 0;
    Reader _reader;
};

/// The platform's file picker for one file.
class FilePicker
{
public:
    virtual ~FilePicker() = default;

    /// Lets the user pick one file whose extension (without the dot, any case) is one of
    /// the given ones; all files when the list is empty. Nothing when the user cancels.
    virtual QCoro::Task<std::optional<PickedFile>> pickFile(const QStringList &extensions) = 0;
};

/// A picker that answers what the test set up, and remembers what it was asked.
class FakeFilePicker : public FilePicker
{
public:
    void setNextFile(std::optional<PickedFile> file) { _next = std::move(file); }
    [[nodiscard]] int calls() const { return _calls; }
    [[nodiscard]] QStringList lastExtensions() const { return _lastExtensions; }

    QCoro::Task<std::optional<PickedFile>> pickFile(const QStringList &extensions) override;

private:
    std::optional<PickedFile> _next;
    int _calls = 0;
    QStringList _lastExtensions;
};

} // namespace tovira

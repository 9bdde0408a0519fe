/*
 * Keeps a picked file as a name, a size and a reader called on demand, and lets the fake picker
 * answer from memory.
 */
#include "platform/ui/file_picker.h"

namespace tovira {

PickedFile::PickedFile(QString name, qint64 size, Reader reader)
    : _name(std::move(name))
    , _size(size)
    , _reader(std::move(reader))
{
}

PickedFile PickedFile::fromBytes(QString name, QByteArray bytes)
{
    // Read before the capture below moves the bytes out.
    const qint64 size = bytes.size();
    return PickedFile(std::move(name), size, [bytes = std::move(bytes)] { return bytes; });
}

QByteArray PickedFile::readBytes() const
{
    return _reader ? _reader() : QByteArray();
}

QCoro::Task<std::optional<PickedFile>> FakeFilePicker::pickFile(const QStringList &extensions)
{
    ++_calls;
    _lastExtensions = extensions;
    co_return _next;
}

} // namespace tovira

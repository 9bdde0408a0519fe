#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace tovira::test {

/// Collects Qt messages of warning level and above while alive.
class MessageCollector
{
public:
    MessageCollector();
    ~MessageCollector();
    MessageCollector(const MessageCollector &) = delete;
    MessageCollector &operator=(const MessageCollector &) = delete;

    [[nodiscard]] QStringList messages() const;

private:
    void *_previous;
};

/// A documents folder of empty PDF files ("report-00.pdf" …) that the file picker opens on,
/// named to the user's desktop through XDG_CONFIG_HOME while alive.
class DocumentsOfFiles
{
public:
    explicit DocumentsOfFiles(int count);
    ~DocumentsOfFiles();
    DocumentsOfFiles(const DocumentsOfFiles &) = delete;
    DocumentsOfFiles &operator=(const DocumentsOfFiles &) = delete;

    /// False when the folder or a file could not be made.
    [[nodiscard]] bool isValid() const { return _valid; }

private:
    QTemporaryDir _home;
    QByteArray _configHome;
    bool _valid = false;
};

} // namespace tovira::test

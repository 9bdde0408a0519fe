#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QtGlobal>

namespace tovira::test {

/// Collects Qt messages of warning level and above while alive, and passes every message on
/// to the handler installed before it (the QML-warning guard among them).
class MessageCollector
{
public:
    MessageCollector();
    ~MessageCollector();
    MessageCollector(const MessageCollector &) = delete;
    MessageCollector &operator=(const MessageCollector &) = delete;

    [[nodiscard]] QStringList messages() const;

private:
    static void collect(QtMsgType type, const QMessageLogContext &context, const QString &message);

    QtMessageHandler _previous = nullptr;
    MessageCollector *_outer = nullptr;
    QStringList _messages;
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

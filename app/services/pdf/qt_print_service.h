#pragma once

#include "services/pdf/print_service.h"

#include <QObject>

class QPrinter;

namespace tovira {

/// Prints PDF documents through the system's print dialog, each page rendered with Qt PDF
/// onto the chosen printer at the document's own page size. Without a printer the dialog
/// offers a PDF file, suggested in the output folder under the document's name, into which
/// the document is saved exactly as built.
class QtPrintService final : public QObject, public PrintService
{
    Q_OBJECT

public:
    /// An empty folder means the user's documents folder.
    explicit QtPrintService(QString outputFolder = {}, QObject *parent = nullptr);

    QCoro::Task<bool> print(QString documentName, QByteArray pdf) override;

    /// For callers that cannot await: starts print() and reports through finished or failed.
    Q_INVOKABLE void printDocument(const QString &documentName, const QByteArray &pdf);

    /// Paints the pages of a PDF (those of the printer's page range, when one is set) onto
    /// a printer that has not begun painting. Throws AppException when the bytes hold no
    /// document or the printer cannot start.
    static void renderPages(const QByteArray &pdf, QPrinter &printer);
    /// The document name as a file name that stays inside the folder it is saved in.
    [[nodiscard]] static QString safeFileName(const QString &documentName);

Q_SIGNALS:
    void finished(bool printed);
    void failed(const QString &message);

private:
    QString _outputFolder;
};

} // namespace tovira

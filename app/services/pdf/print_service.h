#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>

namespace tovira {

/// The system's print dialog as the printing screens use it: a document name and the PDF
/// bytes of the document as built. The page format chosen in the dialog does not change
/// the document.
class PrintService
{
public:
    virtual ~PrintService() = default;

    /// Opens the print dialog for the document and prints it unless the user dismisses the
    /// dialog. Answers whether it was printed; throws AppException when it cannot be.
    virtual QCoro::Task<bool> print(QString documentName, QByteArray pdf) = 0;
};

} // namespace tovira

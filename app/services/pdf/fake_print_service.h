#pragma once

#include "services/pdf/print_service.h"

#include <QList>

#include <optional>

namespace tovira {

/// A print service for tests: records every document handed to it and answers as told.
class FakePrintService final : public PrintService
{
public:
    struct Call
    {
        QString documentName;
        QByteArray pdf;
    };

    QCoro::Task<bool> print(QString documentName, QByteArray pdf) override;

    [[nodiscard]] const QList<Call> &calls() const { return _calls; }
    /// What the following calls answer: printed (the default) or dismissed.
    void setPrinted(bool printed) { _printed = printed; }
    /// Makes the next call throw an AppException with this message (the call is recorded).
    void failNext(const QString &message) { _failure = message; }

private:
    QList<Call> _calls;
    bool _printed = true;
    std::optional<QString> _failure;
};

} // namespace tovira

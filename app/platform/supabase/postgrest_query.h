#pragma once

#include "core/utils/sort_order.h"

#include "platform/supabase/http_transport.h"

#include <QByteArray>
#include <QCborArray>
#include <QCborValue>
#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <chrono>
#include <optional>
#include <utility>

namespace tovira {

class SupabaseClient;

enum class NullsOrder { Default, First, Last };

/// One request to a table of the REST interface, built step by step and then sent:
///
///     client.from(u"patients"_s).select().gt(u"updated_at"_s, since)
///         .order(u"updated_at"_s, SortOrder::Descending, NullsOrder::Last).offset(0).limit(500).get();
///
/// Values are percent-encoded whole ("+" travels as %2B). The builder is a plain value; the
/// sending calls copy what they need, so a temporary builder may end before the answer comes.
/// Error answers throw BackendFailure of kind Rest with PostgREST's code, message, details and
/// hint; a missing answer throws kind Network.
class PostgrestQuery
{
public:
    PostgrestQuery(SupabaseClient *client, QString table);

    PostgrestQuery &select(const QString &columns = QStringLiteral("*"));
    PostgrestQuery &eq(const QString &column, const QString &value) { return filter(column, u"eq", value); }
    PostgrestQuery &neq(const QString &column, const QString &value) { return filter(column, u"neq", value); }
    PostgrestQuery &gt(const QString &column, const QString &value) { return filter(column, u"gt", value); }
    PostgrestQuery &gte(const QString &column, const QString &value) { return filter(column, u"gte", value); }
    PostgrestQuery &lt(const QString &column, const QString &value) { return filter(column, u"lt", value); }
    PostgrestQuery &lte(const QString &column, const QString &value) { return filter(column, u"lte", value); }
    /// `column=<op>.<value>`; the value is sent as given, so quote reserved characters yourself.
    PostgrestQuery &filter(const QString &column, QStringView op, const QString &value);
    PostgrestQuery &order(const QString &column, SortOrder direction = SortOrder::Ascending,
        NullsOrder nulls = NullsOrder::Default);
    PostgrestQuery &offset(qint64 rows);
    /// At most that many rows: a longer list answer is cut off as it arrives and fails with
    /// ListPastLimit.
    PostgrestQuery &limit(qint64 rows);
    /// Exactly one row: the answer is that object; none or several fail with PGRST116.
    PostgrestQuery &single();
    /// At most one row: the answer is that object, or null for none; several fail with PGRST116.
    PostgrestQuery &maybeSingle();
    /// Replaces the client's request deadline for this request.
    PostgrestQuery &timeout(std::chrono::milliseconds deadline);

    /// GET: an array of rows, or one object (or null) after single()/maybeSingle().
    [[nodiscard]] QCoro::Task<QCborValue> get() const;
    /// GET answered as it came (an error answer still throws), for a caller that reads a large
    /// body elsewhere than on its own thread; read it with parseAnswer.
    [[nodiscard]] QCoro::Task<HttpResponse> getResponse() const;
    /// POST with Prefer "resolution=merge-duplicates,return=representation": the stored rows.
    [[nodiscard]] QCoro::Task<QCborValue> upsert(QByteArray bodyJson) const;
    /// POST with Prefer "return=representation": the inserted rows.
    [[nodiscard]] QCoro::Task<QCborValue> insert(QByteArray bodyJson) const;
    /// PATCH of the rows matching the filters, Prefer "return=representation": the changed rows.
    [[nodiscard]] QCoro::Task<QCborValue> update(QByteArray bodyJson) const;

    /// The address the request goes to, with its query.
    [[nodiscard]] QUrl url() const;

    /// Reads an answer body: a value, an array, an object, or null when empty.
    [[nodiscard]] static QCborValue parseAnswer(const HttpResponse &response);
    /// Reads an answer that must be a list of rows; any other body (an empty one included)
    /// throws a malformed-answer failure.
    [[nodiscard]] static QCborArray parseRows(const HttpResponse &response);

private:
    enum class Answer { Rows, Single, MaybeSingle };

    [[nodiscard]] HttpRequest request(
        const QByteArray &method, QByteArray body, const QByteArray &prefer) const;
    static QCoro::Task<HttpResponse> sendRaw(QPointer<SupabaseClient> client, HttpRequest request);
    static QCoro::Task<QCborValue> send(QPointer<SupabaseClient> client, HttpRequest request, Answer shape);

    QPointer<SupabaseClient> _client;
    QString _table;
    QList<std::pair<QString, QString>> _query;
    Answer _answer = Answer::Rows;
    std::optional<std::chrono::milliseconds> _timeout;
    std::optional<qint64> _limit;
};

} // namespace tovira

#include "standin_client.h"

#include <QDateTime>
#include <QEventLoop>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QSet>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using namespace tovira::test;

namespace {

const Headers kOneRow { { "Accept", "application/vnd.pgrst.object+json" } };

class StandinRest : public StandinClinicTest
{
protected:
    QJsonObject pushPatient(const QString &id, const QString &name)
    {
        const Reply reply = client->rest("POST", u"/rest/v1/patients?select=*"_s,
            QJsonObject { { u"id"_s, id }, { u"full_name"_s, name }, { u"mobile"_s, u"03001234567"_s },
                { u"created_by"_s, admin.userId } },
            &admin, kUpsertOne);
        EXPECT_TRUE(reply.status == 201 || reply.status == 200) << reply.body.constData();
        return reply.object();
    }
};

TEST_F(StandinRest, UpsertAnswersTheWholeStoredRowWithServerColumns)
{
    const QString id = StandinClient::newId();
    const QJsonObject first = pushPatient(id, u"Ayesha"_s);
    EXPECT_EQ(first.value(u"id"_s).toString(), id);
    EXPECT_EQ(first.value(u"clinic_id"_s).toString(), admin.clinicId);
    EXPECT_EQ(first.value(u"patient_number"_s).toString(), u"P-00001"_s);
    EXPECT_TRUE(first.value(u"created_at"_s).toString().endsWith(u"+00:00"_s));
    EXPECT_EQ(first.value(u"updated_at"_s), first.value(u"created_at"_s));
    EXPECT_TRUE(first.contains(u"cnic"_s)); // every column, null ones included

    // The same id again merges into the stored row: number and creation time stay.
    const Reply again = client->rest("POST", u"/rest/v1/patients?select=*"_s,
        QJsonObject { { u"id"_s, id }, { u"full_name"_s, u"Ayesha K"_s }, { u"mobile"_s, u"1"_s } }, &admin,
        kUpsertOne);
    ASSERT_EQ(again.status, 200) << again.body.constData();
    const QJsonObject second = again.object();
    EXPECT_EQ(second.value(u"full_name"_s).toString(), u"Ayesha K"_s);
    EXPECT_EQ(second.value(u"patient_number"_s).toString(), u"P-00001"_s);
    EXPECT_EQ(second.value(u"created_at"_s), first.value(u"created_at"_s));
    EXPECT_GT(QDateTime::fromString(second.value(u"updated_at"_s).toString(), Qt::ISODateWithMs),
        QDateTime::fromString(first.value(u"updated_at"_s).toString(), Qt::ISODateWithMs));

    // The next patient of this clinic gets the next number; the upsert used none.
    EXPECT_EQ(
        pushPatient(StandinClient::newId(), u"Bilal"_s).value(u"patient_number"_s).toString(), u"P-00002"_s);
}

TEST_F(StandinRest, ConcurrentInsertsGetDistinctNumbers)
{
    // Six inserts in flight at once into one table; every answer carries its own number.
    const auto numbersOf = [&](const QString &table, const QString &column, const auto &row) {
        QNetworkAccessManager network;
        QList<QNetworkReply *> replies;
        for (int i = 0; i < 6; ++i) {
            QNetworkRequest request(
                QUrl(client->standIn().url + u"/rest/v1/%1?select=%2"_s.arg(table, column)));
            request.setRawHeader("apikey", client->standIn().anonKey.toUtf8());
            request.setRawHeader("Authorization", "Bearer " + admin.accessToken.toUtf8());
            request.setRawHeader("Content-Type", "application/json");
            request.setRawHeader("Prefer", "resolution=merge-duplicates,return=representation");
            request.setRawHeader("Accept", "application/vnd.pgrst.object+json");
            replies.append(network.post(request, QJsonDocument(row()).toJson()));
        }
        QSet<QString> numbers;
        for (auto *reply : replies) {
            QEventLoop loop;
            if (!reply->isFinished()) {
                QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
                loop.exec();
            }
            const QByteArray body = reply->readAll();
            EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 201)
                << body.constData();
            numbers.insert(QJsonDocument::fromJson(body).object().value(column).toString());
            reply->deleteLater();
        }
        return numbers;
    };
    const QSet<QString> patients = numbersOf(u"patients"_s, u"patient_number"_s, [] {
        return QJsonObject { { u"id"_s, StandinClient::newId() }, { u"full_name"_s, u"P"_s },
            { u"mobile"_s, u"1"_s } };
    });
    EXPECT_EQ(patients,
        (QSet<QString> {
            u"P-00001"_s, u"P-00002"_s, u"P-00003"_s, u"P-00004"_s, u"P-00005"_s, u"P-00006"_s }));

    const QString patient = pushPatient(StandinClient::newId(), u"Zara"_s).value(u"id"_s).toString();
    const QSet<QString> invoices = numbersOf(u"invoices"_s, u"invoice_number"_s, [&] {
        return QJsonObject { { u"id"_s, StandinClient::newId() }, { u"patient_id"_s, patient },
            { u"total_amount"_s, 10 } };
    });
    EXPECT_EQ(invoices.size(), 6);
    EXPECT_TRUE(invoices.contains(u"INV-00001"_s));
}

TEST_F(StandinRest, SecondPrescriptionForOneVisitIsAUniqueViolation)
{
    const QString patient = pushPatient(StandinClient::newId(), u"Ayesha"_s).value(u"id"_s).toString();
    const QString visit = StandinClient::newId();
    ASSERT_EQ(client
                  ->rest("POST", u"/rest/v1/visits?select=*"_s,
                      QJsonObject { { u"id"_s, visit }, { u"patient_id"_s, patient } }, &admin, kUpsertOne)
                  .status,
        201);
    const auto prescription = [&](const QString &id) {
        return client->rest("POST", u"/rest/v1/prescriptions?select=*"_s,
            QJsonObject { { u"id"_s, id }, { u"visit_id"_s, visit }, { u"patient_id"_s, patient },
                { u"prescription_date"_s, u"2024-05-01T14:03:07.120"_s } },
            &admin, kUpsertOne);
    };
    const Reply first = prescription(StandinClient::newId());
    ASSERT_EQ(first.status, 201) << first.body.constData();
    // Sent as wall-clock time without a zone, it comes back as that same wall-clock time.
    EXPECT_EQ(first.object().value(u"prescription_date"_s).toString(), u"2024-05-01T14:03:07.12"_s);

    const Reply second = prescription(StandinClient::newId());
    EXPECT_EQ(second.status, 409);
    EXPECT_EQ(second.object().value(u"code"_s).toString(), u"23505"_s);
    EXPECT_TRUE(second.object().value(u"message"_s).toString().contains(u"duplicate key"_s));
}

TEST_F(StandinRest, TimesAndDaysComeBackAsSent)
{
    const QString patient = StandinClient::newId();
    const Reply stored = client->rest("POST", u"/rest/v1/patients?select=date_of_birth"_s,
        QJsonObject { { u"id"_s, patient }, { u"full_name"_s, u"A"_s }, { u"mobile"_s, u"1"_s },
            { u"date_of_birth"_s, u"1990-02-28"_s } },
        &admin, kUpsertOne);
    EXPECT_EQ(stored.object().value(u"date_of_birth"_s).toString(), u"1990-02-28"_s);

    const Reply appointment = client->rest("POST", u"/rest/v1/appointments?select=scheduled_at"_s,
        QJsonObject { { u"id"_s, StandinClient::newId() }, { u"patient_id"_s, patient },
            { u"scheduled_at"_s, u"2026-03-01T04:30:00.000123Z"_s }, { u"created_by"_s, admin.userId } },
        &admin, kUpsertOne);
    EXPECT_EQ(
        appointment.object().value(u"scheduled_at"_s).toString(), u"2026-03-01T04:30:00.000123+00:00"_s);

    const Reply expense = client->rest("POST", u"/rest/v1/expenses?select=expense_date,amount"_s,
        QJsonObject { { u"id"_s, StandinClient::newId() }, { u"category"_s, u"Rent"_s },
            { u"amount"_s, 5000.5 }, { u"expense_date"_s, u"2026-03-01T23:59:59.000"_s } },
        &admin, kUpsertOne);
    EXPECT_EQ(expense.object().value(u"expense_date"_s).toString(), u"2026-03-01T23:59:59"_s);
    EXPECT_EQ(expense.body.contains("\"amount\":5000.50"), true) << expense.body.constData();
}

TEST_F(StandinRest, RowLimitCapsAnswersAndPagesReturnEveryRowOnce)
{
    QJsonArray rows;
    for (int i = 0; i < 1200; ++i)
        rows.append(QJsonObject { { u"id"_s, StandinClient::newId() },
            { u"medicine_name"_s, u"M%1"_s.arg(i) }, { u"stock_quantity"_s, i } });
    const Reply bulk = client->rest("POST", u"/rest/v1/medicines"_s, rows, &admin);
    ASSERT_EQ(bulk.status, 201) << bulk.body.constData();

    const Reply all = client->rest("GET", u"/rest/v1/medicines?select=id"_s, {}, &admin);
    EXPECT_EQ(all.array().size(), 1000);
    EXPECT_EQ(all.header("Content-Range"), "0-999/*");

    const Reply counted = client->rest("GET", u"/rest/v1/medicines?select=id&limit=10&offset=5"_s, {}, &admin,
        { { "Prefer", "count=exact" } });
    EXPECT_EQ(counted.status, 206);
    EXPECT_EQ(counted.header("Content-Range"), "5-14/1200");

    // A limit of this user only, so that tests running beside this one keep theirs.
    ASSERT_EQ(client->setSettings({ { u"max_rows"_s, 100 } }, admin.userId), 204);
    EXPECT_EQ(
        client->rest("GET", u"/rest/v1/medicines?select=id&limit=500"_s, {}, &admin).array().size(), 100);
    ASSERT_EQ(client->setSettings({ { u"max_rows"_s, QJsonValue() } }, admin.userId), 204);
    EXPECT_EQ(
        client->rest("GET", u"/rest/v1/medicines?select=id&limit=500"_s, {}, &admin).array().size(), 500);

    // All rows share one update time (one statement): paging must still see each once.
    QSet<QString> seen;
    int requests = 0;
    for (int offset = 0;; offset += 500) {
        const Reply page = client->rest("GET",
            u"/rest/v1/"
            u"medicines?select=*&updated_at=gt.2000-01-01T00:00:00.000Z&order=updated_at.desc.nullslast"
            u"&offset=%1&limit=500"_s.arg(offset),
            {}, &admin);
        ++requests;
        ASSERT_EQ(page.status, 200) << page.body.constData();
        for (const auto &row : page.array())
            seen.insert(row.toObject().value(u"id"_s).toString());
        if (page.array().size() < 500)
            break;
    }
    EXPECT_EQ(requests, 3);
    EXPECT_EQ(seen.size(), 1200);

    // A page past the start holds the rows at its positions in the asked order, whatever the
    // select list leaves out (here the key).
    const Reply deep = client->rest("GET",
        u"/rest/v1/medicines?select=stock_quantity&order=stock_quantity.desc&offset=700&limit=5"_s, {}, &admin);
    ASSERT_EQ(deep.status, 200) << deep.body.constData();
    QList<int> quantities;
    for (const auto &row : deep.array())
        quantities.append(row.toObject().value(u"stock_quantity"_s).toInt());
    EXPECT_EQ(quantities, (QList<int> { 499, 498, 497, 496, 495 }));
}

TEST_F(StandinRest, FiltersSelectTheMatchingRows)
{
    const QJsonArray rows { QJsonObject { { u"id"_s, StandinClient::newId() },
                                { u"medicine_name"_s, u"Doe, John"_s }, { u"stock_quantity"_s, 5 },
                                { u"is_active"_s, true } },
        QJsonObject { { u"id"_s, StandinClient::newId() }, { u"medicine_name"_s, u"Panadol (500)"_s },
            { u"stock_quantity"_s, 10 }, { u"is_active"_s, false }, { u"low_stock_threshold"_s, 3 } },
        QJsonObject { { u"id"_s, StandinClient::newId() }, { u"medicine_name"_s, u"Brufen"_s },
            { u"stock_quantity"_s, 20 }, { u"is_active"_s, true }, { u"low_stock_threshold"_s, 3 } } };
    ASSERT_EQ(client->rest("POST", u"/rest/v1/medicines"_s, rows, &admin).status, 201);

    struct Case
    {
        QString query;
        QStringList names;
    };
    const QList<Case> cases {
        { u"stock_quantity=eq.10"_s, { u"Panadol (500)"_s } },
        { u"stock_quantity=neq.10"_s, { u"Brufen"_s, u"Doe, John"_s } },
        { u"stock_quantity=gt.5"_s, { u"Brufen"_s, u"Panadol (500)"_s } },
        { u"stock_quantity=gte.10&stock_quantity=lte.10"_s, { u"Panadol (500)"_s } },
        { u"stock_quantity=lt.10"_s, { u"Doe, John"_s } },
        { u"low_stock_threshold=is.null"_s, { u"Doe, John"_s } },
        { u"low_stock_threshold=not.is.null"_s, { u"Brufen"_s, u"Panadol (500)"_s } },
        { u"is_active=is.false"_s, { u"Panadol (500)"_s } },
        { u"is_active=eq.true"_s, { u"Brufen"_s, u"Doe, John"_s } },
        { u"medicine_name=in.(%22Doe,%20John%22,%22Panadol%20(500)%22)"_s,
            { u"Doe, John"_s, u"Panadol (500)"_s } },
        { u"medicine_name=not.in.(Brufen)"_s, { u"Doe, John"_s, u"Panadol (500)"_s } },
        { u"medicine_name=eq.Doe,%20John"_s, { u"Doe, John"_s } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.query.toStdString());
        const Reply reply = client->rest("GET",
            u"/rest/v1/medicines?select=medicine_name&order=medicine_name.asc&"_s + c.query, {}, &admin);
        ASSERT_EQ(reply.status, 200) << reply.body.constData();
        QStringList names;
        for (const auto &row : reply.array())
            names.append(row.toObject().value(u"medicine_name"_s).toString());
        EXPECT_EQ(names, c.names);
    }
}

TEST_F(StandinRest, PatchByIdAnswersTheUpdatedRowAndOneRowReadsNeedExactlyOne)
{
    const QString id = StandinClient::newId();
    ASSERT_EQ(client
                  ->rest("POST", u"/rest/v1/doctors"_s,
                      QJsonObject { { u"id"_s, id }, { u"full_name"_s, u"Sana"_s } }, &admin)
                  .status,
        201);
    const Reply patched = client->rest("PATCH", u"/rest/v1/doctors?id=eq.%1&select=*"_s.arg(id),
        QJsonObject { { u"is_active"_s, false } }, &admin,
        { { "Prefer", "return=representation" }, { "Accept", "application/vnd.pgrst.object+json" } });
    ASSERT_EQ(patched.status, 200) << patched.body.constData();
    EXPECT_FALSE(patched.object().value(u"is_active"_s).toBool(true));
    EXPECT_EQ(patched.object().value(u"full_name"_s).toString(), u"Sana"_s);

    const QString missing = StandinClient::newId();
    const Reply none = client->rest("PATCH", u"/rest/v1/doctors?id=eq.%1&select=*"_s.arg(missing),
        QJsonObject { { u"is_active"_s, false } }, &admin,
        { { "Prefer", "return=representation" }, { "Accept", "application/vnd.pgrst.object+json" } });
    EXPECT_EQ(none.status, 406);
    EXPECT_EQ(none.object().value(u"code"_s).toString(), u"PGRST116"_s);
    EXPECT_EQ(client
                  ->rest("PATCH", u"/rest/v1/doctors?id=eq.%1"_s.arg(missing),
                      QJsonObject { { u"is_active"_s, false } }, &admin)
                  .status,
        204);

    EXPECT_EQ(
        client->rest("GET", u"/rest/v1/doctors?select=*&id=eq.%1"_s.arg(missing), {}, &admin, kOneRow).status,
        406);
    const Reply one
        = client->rest("GET", u"/rest/v1/doctors?select=*&id=eq.%1"_s.arg(id), {}, &admin, kOneRow);
    EXPECT_EQ(one.status, 200);
    EXPECT_EQ(one.object().value(u"id"_s).toString(), id);
}

TEST_F(StandinRest, PublishedVersionsAreReadableWithoutAnAccount)
{
    // A platform of its own: the table is shared by every test of the run.
    const QString platform = u"test-"_s + StandinClient::newId();
    ASSERT_EQ(client
                  ->control("POST", u"app-versions"_s,
                      { { u"platform"_s, platform }, { u"latest_version"_s, u"1.3.0"_s },
                          { u"download_url"_s, u"https://example.test/setup.exe"_s } })
                  .status,
        204);
    const Reply read = client->rest("GET", u"/rest/v1/app_versions?select=*&platform=eq."_s + platform);
    ASSERT_EQ(read.status, 200) << read.body.constData();
    ASSERT_EQ(read.array().size(), 1);
    EXPECT_EQ(read.array()[0].toObject().value(u"latest_version"_s).toString(), u"1.3.0"_s);
    EXPECT_TRUE(read.array()[0].toObject().value(u"release_notes"_s).isNull());
    EXPECT_EQ(
        client->rest("POST", u"/rest/v1/app_versions"_s, QJsonObject { { u"platform"_s, u"x"_s } }).status,
        401);

    ASSERT_EQ(client->control("DELETE", u"app-versions"_s, { { u"platform"_s, platform } }).status, 204);
    EXPECT_TRUE(
        client->rest("GET", u"/rest/v1/app_versions?select=*&platform=eq."_s + platform).array().isEmpty());
}

} // namespace

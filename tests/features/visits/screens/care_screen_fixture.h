#pragma once

#include "support/local_screen_fixture.h"

namespace tovira::test {

inline UserProfile careUser(const QString &clinicId = QStringLiteral("clinic-a"))
{
    return UserProfile({ .id = QStringLiteral("user-1"),
        .fullName = QStringLiteral("Sana Malik"),
        .email = QStringLiteral("sana@example.com"),
        .role = UserRole::admin,
        .clinicId = clinicId });
}

/// A patient care page loaded offscreen over a real encrypted database, a signed-in admin and a
/// real router; the QML warnings of the load are collected.
class CareScreenTest : public LocalScreenTest
{
protected:
    CareScreenTest()
        : LocalScreenTest(careUser())
    {
    }
    /// A router standing on `below`, with `location` pushed over it.
    void route(const QString &below, const QString &location)
    {
        router.emplace(careUser(), below);
        router->push(location);
        AppServices::instance()->setRouter(&*router);
    }
    /// Loads `qml` (one screen element) filling the window.
    QObject *load(const QString &qml) { return loadScreen(qml, 1280, 1800); }
    Patient storedPatient(const QString &id = QStringLiteral("p1"))
    {
        return LocalScreenTest::storedPatient(id, QStringLiteral("0300") + id, QStringLiteral("Amina Khan"));
    }
    /// The first column of the first row of a query on the local database, as text.
    QString text(const QString &sql)
    {
        SqlConnection *connection = run(container.read(appDatabaseProvider)->openedConnection());
        const auto rows = connection->select(sql);
        if (rows.empty() || isNull(rows.front().at(0)))
            return {};
        const SqlValue &value = rows.front().at(0);
        return std::holds_alternative<QString>(value) ? std::get<QString>(value)
                                                      : QString::number(std::get<qint64>(value));
    }
    template<class P>
    auto valueOf(const P &provider)
    {
        auto subscription = container.listen(provider, [](const auto &) {});
        return run(container.future(provider));
    }
};

} // namespace tovira::test

/*
 * Checks the addresses that PostgrestQuery builds from chained calls. A client is set up only as
 * the source of queries, and url() is read without sending anything, so no server is needed. The
 * expected texts fix both the escaping and the order of the parameters.
 */
#include "platform/supabase/supabase_client.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace tovira {
namespace {

TEST(PostgrestQuery, EncodesFiltersOrderAndPaging)
{
    SupabaseClientOptions options;
    options.url = QUrl(u"http://supabase.localhost:5555"_s);
    options.anonKey = u"key"_s;
    SupabaseClient client(options);
    struct Case
    {
        const char *name;
        PostgrestQuery query;
        QByteArray expected;
    };
    // Unescaped, a plus in a query may be read as a space, the ampersand would start another
    // parameter and the hash would start a fragment, cutting the value short.
    const std::vector<Case> cases {
        { "plus travels as %2B",
            client.from(u"patients"_s).select().gt(u"updated_at"_s, u"2026-01-01T00:00:00.000+00:00"_s),
            "/rest/v1/patients?select=*&updated_at=gt.2026-01-01T00:00:00.000%2B00:00" },
        { "order and paging",
            client.from(u"visits"_s)
                .select()
                .order(u"updated_at"_s, SortOrder::Descending, NullsOrder::Last)
                .offset(500)
                .limit(500),
            "/rest/v1/visits?select=*&order=updated_at.desc.nullslast&offset=500&limit=500" },
        { "reserved characters in a value",
            client.from(u"patients"_s).eq(u"full_name"_s, u"A&B = \"C\" #1"_s),
            "/rest/v1/patients?full_name=eq.A%26B%20%3D%20%22C%22%20%231" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QUrl url = c.query.url();
        // Scheme and authority are removed, leaving the encoded path and query to compare.
        EXPECT_EQ(url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority), c.expected);
    }
}

TEST(PostgrestQuery, KeepsABasePathOfTheProjectAddress)
{
    SupabaseClientOptions options;
    options.url = QUrl(u"https://abc.supabase.co/"_s);
    options.anonKey = u"key"_s;
    SupabaseClient client(options);
    // The project address ends in a slash, and the result must still have just one before rest.
    EXPECT_EQ(client.from(u"clinics"_s).url().toString(), u"https://abc.supabase.co/rest/v1/clinics"_s);
}

} // namespace
} // namespace tovira

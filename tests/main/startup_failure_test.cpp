/*
 * Starts the built program as a child process and checks that a failed configuration check ends it
 * with a non-zero code and a message on standard error.
 */
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

TEST(HostStartUp, FailedConfigurationCheckExitsNonZeroWithItsMessage)
{
    if (TOVIRA_BACKEND_CONFIGURED)
        GTEST_SKIP() << "this build has a backend address; the check passes";
    QProcess host;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // No display: the message goes to standard error only, and nothing waits for a click.
    environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    host.setProcessEnvironment(environment);
    host.start(QString::fromUtf8(TOVIRA_HOST_PROGRAM), {});
    ASSERT_TRUE(host.waitForFinished(30000)) << "the program kept running after a failed check";
    // A crash can leave a non-zero code too, so the exit status has to show that the program ended
    // by itself.
    EXPECT_EQ(host.exitStatus(), QProcess::NormalExit);
    EXPECT_NE(host.exitCode(), 0);
    const QString errors = QString::fromLocal8Bit(host.readAllStandardError());
    EXPECT_TRUE(errors.contains(u"Missing Supabase URL."_s)) << errors.toStdString();
}

#pragma once

#include "write_log.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <random>

namespace tovira::faults {

/// A stand-in of its own, with PostgreSQL committing synchronously, that can crash and start
/// again on the same data.
class Standin
{
public:
    explicit Standin(QString dir);
    ~Standin();

    void start();
    /// The server and PostgreSQL killed at once, their data kept.
    void crash();
    /// Started again on the data, ports and secret of the crashed one.
    void resume();

    [[nodiscard]] QString url() const { return _url; }
    [[nodiscard]] QString anonKey() const { return _anonKey; }
    [[nodiscard]] quint16 port() const;

    /// Runs SQL as the database owner (row security does not apply); its output.
    QByteArray sql(const QString &statement) const;
    /// The clinic's rows of a backend table.
    [[nodiscard]] QJsonArray rows(const QString &table, const QString &clinicId) const;

private:
    void script(const QStringList &args);
    void readEnv();

    QString _dir;
    QString _url;
    QString _anonKey;
    QString _pgPort;
};

/// One device: a documents folder, a write log and the driver started on them again and again.
class Device
{
public:
    Device(QString name, QString root, std::uint32_t seed);

    /// A start of the driver with these arguments (the folder, log, seed and address are added).
    QStringList arguments(const QString &url, const QString &anonKey, const QStringList &more);
    /// Runs the driver to its end; its exit code (-1 when it had to be stopped). Anything but 0
    /// fails the test.
    int run(const QString &url, const QString &anonKey, const QStringList &more, int timeoutMs = 120'000);
    /// The same, where the run may end unhealed (its network keeps failing): the code is only
    /// given back.
    int runMayFail(
        const QString &url, const QString &anonKey, const QStringList &more, int timeoutMs = 120'000);
    /// Starts the driver and kills it (SIGKILL) at the `count`th line of its output that starts
    /// with `mark`, `delayMs` later; true when it was killed, false when it ended first.
    bool runAndKill(const QString &url, const QString &anonKey, const QStringList &more, const QString &mark,
        int count, int delayMs);
    /// Starts the driver and kills it (SIGKILL) once, after the `count`th line starting with
    /// `mark`, `ready` holds; true when it was killed, false when it ended first.
    bool runAndKillWhen(const QString &url, const QString &anonKey, const QStringList &more,
        const QString &mark, int count, const std::function<bool()> &ready);

    /// Starts the driver, calls `hook` at the `count`th line starting with `mark` and lets the
    /// driver run on to its end; its exit code.
    int runWithHook(const QString &url, const QString &anonKey, const QStringList &more, const QString &mark,
        int count, const std::function<void()> &hook);

    /// What the driver's dump holds: local rows by table and the pending total.
    [[nodiscard]] QJsonObject dump(const QString &url, const QString &anonKey);
    [[nodiscard]] QJsonObject account() const;
    [[nodiscard]] LoggedRows log() const { return readWriteLog(_log); }
    /// Faked clock: the driver runs with libfaketime and this offset ("+2h"); empty: none.
    void setClockOffset(const QString &offset) { _clockOffset = offset; }

    [[nodiscard]] const QString &name() const { return _name; }
    int starts = 0;
    int kills = 0;

private:
    void launch(QProcess &process, const QStringList &arguments);
    int runJudged(
        const QString &url, const QString &anonKey, const QStringList &more, int timeoutMs, bool mustSucceed);
    /// The driver's output goes to <name>.stdout beside its folder, for looking into a run.
    void keepOutput(const QByteArray &output) const;
    /// Reads the driver's output until the `count`th line starting with `mark`; false when the
    /// driver ended first.
    bool waitForMark(QProcess &process, const QString &mark, int count);
    /// Kills the driver (SIGKILL) and counts the kill; false when it had ended already.
    bool kill(QProcess &process);

    QString _name;
    QString _dir;
    QString _log;
    std::uint32_t _seed;
    QString _clockOffset;
};

/// What healing should have brought: every acknowledged write on the devices and the backend
/// with its last acknowledged value, every backend row on every device, nothing pending.
struct Verdict
{
    QStringList problems;
    qint64 writesChecked = 0;
    qint64 rowsChecked = 0;
};

/// `removed`: rows the suite itself deleted on the backend (outside the app), which no device
/// can bring back unless it writes them again.
Verdict verify(const Standin &standin, const QString &clinicId, const QList<Device *> &devices,
    const QList<QJsonObject> &dumps, const QSet<QString> &seeded, const QSet<QString> &removed = {});

/// libfaketime's library, empty when it is not installed.
QString fakeTimeLibrary();

/// The device's own acknowledged writes that its local database does not hold (checked right
/// after a kill, before any sync could blur where a write was lost).
QStringList verifyOwnWrites(const Device &device, const QJsonObject &dump);

/// Whether two column values are the same, whichever side wrote them (1 and true, 5 and 5.0).
bool sameValue(const QJsonValue &expected, const QJsonValue &actual);

} // namespace tovira::faults

#include "fault_harness.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QThread>
#include <QUrl>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace Qt::Literals::StringLiterals;

namespace tovira::faults {

namespace {

// Returns the program's standard output, and throws with its error output on any failure, so
// callers need no check of their own. A program still running at the timeout is killed when the
// local QProcess is destroyed by the throw.
QString runChecked(const QString &program, const QStringList &args, int timeoutMs = 60'000)
{
    QProcess process;
    process.start(program, args);
    // waitForFinished() is false on a timeout as well as when the program could not start. The
    // exit status comes before the code because the code means nothing after a crash.
    if (!process.waitForFinished(timeoutMs) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0)
        throw std::runtime_error(QString(program + u' ' + args.join(u' ') + u" failed: "_s
            + QString::fromUtf8(process.readAllStandardError()))
                                     .toStdString());
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace

Standin::Standin(QString dir)
    : _dir(std::move(dir))
{
}

Standin::~Standin()
{
    // Called directly rather than through script(), which throws on failure: an exception leaving
    // a destructor would end the whole test program. Unlike crash(), this stop does not ask for
    // the data to be kept.
    QProcess::execute(
        QStringLiteral(TOVIRA_SOURCE_DIR "/scripts/backend"), { u"--stop"_s, u"--dir"_s, _dir });
}

void Standin::script(const QStringList &args)
{
    runChecked(QStringLiteral(TOVIRA_SOURCE_DIR "/scripts/backend"), args + QStringList { u"--dir"_s, _dir });
}

void Standin::start()
{
    // runChecked() waits for the script itself to exit, within 60 seconds, so the server has to go
    // on in the background. The server's address and ports are known only from the files read
    // next.
    script({ u"--background"_s, u"--test-control"_s, u"--durable"_s, u"--server"_s,
        QStringLiteral(TOVIRA_STANDIN_SERVER) });
    readEnv();
}

void Standin::crash()
{
    script({ u"--stop"_s, u"--keep-data"_s });
}

void Standin::resume()
{
    // Needs the data left by crash(). The settings are read again afterwards, so the accessors
    // reflect the files as they are after the restart.
    script({ u"--resume"_s, u"--background"_s, u"--test-control"_s, u"--server"_s,
        QStringLiteral(TOVIRA_STANDIN_SERVER) });
    readEnv();
}

void Standin::readEnv()
{
    // Both files are required, and the same keys are looked for in each, so a key found in both
    // takes its value from standin.conf. A key found in neither keeps its earlier value.
    for (const QString &name : { u"standin.env"_s, u"standin.conf"_s }) {
        QFile file(_dir + u'/' + name);
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error("no " + name.toStdString());
        for (const QByteArray &line : file.readAll().split('\n')) {
            const QString text = QString::fromUtf8(line);
            // The number given to mid() is the length of the prefix with its equals sign:
            // "pg_port=5433" without its first 8 characters leaves "5433".
            if (text.startsWith(u"URL="_s))
                _url = text.mid(4);
            else if (text.startsWith(u"ANON_KEY="_s))
                _anonKey = text.mid(9);
            else if (text.startsWith(u"pg_port="_s))
                _pgPort = text.mid(8);
        }
    }
}

quint16 Standin::port() const
{
    // Relies on the URL naming its port, since QUrl::port() gives -1 when there is none.
    return quint16(QUrl(_url).port());
}

QByteArray Standin::sql(const QString &statement) const
{
    // A host that is a path makes psql use the Unix socket in that directory. -X ignores the
    // user's psqlrc, and -q, -t and -A leave bare values without headers or padding, which rows()
    // needs to parse the output as JSON. A failing statement makes psql exit with an error, which
    // runChecked() throws.
    return runChecked(u"psql"_s,
        { u"-h"_s, _dir + u"/pg/sock"_s, u"-p"_s, _pgPort, u"-U"_s, u"postgres"_s, u"-d"_s, u"tovira"_s,
            u"-X"_s, u"-q"_s, u"-t"_s, u"-A"_s, u"-v"_s, u"ON_ERROR_STOP=1"_s, u"-c"_s, statement })
        .toUtf8();
}

QJsonArray Standin::rows(const QString &table, const QString &clinicId) const
{
    // json_agg over no rows gives SQL null, so coalesce turns an empty table into an empty array.
    return QJsonDocument::fromJson(
        sql(u"select coalesce(json_agg(t), '[]') from public.%1 t where clinic_id = '%2'"_s.arg(
            table, clinicId)))
        .array();
}

// The log, the outputs and the dump lie beside the device's folder and are named after it, so
// devices sharing a root need different names.
Device::Device(QString name, QString root, std::uint32_t seed)
    : _name(std::move(name))
    , _dir(root + u'/' + _name)
    , _log(root + u'/' + _name + u".log"_s)
    , _seed(seed)
{
    QDir().mkpath(_dir);
}

// Has to be called before launch() raises the start count, as the callers here do. With a seed of
// 100 the first start gets 100, the second 8019 and the third 15938, so a run can be repeated from
// the suite's seed.
QStringList Device::arguments(const QString &url, const QString &anonKey, const QStringList &more)
{
    // Each start writes its own sequence; the seed of each is printed with the suite's.
    return QStringList { u"--dir"_s, _dir, u"--url"_s, url, u"--anon-key"_s, anonKey, u"--log"_s, _log,
        u"--seed"_s, QString::number(_seed + std::uint32_t(starts) * 7919u) }
    + more;
}

// An empty result would reach launch() as an empty LD_PRELOAD, which leaves the driver on the real
// clock, so a test that sets an offset has to check for the library first.
QString fakeTimeLibrary()
{
    for (const QString &path :
        { u"/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1"_s, u"/usr/lib/faketime/libfaketime.so.1"_s })
        if (QFile::exists(path))
            return path;
    return {};
}

// Appends, so the file holds the output of successive starts, parted by the header line launch()
// writes. Failing to open it is ignored: no check depends on this file.
void Device::keepOutput(const QByteArray &output) const
{
    QFile file(_dir + u"/../"_s + _name + u".stdout"_s);
    if (file.open(QIODevice::Append))
        file.write(output);
}

void Device::launch(QProcess &process, const QStringList &arguments)
{
    ++starts;
    keepOutput("=== start " + QByteArray::number(starts) + ' ' + arguments.join(u' ').toUtf8() + '\n');
    // Standard output is kept apart because waitForMark() parses it line by line. Errors go
    // straight to a file, so they cannot mix into a mark or fill a pipe nobody reads.
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.setStandardErrorFile(_dir + u"/../"_s + _name + u".stderr"_s, QIODevice::Append);
    const QString driver = QStringLiteral(TOVIRA_FAULT_DRIVER);
    if (!_clockOffset.isEmpty()) {
        // The driver itself is preloaded (the faketime wrapper would stand between it and its
        // kill): its whole process lives ahead, while the monotonic clock keeps true time.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"LD_PRELOAD"_s, fakeTimeLibrary());
        env.insert(u"FAKETIME"_s, _clockOffset);
        env.insert(u"FAKETIME_DONT_FAKE_MONOTONIC"_s, u"1"_s);
        // setProcessEnvironment() replaces the whole environment, hence the copy of the system's
        // one with the variables added to it.
        process.setProcessEnvironment(env);
    }
    process.start(QStringLiteral(TOVIRA_FAULT_DRIVER), arguments);
    if (!process.waitForStarted(10'000))
        throw std::runtime_error("the driver did not start");
}

int Device::run(const QString &url, const QString &anonKey, const QStringList &more, int timeoutMs)
{
    return runJudged(url, anonKey, more, timeoutMs, true);
}

int Device::runMayFail(const QString &url, const QString &anonKey, const QStringList &more, int timeoutMs)
{
    return runJudged(url, anonKey, more, timeoutMs, false);
}

// Gives -1 both when the driver had to be stopped at the timeout and when it crashed, so callers
// can tell either from an exit code of its own.
int Device::runJudged(
    const QString &url, const QString &anonKey, const QStringList &more, int timeoutMs, bool mustSucceed)
{
    QProcess process;
    launch(process, arguments(url, anonKey, more));
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        return -1;
    }
    const QByteArray output = process.readAllStandardOutput();
    keepOutput(output);
    // ADD_FAILURE() marks the test as failed but lets it go on, so the caller still gets the code.
    // The message carries the last 3000 bytes of output, where the cause is likeliest to be.
    if (mustSucceed && process.exitCode() != 0)
        ADD_FAILURE() << _name.toStdString() << " ended with " << process.exitCode() << ":\n"
                      << output.right(3000).toStdString();
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

// Counts matching lines from 1, so `count` must be at least 1. Output is stored as it is read, and
// whatever the driver writes after the return is left in the process for the caller.
bool Device::waitForMark(QProcess &process, const QString &mark, int count)
{
    QByteArray pending;
    int seen = 0;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 120'000) {
        if (process.state() == QProcess::NotRunning)
            return false;
        // The short wait brings the loop back to its checks of the process and the clock even
        // while the driver is silent.
        if (!process.waitForReadyRead(200))
            continue;
        const QByteArray output = process.readAllStandardOutput();
        keepOutput(output);
        pending += output;
        qsizetype end = 0;
        // Only whole lines are compared. A read ending in the middle of a line leaves that part in
        // `pending` until the rest arrives, so a mark split over two reads is still counted, and
        // counted once.
        while ((end = pending.indexOf('\n')) >= 0) {
            const QByteArray line = pending.left(end);
            pending.remove(0, end + 1);
            if (line.startsWith(mark.toUtf8()) && ++seen == count)
                return true;
        }
    }
    ADD_FAILURE() << _name.toStdString() << " neither ended nor reached its mark";
    return false;
}

bool Device::runAndKill(const QString &url, const QString &anonKey, const QStringList &more,
    const QString &mark, int count, int delayMs)
{
    QProcess process;
    launch(process, arguments(url, anonKey, more));
    const bool reached = waitForMark(process, mark, count);
    // The kill's moment is the fault chosen, not a wait for anything.
    if (reached && delayMs > 0)
        QThread::msleep(ulong(delayMs));
    // Also reached when the mark was not: a driver that ended gives false, while one that ran out
    // of time is stopped here, with the failure already recorded.
    return kill(process);
}

bool Device::runAndKillWhen(const QString &url, const QString &anonKey, const QStringList &more,
    const QString &mark, int count, const std::function<bool()> &ready)
{
    QProcess process;
    launch(process, arguments(url, anonKey, more));
    if (waitForMark(process, mark, count)) {
        QDeadlineTimer deadline(120'000);
        // `ready` is polled, so it must bear being called many times. waitForFinished(10) serves
        // as the pause and notices the driver's end during it.
        while (!ready() && process.state() != QProcess::NotRunning && !deadline.hasExpired())
            process.waitForFinished(10);
        // The loop can also stop because the driver ended or time ran out, so the condition is
        // asked once more before the kill counts as well timed.
        if (!ready())
            ADD_FAILURE() << _name.toStdString() << " was to be killed once ready, which it never was";
    }
    return kill(process);
}

bool Device::kill(QProcess &process)
{
    // Taken before the kill, since afterwards the process is stopped either way. Just the kills
    // that met a running driver are counted.
    const bool killed = process.state() != QProcess::NotRunning;
    process.kill();
    // Waits until the process is gone, so the next start or check does not share the folder with a
    // dying driver.
    process.waitForFinished();
    if (killed)
        ++kills;
    return killed;
}

int Device::runWithHook(const QString &url, const QString &anonKey, const QStringList &more,
    const QString &mark, int count, const std::function<void()> &hook)
{
    QProcess process;
    launch(process, arguments(url, anonKey, more));
    // The driver is not paused while the hook runs. If it ended before the mark, the hook is
    // skipped and the exit code is still returned.
    if (waitForMark(process, mark, count))
        hook();
    const bool ended = process.waitForFinished(120'000);
    if (!ended) {
        process.kill();
        process.waitForFinished();
        ADD_FAILURE() << _name.toStdString() << " did not end after the hook";
    }
    keepOutput(process.readAllStandardOutput());
    return ended ? process.exitCode() : -1;
}

QJsonObject Device::dump(const QString &url, const QString &anonKey)
{
    const QString path = _dir + u"/../"_s + _name + u".dump.json"_s;
    // Without this, a run that fails to write its dump would leave the previous one to be read as
    // current. The resulting empty object has no pending count, which verify() reports as -1.
    QFile::remove(path);
    run(url, anonKey, { u"--dump"_s, path });
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

QJsonObject Device::account() const
{
    QFile file(_dir + u"/account.json"_s);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

// The type of `expected` picks the rule, so the order of arguments matters: an expected true
// matches an actual 1, but an expected 1 does not match an actual true.
bool sameValue(const QJsonValue &expected, const QJsonValue &actual)
{
    if (expected.isBool())
        return actual.isBool() ? actual.toBool() == expected.toBool()
                               : actual.isDouble() && (actual.toDouble() != 0) == expected.toBool();
    if (expected.isDouble()) {
        // Numbers may arrive as text, so "5.00" equals 5. Any other type becomes NaN, which fails
        // the comparison, where a default of 0 would wrongly match an expected 0.
        const double value = actual.isString() ? actual.toString().toDouble() : actual.toDouble(qQNaN());
        return qAbs(value - expected.toDouble()) < 0.001;
    }
    // A column absent from the object counts as null.
    if (expected.isNull() || expected.isUndefined())
        return actual.isNull() || actual.isUndefined();
    return actual == expected;
}

namespace {

QString text(const QJsonValue &value)
{
    // A QJsonDocument holds an array or an object at its top, so a single value is wrapped and 5
    // shows as [5] in the messages.
    return QString::fromUtf8(QJsonDocument(QJsonArray { value }).toJson(QJsonDocument::Compact));
}

QHash<QString, QJsonObject> byId(const QJsonArray &rows)
{
    QHash<QString, QJsonObject> map;
    for (const QJsonValue &row : rows)
        map.insert(row[u"id"_s].toString(), row.toObject());
    return map;
}

/// What a logged row may hold now: per column, its last acknowledged value and the values of
/// writes after it that a kill cut off before their acknowledgement.
struct Expected
{
    QHash<QString, QList<QJsonValue>> accepted;
    // Set by an acknowledged creation only. Without one, the absence of the row is no problem.
    bool created = false;
};

// Depends on the writes being in the order they were made. An acknowledged "A" followed by
// unacknowledged "B" and "C" leaves A, B and C acceptable, as either later write may have landed;
// an acknowledged "D" after them leaves D alone.
Expected expectedOf(const QList<LoggedWrite> &writes)
{
    Expected expected;
    for (const LoggedWrite &write : writes) {
        expected.created = expected.created || (write.creates && write.acknowledged);
        for (auto field = write.fields.begin(); field != write.fields.end(); ++field) {
            if (write.acknowledged)
                expected.accepted[field.key()] = { field.value() };
            else
                expected.accepted[field.key()].append(field.value());
        }
    }
    return expected;
}

void checkRow(const QString &table, const QString &id, const Expected &expected, const QJsonObject &stored,
    const QString &where, const std::function<void(const QString &)> &problem)
{
    for (auto field = expected.accepted.cbegin(); field != expected.accepted.cend(); ++field) {
        const QJsonValue value = stored.value(field.key());
        // Matching one acceptable value is enough. Columns the log never wrote are not looked at.
        if (std::none_of(field->cbegin(), field->cend(),
                [&](const QJsonValue &wanted) { return sameValue(wanted, value); }))
            problem(table + u" "_s + id + u" "_s + field.key() + u" on "_s + where + u": "_s + text(value)
                + u", last acknowledged "_s + text(field->last()));
    }
}

void checkOn(const QString &table, const QString &id, const Expected &expected,
    const QHash<QString, QJsonObject> &rows, const QString &where,
    const std::function<void(const QString &)> &problem)
{
    const auto stored = rows.constFind(id);
    if (stored != rows.cend())
        checkRow(table, id, expected, *stored, where, problem);
    else if (expected.created)
        problem(table + u" "_s + id + u": acknowledged, missing on "_s + where);
}

} // namespace

QStringList verifyOwnWrites(const Device &device, const QJsonObject &dump)
{
    QStringList problems;
    const auto problem = [&](const QString &what) { problems.append(what); };
    const LoggedRows log = device.log();
    for (const CheckedTable &table : checkedTables()) {
        // An empty dump gives an empty map, so each row with an acknowledged creation is then
        // reported as missing.
        const QHash<QString, QJsonObject> local = byId(dump.value(u"tables"_s)[table.name].toArray());
        const auto rows = log.value(table.name);
        for (auto row = rows.cbegin(); row != rows.cend(); ++row)
            checkOn(table.name, row.key(), expectedOf(*row), local, device.name(), problem);
    }
    return problems;
}

// `devices` and `dumps` run in parallel: the dump at an index belongs to the device at that index.
// Problems are gathered rather than stopping at the first one.
Verdict verify(const Standin &standin, const QString &clinicId, const QList<Device *> &devices,
    const QList<QJsonObject> &dumps, const QSet<QString> &seeded, const QSet<QString> &removed)
{
    Verdict verdict;
    auto problem = [&](const QString &what) { verdict.problems.append(what); };
    for (int d = 0; d < devices.size(); ++d)
        if (dumps.at(d).value(u"pending"_s).toInteger(-1) != 0)
            problem(devices.at(d)->name() + u": pending count "_s
                + QString::number(dumps.at(d).value(u"pending"_s).toInteger(-1)));

    for (const CheckedTable &table : checkedTables()) {
        const QHash<QString, QJsonObject> backend = byId(standin.rows(table.name, clinicId));
        QList<QHash<QString, QJsonObject>> local;
        for (const QJsonObject &dump : dumps)
            local.append(byId(dump.value(u"tables"_s)[table.name].toArray()));

        // Every backend row is on every device, with the same values and nothing pending.
        QSet<QString> known = seeded;
        for (Device *device : devices) {
            const auto rows = device->log().value(table.name);
            for (auto it = rows.cbegin(); it != rows.cend(); ++it)
                known.insert(it.key());
        }
        for (auto row = backend.cbegin(); row != backend.cend(); ++row) {
            ++verdict.rowsChecked;
            if (!known.contains(row.key()))
                problem(table.name + u" "_s + row.key() + u": on the backend, written by no one"_s);
            for (int d = 0; d < devices.size(); ++d) {
                const auto mine = local.at(d).constFind(row.key());
                if (mine == local.at(d).cend()) {
                    problem(table.name + u" "_s + row.key() + u": missing on "_s + devices.at(d)->name());
                    continue;
                }
                // Equal values are not enough: a row whose local_op is not "none" still has a
                // change to send.
                if (mine->value(u"local_op"_s).toString() != u"none"_s)
                    problem(table.name + u" "_s + row.key() + u": still "_s
                        + mine->value(u"local_op"_s).toString() + u" on "_s + devices.at(d)->name());
                for (const QString &column : table.columns)
                    if (!sameValue(row->value(column), mine->value(column)))
                        problem(table.name + u" "_s + row.key() + u" "_s + column + u": backend "_s
                            + text(row->value(column)) + u", "_s + devices.at(d)->name() + u" "_s
                            + text(mine->value(column)));
            }
        }

        // Every acknowledged write, with its last acknowledged value (or that of a write a kill
        // cut off after it), on the backend and on the device that made it.
        for (int d = 0; d < devices.size(); ++d) {
            const auto rows = devices.at(d)->log().value(table.name);
            for (auto row = rows.cbegin(); row != rows.cend(); ++row) {
                const Expected expected = expectedOf(*row);
                // Counts logged writes, acknowledged or not, while rowsChecked counts backend rows
                // once, however many devices there are.
                verdict.writesChecked += row->size();
                const auto onBackend = backend.constFind(row.key());
                // `removed` excuses a row's absence from the backend alone; the device that
                // created it is still expected to hold it.
                if (onBackend != backend.cend())
                    checkRow(table.name, row.key(), expected, *onBackend, u"the backend"_s, problem);
                else if (expected.created && !removed.contains(row.key()))
                    problem(table.name + u" "_s + row.key() + u": acknowledged, missing on the backend"_s);
                checkOn(table.name, row.key(), expected, local.at(d), devices.at(d)->name(), problem);
            }
        }
    }
    return verdict;
}

} // namespace tovira::faults

// The screens benchmark's driver: prepares the databases, runs one application process per run
// and size in turns, and writes the medians as a table.
#include "screens_fill.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSysInfo>
#include <QThread>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

using namespace Qt::Literals::StringLiterals;
using namespace tovira::bench;

namespace {

/// Figures of one size: key ("p1.profile.shown") to the value of each run.
using Figures = std::map<QString, std::vector<double>>;

// Everything after the first colon is kept, later colons included. A file that cannot be opened
// and a prefix that is not found both give an empty string.
QString firstLine(const QString &path, const QString &prefix)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    for (const QString &line : QString::fromLocal8Bit(file.readAll()).split(u'\n')) {
        if (line.startsWith(prefix))
            return line.section(u':', 1).trimmed();
    }
    return {};
}

QString loadAverage()
{
    QFile file(u"/proc/loadavg"_s);
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()).section(u' ', 0, 2)
                                          : QString();
}

/// Drops the files under `home` from the system's page cache, as after a reboot or after other
/// programs pushed them out: what the machine's cache happens to hold otherwise decides how
/// long a read of a large file takes. Only these files' pages go; nothing else is touched.
void evictFromPageCache(const QString &home)
{
    QDirIterator files(home, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QByteArray path = QFile::encodeName(files.next());
        // POSIX_FADV_DONTNEED leaves unwritten pages in the cache, so the data is synced to disk
        // first. Offset 0 with length 0 covers the whole file.
        const int fd = ::open(path.constData(), O_RDONLY);
        if (fd < 0)
            continue;
        ::fdatasync(fd);
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        ::close(fd);
    }
}

// Negative values stand for "no figure" and are left out; with none left the result is -1, which
// seconds() prints as a dash. { 120, -1, 80, 100 } gives 100, { 80, 100 } gives 90. Taken by
// value, as the erasing and sorting must not change the stored runs.
double median(std::vector<double> values)
{
    values.erase(std::remove_if(values.begin(), values.end(), [](double v) { return v < 0; }), values.end());
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    return values.size() % 2 ? values[values.size() / 2]
                             : (values[values.size() / 2 - 1] + values[values.size() / 2]) / 2;
}

// Starts this same executable with --child for one run and adds what it prints to `figures`. Two
// kinds of line count: "# pass N" sets the pass for the lines after it, "@ name value" gives one
// figure; other lines are ignored. A crash or a nonzero exit code gives false, and the figures
// read until then stay in `figures`.
bool runChild(const QString &home, const ClinicShape &shape, const ExpectedRows &expected, Figures &figures,
    const QString &logPath, const QString &skipped)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (!environment.contains(u"QT_QPA_PLATFORM"_s))
        environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    process.setProcessEnvironment(environment);
    process.setStandardErrorFile(logPath, QIODevice::Append);
    process.start(QCoreApplication::applicationFilePath(),
        { u"--child"_s, home, u"--scale"_s, QString::number(shape.scale), u"--expect-a"_s,
            QString::number(expected.searchA), u"--expect-am"_s, QString::number(expected.searchAm), u"--skip"_s,
            skipped });
    int pass = 0;
    QByteArray pending;
    // Two conditions, because the process may have ended with output still unread. No event loop
    // runs here: waitForReadyRead is what moves the QProcess on, and its 200 ms limit lets the
    // loop look at the state again when nothing is printed.
    while (process.state() != QProcess::NotRunning || process.bytesAvailable() > 0) {
        process.waitForReadyRead(200);
        // A read may end in the middle of a line. Whole lines are cut off the front below, and the
        // rest waits in `pending` for the next read.
        pending += process.readAllStandardOutput();
        qsizetype end;
        while ((end = pending.indexOf('\n')) >= 0) {
            const QString line = QString::fromUtf8(pending.left(end));
            pending.remove(0, end + 1);
            if (line.startsWith(u"# pass "_s))
                pass = line.mid(7).toInt();
            else if (line.startsWith(u"@ "_s)) {
                // With pass 1, "@ profile.shown 123.4" adds 123.4 under "p1.profile.shown".
                // Figures printed before the first "# pass" line fall under "p0.".
                const QString key = u"p%1."_s.arg(pass) + line.section(u' ', 1, 1);
                figures[key].push_back(line.section(u' ', 2, 2).toDouble());
            }
        }
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        std::fprintf(
            stderr, "a run ended with %d; its messages are in %s\n", process.exitCode(), qPrintable(logPath));
        return false;
    }
    return true;
}

// Below 1000 the figure is rounded to whole milliseconds, from there on it is given in seconds:
// 850.4 gives "850 ms", 2340 gives "2.34 s".
QString seconds(double ms)
{
    if (ms < 0)
        return u"–"_s;
    return ms < 1000 ? u"%1 ms"_s.arg(qRound(ms)) : u"%1 s"_s.arg(ms / 1000.0, 0, 'f', 2);
}

struct Row
{
    QString title;
    // Pass and screen, such as "p1.profile"; table() adds ".shown", ".stall" and ".timedOut" to
    // find the figures.
    QString key;
    bool large;
};

// Builds one Markdown table for one pass. A screen without figures gets dashes, and an empty
// `large` leaves the last column blank.
QString table(const Figures &small, const Figures &large, int pass, const ExpectedRows &expected)
{
    const auto shownStall = [&](const Figures &f, const QString &key) {
        const auto at = [&](const QString &suffix) {
            const auto found = f.find(key + suffix);
            return found == f.end() ? -1.0 : median(found->second);
        };
        return std::pair { at(u".shown"_s), at(u".stall"_s) };
    };
    // A screen not shown within the time limit in some run gives bounds: more than, at least.
    const auto bounded = [&](const Figures &f, const QString &key, double value, const QString &sign) {
        return f.count(key + u".timedOut"_s) ? sign + seconds(value) : seconds(value);
    };
    const QString p = u"p%1."_s.arg(pass);
    const QList<Row> rows = {
        { u"patient profile, 500 visits"_s, p + u"profile"_s, true },
        { u"patient history, same patient"_s, p + u"history"_s, true },
        { u"search \"a\" (%1 rows)"_s.arg(QLocale(QLocale::English).toString(expected.searchA)),
            p + u"searchA"_s, true },
        { u"search \"a\" then \"am\" (%1 rows)"_s.arg(QLocale(QLocale::English).toString(expected.searchAm)),
            p + u"searchAm"_s, true },
        { u"billing: mark one invoice paid"_s, p + u"markPaid"_s, true },
        { u"appointments"_s, p + u"appointments"_s, true },
        { u"lab reports"_s, p + u"labReports"_s, true },
        { u"medicines"_s, p + u"medicines"_s, true },
        { u"billing shown"_s, p + u"billing"_s, true },
        { u"saving a patient (duplicate check and write)"_s, p + u"savePatient"_s, true },
        { u"create-invoice dialog: patients matching \"a\""_s, p + u"invoicePicker"_s, true },
        { u"schedule dialog: patients matching \"a\""_s, p + u"appointmentPicker"_s, true },
        { u"reports, this month"_s, p + u"reports"_s, true },
        { u"reports, the widest range the picker offers"_s, p + u"reportsAllTime"_s, true },
        { u"dashboard: first frame → figures"_s, u"p0.dashboard"_s, true },
    };
    QString text
        = u"| screen | shown | stall | at 1,000,000 patients (shown / stall) |\n|---|---|---|---|\n"_s;
    for (const Row &row : rows) {
        // The dashboard row has a fixed "p0." key, so without this check the second-pass table
        // would repeat the row of the first.
        if (pass > 1 && row.key.startsWith(u"p0."_s))
            continue;
        const auto [shown, stall] = shownStall(small, row.key);
        QString big;
        if (row.large && !large.empty()) {
            const auto [bigShown, bigStall] = shownStall(large, row.key);
            big = bounded(large, row.key, bigShown, u"> "_s) + u" / "_s
                + bounded(large, row.key, bigStall, u"≥ "_s);
        }
        text += u"| %1 | %2 | %3 | %4 |\n"_s.arg(
            row.title, bounded(small, row.key, shown, u"> "_s), bounded(small, row.key, stall, u"≥ "_s), big);
    }
    return text;
}

QString valueOf(const Figures &f, const QString &key, int decimals = 0)
{
    const auto found = f.find(key);
    return found == f.end() ? u"–"_s : QString::number(median(found->second), 'f', decimals);
}

/// Replaces the section of `label` in the results file (or adds it), keeping the others.
void writeSection(const QString &path, const QString &label, const QString &section)
{
    QString existing;
    if (QFile file(path); file.open(QIODevice::ReadOnly))
        existing = QString::fromUtf8(file.readAll());
    QStringList sections;
    const QString marker = u"\n## "_s;
    // Only a "## " at the start of a line opens a section; deeper headings ("### ") do not match
    // and stay inside theirs.
    const qsizetype first = existing.indexOf(marker);
    // What comes before the first section (how the figures are measured) is kept as written.
    const QString header = first >= 0 ? existing.left(first + 1) : u"# Screens at clinic scale\n"_s;
    QString body = first >= 0 ? existing.mid(first + 1) : QString();
    // The newline left out of the body is put back so that its first section begins with the
    // marker too. split() eats the markers, so the kept parts get their "## " again below.
    const QStringList parts
        = body.isEmpty() ? QStringList() : QString(u"\n"_s + body).split(marker, Qt::SkipEmptyParts);
    bool replaced = false;
    for (const QString &part : parts) {
        // The label is the first word of the heading. A label with a space in it would not be
        // found again, and its section would be added anew at each call.
        const QString name = part.section(u'\n', 0, 0).section(u' ', 0, 0);
        if (name == label) {
            sections.append(section.trimmed() + u"\n"_s);
            replaced = true;
        } else {
            sections.append(u"## "_s + part.trimmed() + u'\n');
        }
    }
    if (!replaced)
        sections.append(section.trimmed() + u"\n"_s);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(path));
    file.write((header.trimmed() + u"\n\n"_s + sections.join(u"\n"_s)).toUtf8());
}

} // namespace

// Prepares the databases of all chosen sizes, takes the runs, then puts the section together,
// prints it and stores it under its label. Returns 2 when the options leave no size, 1 at the
// first failed run, with the results file untouched, and 0 when the section is written.
int runDriver(const QStringList &arguments)
{
    const auto option = [&](const QString &name, const QString &fallback) {
        // Index 0 is the program's own name, so only a later match counts. An option that is
        // absent or stands last gives the fallback.
        const qsizetype at = arguments.indexOf(name);
        return at > 0 && at + 1 < arguments.size() ? arguments.at(at + 1) : fallback;
    };
    const int runs = option(u"--runs"_s, u"5"_s).toInt();
    const bool quick = arguments.contains(u"--quick"_s);
    const QString label = option(u"--label"_s, u"latest"_s);
    const QString resultsPath = option(u"--results"_s, QStringLiteral(TOVIRA_SCREENS_RESULTS));
    const QString data = option(u"--data"_s, QCoreApplication::applicationDirPath() + u"/screens-data"_s);
    QDir().mkpath(data);
    const QString logPath = data + u"/last-run.log"_s;
    QFile::remove(logPath);

    const QString skipped = option(u"--skip"_s, QString());
    const bool largeOnly = arguments.contains(u"--large-only"_s);
    const bool cold = arguments.contains(u"--cold"_s);
    std::vector<ClinicShape> shapes;
    if (!largeOnly)
        shapes.push_back(ClinicShape { 1 });
    if (!quick)
        shapes.push_back(ClinicShape { 10 });
    if (shapes.empty()) {
        std::fprintf(stderr, "--quick and --large-only exclude each other\n");
        return 2;
    }
    // `homes`, `expected` and `figures` run parallel to `shapes`: the same index means the same
    // size in all four.
    std::vector<QString> homes;
    std::vector<ExpectedRows> expected;
    for (const ClinicShape &shape : shapes) {
        homes.push_back(data + u'/' + shape.key());
        expected.push_back(prepareClinic(homes.back(), shape));
    }

    const QString loadBefore = loadAverage();
    QElapsedTimer timer;
    timer.start();
    std::vector<Figures> figures(shapes.size());
    for (int run = 1; run <= runs; ++run) {
        // The sizes take turns within each run, so a slow drift of the machine falls on both
        // alike.
        for (size_t s = 0; s < shapes.size(); ++s) {
            std::printf("run %d of %d, %s\n", run, runs, qPrintable(shapes[s].label()));
            std::fflush(stdout);
            // Has to come right before the run: the restoring after the previous one opened the
            // database and may have brought pages back.
            if (cold)
                evictFromPageCache(homes[s]);
            const bool ok = runChild(homes[s], shapes[s], expected[s], figures[s], logPath, skipped);
            // Done before the result is checked, so that the database is restored after a failed
            // run too.
            restoreMarkedInvoices(homes[s]);
            if (!ok)
                return 1;
        }
    }
    const double minutes = double(timer.elapsed()) / 60000.0;
    const QString loadAfter = loadAverage();

    // Stands for a size that was not run. figuresOf returns references to it or into `figures`, so
    // `figures` must not be resized from here on; the spelled-out return type keeps the lambda
    // from returning copies.
    const Figures empty;
    const auto figuresOf = [&](int scale) -> const Figures & {
        for (size_t s = 0; s < shapes.size(); ++s) {
            if (shapes[s].scale == scale)
                return figures[s];
        }
        return empty;
    };
    const Figures &small = figuresOf(1);
    const Figures &large = figuresOf(10);
    QString section = u"## %1 (%2)\n\n"_s.arg(
        label, QDateTime::currentDateTimeUtc().toString(u"yyyy-MM-dd HH:mm 'UTC'"_s));
    section
        += u"Medians of %1 runs (each a fresh process%2%3), first opening of each screen after the start:\n\n"_s
               .arg(QString::number(runs), shapes.size() > 1 ? u"; the sizes in turns"_s : QString(),
                   cold ? u"; the files dropped from the system's cache before each"_s : QString());
    // The row counts in the titles are those of the first size prepared, which is scale 1 unless
    // --large-only is given.
    section += table(small, large, 1, expected[0]);
    section
        += u"\nProfile scrolling: %1 ms a frame at the median (90th percentile %2 ms), mouse-wheel notches "
           "sent through the window, one a frame.\n"_s.arg(valueOf(small, u"p1.profile.scrollFrame"_s, 1),
               valueOf(small, u"p1.profile.scrollFrameP90"_s, 1));
    // The memory figures are looked up under "p0.", so the child has to print them, those after
    // the passes included, while its pass number is 0.
    section
        += u"Resident memory: %1 MiB on the dashboard at start; %2 MiB after two passes over the screens, "
           "%3 MiB after a QML collection and malloc_trim; high-water %4 MiB.\n"_s.arg(
               valueOf(small, u"p0.memory.start"_s), valueOf(small, u"p0.memory.afterPasses"_s),
               valueOf(small, u"p0.memory.afterTrim"_s), valueOf(small, u"p0.memory.highWater"_s));
    if (!large.empty()) {
        section += u"At 1,000,000 patients: %1 MiB at start; %2 MiB after a pass over the screens, %3 MiB "
                   "after a QML collection and malloc_trim; high-water %4 MiB.\n"_s.arg(
                       valueOf(large, u"p0.memory.start"_s), valueOf(large, u"p0.memory.afterPasses"_s),
                       valueOf(large, u"p0.memory.afterTrim"_s), valueOf(large, u"p0.memory.highWater"_s));
    }
    section
        += u"Start to the first frame: %1 ms (%2 patients)"_s.arg(valueOf(small, u"p0.start.firstFrame"_s),
            QLocale(QLocale::English).toString(ClinicShape { 1 }.patients()));
    if (!large.empty())
        section += u", %1 ms (1,000,000 patients)"_s.arg(valueOf(large, u"p0.start.firstFrame"_s));
    section += u".\n\nSecond opening of each screen (same processes, second pass):\n\n"_s
        + table(small, {}, 2, expected[0]);
    section
        += u"\nMachine: %1, %2 cores, %3; load average %4 before and %5 after; the runs took %6 min.\n"_s.arg(
            firstLine(u"/proc/cpuinfo"_s, u"model name"_s), QString::number(QThread::idealThreadCount()),
            QSysInfo::prettyProductName(), loadBefore, loadAfter, QString::number(minutes, 'f', 1));
    std::printf("\n%s", qPrintable(section));

    // Stored after printing, so the figures have been shown even if the results file cannot be
    // written, which ends the process.
    writeSection(resultsPath, label, section);
    std::printf("\nwritten to %s\n", qPrintable(resultsPath));
    return 0;
}

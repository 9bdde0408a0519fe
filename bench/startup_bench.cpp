// Start-up to the first frame of the application, over several runs.
//
//   startup_bench <path to tovira> [runs] [--until-figures] [--home DIR]...
//
// Each run starts the program with --startup-timing, which prints the time from entering the
// entry point to the first frame. The wall-clock figure runs from the process start (loading the
// libraries included) to that line. With --until-figures the program goes on until the
// dashboard shows its figures (a stored session opens on the dashboard) and prints that time too.
// With several --home folders the runs take them in turn, each as the program's home (and with
// it its documents folder and the local database in it), so that figures of different databases
// come from the same stretch of machine load. Run it where the program can start: a display
// (xvfb-run is fine) and a secure store (see scripts/run).

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace {

struct Run
{
    qint64 wallMs = -1;
    qint64 entryMs = -1;
    qint64 figuresMs = -1;
};

Run runOnce(const QString &program, bool untilFigures, const QString &home)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    if (!home.isEmpty()) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"HOME"_s, home);
        environment.insert(u"XDG_CONFIG_HOME"_s, home + u"/.config"_s);
        environment.insert(u"XDG_DATA_HOME"_s, home + u"/.local/share"_s);
        process.setProcessEnvironment(environment);
    }
    // The timing lines come on standard error: wake as soon as they arrive.
    process.setReadChannel(QProcess::StandardError);
    QElapsedTimer timer;
    timer.start();
    QStringList arguments { u"--startup-timing"_s };
    if (untilFigures)
        arguments.append(u"--until-figures"_s);
    process.start(program, arguments);
    QByteArray errors;
    static const QRegularExpression frameLine(u"first frame after (\\d+) ms"_s);
    static const QRegularExpression figuresLine(u"dashboard figures after (\\d+) ms"_s);
    Run run;
    while (process.state() != QProcess::NotRunning || process.bytesAvailable() > 0) {
        process.waitForReadyRead(100);
        errors += process.readAllStandardError();
        const QString text = QString::fromLocal8Bit(errors);
        const auto frame = frameLine.match(text);
        if (frame.hasMatch() && run.wallMs < 0) {
            run.wallMs = timer.elapsed();
            run.entryMs = frame.captured(1).toLongLong();
        }
        const auto figures = figuresLine.match(text);
        if (figures.hasMatch())
            run.figuresMs = figures.captured(1).toLongLong();
        if ((run.wallMs >= 0 && !untilFigures) || run.figuresMs >= 0 || timer.elapsed() > 30000)
            break;
    }
    process.terminate();
    process.waitForFinished(5000);
    if (run.wallMs < 0 || (untilFigures && run.figuresMs < 0))
        std::fprintf(stderr, "no first frame or figures; the program said:\n%s\n", errors.constData());
    return run;
}

qint64 median(std::vector<qint64> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? -1 : values.at(values.size() / 2);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    QStringList arguments = QCoreApplication::arguments();
    const bool untilFigures = arguments.removeAll(u"--until-figures"_s) > 0;
    QStringList homes;
    for (qsizetype i = arguments.indexOf(u"--home"_s); i >= 0; i = arguments.indexOf(u"--home"_s)) {
        if (i + 1 >= arguments.size())
            break;
        homes.append(arguments.at(i + 1));
        arguments.remove(i, 2);
    }
    if (homes.isEmpty())
        homes.append(QString());
    if (arguments.size() < 2) {
        std::fprintf(
            stderr, "usage: startup_bench <path to tovira> [runs] [--until-figures] [--home DIR]...\n");
        return 2;
    }
    const int runs = arguments.size() > 2 ? arguments.at(2).toInt() : 7;
    std::vector<std::vector<qint64>> wall(size_t(homes.size())), entry(size_t(homes.size())),
        figures(size_t(homes.size()));
    std::vector<std::vector<double>> ratios(size_t(homes.size()));
    for (int i = 0; i < runs; ++i) {
        std::vector<qint64> round;
        for (qsizetype h = 0; h < homes.size(); ++h) {
            const Run run = runOnce(arguments.at(1), untilFigures, homes.at(h));
            if (run.wallMs < 0)
                return 1;
            std::printf("run %d%s%s: %lld ms from process start, %lld ms from the entry point", i + 1,
                homes.at(h).isEmpty() ? "" : ", home ", qPrintable(homes.at(h)),
                static_cast<long long>(run.wallMs), static_cast<long long>(run.entryMs));
            if (untilFigures)
                std::printf(", figures after %lld ms", static_cast<long long>(run.figuresMs));
            std::printf("\n");
            wall[size_t(h)].push_back(run.wallMs);
            entry[size_t(h)].push_back(run.entryMs);
            figures[size_t(h)].push_back(run.figuresMs);
            round.push_back(run.entryMs);
        }
        for (size_t h = 0; h < round.size(); ++h)
            ratios[h].push_back(double(round[h]) / double(round[0]));
    }
    for (qsizetype h = 0; h < homes.size(); ++h) {
        const auto &w = wall[size_t(h)];
        std::printf(
            "%s%s: median of %d runs: %lld ms from process start (min %lld, max %lld), %lld ms from the "
            "entry point",
            homes.at(h).isEmpty() ? "all runs" : "home ", qPrintable(homes.at(h)), runs,
            static_cast<long long>(median(w)), static_cast<long long>(*std::min_element(w.begin(), w.end())),
            static_cast<long long>(*std::max_element(w.begin(), w.end())),
            static_cast<long long>(median(entry[size_t(h)])));
        if (untilFigures)
            std::printf(", figures after %lld ms", static_cast<long long>(median(figures[size_t(h)])));
        if (h > 0) {
            auto r = ratios[size_t(h)];
            std::sort(r.begin(), r.end());
            std::printf(", first frame %.2fx the first home's (median of the rounds)", r[r.size() / 2]);
        }
        std::printf("\n");
    }
    return 0;
}

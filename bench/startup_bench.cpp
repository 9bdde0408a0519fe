// Start-up to the first frame of the application, over several runs.
//
//   startup_bench <path to tovira> [runs]
//
// Each run starts the program with --startup-timing, which prints the time from entering the
// entry point to the first frame and quits. The wall-clock figure runs from the process start
// (loading the libraries included) to that line. Run it where the program can start: a display
// (xvfb-run is fine) and a secure store (see scripts/run).

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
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
};

Run runOnce(const QString &program)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    // The timing line comes on standard error: wake as soon as it arrives.
    process.setReadChannel(QProcess::StandardError);
    QElapsedTimer timer;
    timer.start();
    process.start(program, { u"--startup-timing"_s });
    QByteArray errors;
    static const QRegularExpression line(u"first frame after (\\d+) ms"_s);
    Run run;
    while (process.state() != QProcess::NotRunning || process.bytesAvailable() > 0) {
        process.waitForReadyRead(100);
        errors += process.readAllStandardError();
        const auto found = line.match(QString::fromLocal8Bit(errors));
        if (found.hasMatch() && run.wallMs < 0) {
            run.wallMs = timer.elapsed();
            run.entryMs = found.captured(1).toLongLong();
        }
        if (timer.elapsed() > 30000)
            break;
    }
    process.waitForFinished(5000);
    if (run.wallMs < 0)
        std::fprintf(stderr, "no first frame; the program said:\n%s\n", errors.constData());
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
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() < 2) {
        std::fprintf(stderr, "usage: startup_bench <path to tovira> [runs]\n");
        return 2;
    }
    const int runs = arguments.size() > 2 ? arguments.at(2).toInt() : 7;
    std::vector<qint64> wall;
    std::vector<qint64> entry;
    for (int i = 0; i < runs; ++i) {
        const Run run = runOnce(arguments.at(1));
        if (run.wallMs < 0)
            return 1;
        std::printf("run %d: %lld ms from process start, %lld ms from the entry point\n", i + 1,
            static_cast<long long>(run.wallMs), static_cast<long long>(run.entryMs));
        wall.push_back(run.wallMs);
        entry.push_back(run.entryMs);
    }
    std::printf(
        "median of %d runs: %lld ms from process start (min %lld, max %lld), %lld ms from the entry point\n",
        runs, static_cast<long long>(median(wall)),
        static_cast<long long>(*std::min_element(wall.begin(), wall.end())),
        static_cast<long long>(*std::max_element(wall.begin(), wall.end())),
        static_cast<long long>(median(entry)));
    return 0;
}

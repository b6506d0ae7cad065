// Loading animated GIFs as kv_Button loads them (the file read, one frame per
// turn of the event loop), with a 10 ms timer running: files made like those
// that took minutes to load (frames far larger than a 1 x 1 screen, frames of
// 1 x 1 whose data runs on for 31 M pixels, two of 1 x 1 with data for
// 2.5 G pixels) against a real animation of 20 frames of 640 x 480, as
// ImageMagick wrote it, in the same run, and Qt's own reader of that
// animation (all its frames, one QImageReader) as the raw side; the loader's
// frames, put together, are checked to be the frames that reader shows. Each figure is the median of three loads,
// with the longest wait of the timer, the peak memory's rise and the
// machine's load beside it. The crafted files' colour changes every run.
//
//   bench_anigif <real animation> <work folder>   (bench_anigif.sh makes the animation)

#include "controls/imagebutton/anigif.h"
#include "controls/imagebutton/gifcanvas.h"
#include "tests/controls/imagebutton/gifwriter.h"
#include "tests/controls/imagebutton/peakmemory.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QRandomGenerator>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace vlt::imagebutton;
using namespace vlt::test;

namespace {

struct Figure
{
    double ms = 0;
    double longestWaitMs = 0;
    qint64 peakRiseKB = 0;
    int frames = 0;
    bool loaded = false;
};

QString LoadAverage()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()).section(' ', 0, 2) : QStringLiteral("?");
}

// One run of work with a 10 ms timer; work lets events run through its argument.
Figure Measure(const std::function<Figure(const std::function<void()> &)> &work)
{
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longest = 0;
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - last);
        last = now;
    });
    timer.start(10);
    const qint64 before = ResetPeakKB();
    clock.start();
    Figure f = work([] { QCoreApplication::processEvents(); });
    const qint64 end = clock.nsecsElapsed();
    longest = std::max(longest, end - last);
    f.ms = double(end) / 1e6;
    f.longestWaitMs = double(longest) / 1e6;
    f.peakRiseKB = StatusKB("VmHWM") - before;
    return f;
}

Figure LoadWithLoader(const QString &path)
{
    return Measure([&](const std::function<void()> &events) {
        GifFrames frames;
        Figure f;
        f.loaded = LoadAniGif(path, frames, [&] {
            events();
            return true;
        });
        f.frames = frames.Filled;
        return f;
    });
}

Figure ReadWithQt(const QString &path)
{
    return Measure([&](const std::function<void()> &events) {
        QImageReader reader(path);
        Figure f;
        while (reader.canRead()) {
            if (reader.read().isNull())
                break;
            ++f.frames;
            events();
        }
        f.loaded = f.frames > 0;
        return f;
    });
}

Figure Median(const std::function<Figure()> &run)
{
    std::vector<Figure> runs;
    for (int i = 0; i < 3; ++i)
        runs.push_back(run());
    std::sort(runs.begin(), runs.end(), [](const Figure &a, const Figure &b) { return a.ms < b.ms; });
    Figure m = runs[1];
    for (const Figure &r : runs)
        m.longestWaitMs = std::max(m.longestWaitMs, r.longestWaitMs);
    return m;
}

QString Write(const QString &folder, const QString &name, const QByteArray &data)
{
    const QString path = QDir(folder).filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size())
        return QString();
    return path;
}

// Whether the loader's frames, put together, are the frames Qt's reader
// shows.
bool SameAsQt(const QString &path)
{
    GifFrames frames;
    if (!LoadAniGif(path, frames))
        return false;
    QImageReader reader(path);
    GifCanvas canvas;
    int k = 0;
    for (QImage shown = reader.read(); !shown.isNull(); shown = reader.read(), ++k) {
        if (k >= frames.Filled || !ComposeGifFrame(frames, k, canvas))
            return false;
        const QImage opaque = shown.convertToFormat(QImage::Format_RGB32);
        for (int y = 0; y < opaque.height(); ++y)
            for (int x = 0; x < opaque.width(); ++x) {
                const QRgb want = shown.hasAlphaChannel() && qAlpha(shown.pixel(x, y)) == 0
                                      ? kGifTransparent : opaque.pixel(x, y) & 0xFFFFFF;
                if ((canvas.Picture.pixel(x, y) & 0xFFFFFF) != want)
                    return false;
            }
    }
    return k == frames.Filled;
}

void Row(const char *what, const QString &path, const Figure &f, double real)
{
    std::printf("| %s | %.1f MB | %d | %s | %.1f ms | %.2f | %.1f ms | %lld kB | %s |\n", what,
                double(QFileInfo(path).size()) / (1024.0 * 1024.0), f.frames, f.loaded ? "yes" : "no", f.ms,
                real > 0 ? f.ms / real : 1.0, f.longestWaitMs, static_cast<long long>(f.peakRiseKB),
                qPrintable(LoadAverage()));
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: bench_anigif <real animation> <work folder>\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[2]);
    // The animation as ImageMagick wrote it.
    const QString real = QString::fromLocal8Bit(argv[1]);
    if (!QFileInfo(real).isFile())
        return 2;
    // The crafted files' one colour, new every run.
    const int colour = QRandomGenerator::global()->bounded(4);
    QList<GifTestFrame> honest, runOn;
    for (int k = 0; k < 300; ++k) {
        honest << RunFrame(5600, 5600, qint64(5600) * 5600);
        runOn << RunFrame(1, 1, 31'000'000);
    }
    const QList<GifTestFrame> two{RunFrame(1, 1, 2'500'000'000), RunFrame(1, 1, 2'500'000'000)};
    GifTestCanvas canvas;
    canvas.palette = {qRgb(colour * 60, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(0, 0, 0)};
    const QList<std::pair<const char *, QString>> files{
        {"300 honest frames of 5600 x 5600, screen 1 x 1", Write(folder, "honest.gif", WriteGif(canvas, honest))},
        {"300 frames of 1 x 1, data for 31 M pixels each", Write(folder, "runon.gif", WriteGif(canvas, runOn))},
        {"2 frames of 1 x 1, data for 2.5 G pixels each", Write(folder, "two.gif", WriteGif(canvas, two))},
    };

    const Figure realLoad = Median([&] { return LoadWithLoader(real); });
    const Figure qtRead = Median([&] { return ReadWithQt(real); });
    std::printf("| file | size | frames | loaded | load (median of 3) | against the real animation | longest timer wait "
                "| peak rise | load average |\n|---|---|---|---|---|---|---|---|---|\n");
    if (realLoad.frames != 20)
        std::fprintf(stderr, "the animation loaded %d frames, not 20\n", realLoad.frames);
    if (!SameAsQt(real))
        std::fprintf(stderr, "the animation's frames put together are not those Qt's reader shows\n");
    Row("real animation, 20 frames of 640 x 480 (the loader)", real, realLoad, realLoad.ms);
    Row("real animation, Qt's own reader, all frames (raw side)", real, qtRead, realLoad.ms);
    for (const auto &[what, path] : files)
        Row(what, path, Median([&] { return LoadWithLoader(path); }), realLoad.ms);
    return 0;
}

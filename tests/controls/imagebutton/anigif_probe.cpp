// Loads one GIF file in a process of its own and prints what that took:
//   <loaded 0/1> <frames filled> <decoder calls> <decoded pixels> <peak rise in kB>
// The peak is measured from the moment the file's bytes are in memory.
#include <QCoreApplication>
#include <QFile>

#include <cstdio>

#include "controls/imagebutton/anigif.h"
#include "peakmemory.h"

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2)
        return 2;
    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::ReadOnly))
        return 2;
    const QByteArray data = file.readAll();
    vlt::imagebutton::GifFrames frames;
    const qint64 before = vlt::test::ResetPeakKB();
    const bool loaded = vlt::imagebutton::LoadAniGifData(data, frames, [] { return true; });
    const qint64 peak = vlt::test::StatusKB("VmHWM");
    std::printf("%d %d %d %lld %lld\n", loaded ? 1 : 0, frames.Filled, frames.Decodes,
                static_cast<long long>(frames.DecodedPixels), static_cast<long long>(peak - before));
    return 0;
}

// Writes the program's button sounds into <program folder>/Sounds: a short
// click and a softer, higher tick for the mouse's entry, as 16-bit mono PCM.
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QtEndian>

#include <cmath>
#include <cstdio>
#include <numbers>
#include <vector>

namespace {

constexpr int kRate = 44100;

struct Tone
{
    double hertz;    // the tone's pitch
    double seconds;  // its length
    double loudness; // peak amplitude, 0 to 1
    double decay;    // how fast it fades (per second)
};

std::vector<qint16> Render(const Tone &tone)
{
    const int n = int(std::lround(tone.seconds * kRate));
    std::vector<qint16> samples(std::size_t(n), 0);
    for (int i = 0; i < n; ++i) {
        const double t = double(i) / kRate;
        // A 1 ms attack avoids a crack at the start.
        const double attack = std::min(1.0, t / 0.001);
        const double v = tone.loudness * attack * std::exp(-tone.decay * t) *
                         std::sin(2.0 * std::numbers::pi * tone.hertz * t);
        samples[std::size_t(i)] = qint16(std::lround(v * 32767.0));
    }
    return samples;
}

void Put32(QByteArray &b, quint32 v)
{
    char raw[4];
    qToLittleEndian(v, raw);
    b.append(raw, 4);
}

void Put16(QByteArray &b, quint16 v)
{
    char raw[2];
    qToLittleEndian(v, raw);
    b.append(raw, 2);
}

bool WriteWav(const QString &path, const std::vector<qint16> &samples)
{
    const quint32 dataBytes = quint32(samples.size() * 2);
    QByteArray b;
    b.append("RIFF");
    Put32(b, 36 + dataBytes);
    b.append("WAVEfmt ");
    Put32(b, 16);
    Put16(b, 1); // PCM
    Put16(b, 1); // mono
    Put32(b, kRate);
    Put32(b, kRate * 2);
    Put16(b, 2);
    Put16(b, 16);
    b.append("data");
    Put32(b, dataBytes);
    for (qint16 s : samples)
        Put16(b, quint16(s));
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(b) == b.size() && file.commit();
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: vlt_soundgen <program folder>\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]) + QStringLiteral("/Sounds"));
    if (!folder.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "cannot create %s\n", qPrintable(folder.path()));
        return 1;
    }
    const bool ok = WriteWav(folder.filePath(QStringLiteral("click.wav")), Render({1800.0, 0.035, 0.6, 140.0})) &&
                    WriteWav(folder.filePath(QStringLiteral("mousein.wav")), Render({2600.0, 0.025, 0.25, 200.0}));
    if (!ok) {
        std::fprintf(stderr, "cannot write the sounds into %s\n", qPrintable(folder.path()));
        return 1;
    }
    return 0;
}

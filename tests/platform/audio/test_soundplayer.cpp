// The generated button sounds and their player: the files are real PCM
// sounds that the sound effect decodes, each sound number finds its file, and
// playing without an audio device (or without the files) fails nothing.
#include "platform/audio/soundplayer.h"
#include "platform/forms/sounds.h"

#include <QDir>
#include <QFile>
#include <QSoundEffect>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

using namespace vlt;

// Checks the sound files that ship in the program's Sounds folder and the player that plays them.
// Each test is data-driven: a _data slot lists the rows and the matching slot reads them with
// QFETCH. The file lookup is checked by number alone, the files by parsing their WAV header and
// samples and loading them into a QSoundEffect, and the player by playing through forms::Sounds
// with the files present and with an empty folder. The last test installs a player and removes it
// again, so it leaves no player behind.
class SoundPlayerTest : public QObject
{
    Q_OBJECT

    const QString m_folder = QStringLiteral(VLT_DIST_DIR "/Sounds");

private slots:
    void fileOfEachNumber_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("file");
        QTest::newRow("click") << int(forms::ClickSound) << QStringLiteral("click.wav");
        QTest::newRow("mouse in") << int(forms::MouseInSound) << QStringLiteral("mousein.wav");
        // A number that names no sound yields an empty path, as does a number that has no row of
        // its own.
        QTest::newRow("no sound") << int(forms::NoSound) << QString();
        QTest::newRow("unknown") << 7 << QString();
    }

    void fileOfEachNumber()
    {
        QFETCH(int, number);
        QFETCH(QString, file);
        const QString path = audio::SoundFile(m_folder, number);
        // Only the file name is compared, since the folder part is m_folder; an empty path maps to
        // a null string to match the rows that expect no file.
        QCOMPARE(path.isEmpty() ? QString() : QFileInfo(path).fileName(), file);
    }

    void generatedFilesAreShortPcmSounds_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("click") << QStringLiteral("click.wav");
        QTest::newRow("mouse in") << QStringLiteral("mousein.wav");
    }

    void generatedFilesAreShortPcmSounds()
    {
        QFETCH(QString, file);
        QFile f(QDir(m_folder).filePath(file));
        QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(f.fileName()));
        const QByteArray b = f.readAll();
        // A canonical WAV header is 44 bytes, so the file must hold at least one byte of samples
        // beyond it.
        QVERIFY(b.size() > 44);
        QCOMPARE(b.left(4), QByteArray("RIFF"));
        QCOMPARE(b.mid(8, 8), QByteArray("WAVEfmt "));
        // Offset 20 holds the audio format, where 1 means uncompressed PCM.
        QCOMPARE(qFromLittleEndian<quint16>(b.constData() + 20), quint16(1)); // PCM
        const quint32 rate = qFromLittleEndian<quint32>(b.constData() + 24);
        const quint32 data = qFromLittleEndian<quint32>(b.constData() + 40);
        // The data size at offset 40 plus the 44-byte header must equal the file size, so the file
        // holds no further chunks.
        QCOMPARE(qsizetype(data) + 44, b.size());
        // Dividing by 2 treats each sample as 16 bits in one channel: at 44100 Hz, 4410 data bytes
        // are 2205 samples, or 0.05 seconds.
        const double seconds = double(data) / 2.0 / rate;
        QVERIFY2(seconds > 0.01 && seconds < 0.1, qPrintable(QString::number(seconds)));
        // Not silence, and no sample at full scale (no clipping).
        int peak = 0;
        // The i + 1 bound skips a trailing odd byte rather than reading past the end.
        for (qsizetype i = 44; i + 1 < b.size(); i += 2)
            peak = qMax(peak, qAbs(int(qFromLittleEndian<qint16>(b.constData() + i))));
        QVERIFY(peak > 1000);
        QVERIFY(peak < 32767);

        // The sound effect decodes it.
        QSoundEffect effect;
        effect.setSource(QUrl::fromLocalFile(f.fileName()));
        // Loading is asynchronous; QTRY keeps processing events for up to 5000 ms until the status
        // leaves Loading.
        QTRY_VERIFY_WITH_TIMEOUT(effect.status() != QSoundEffect::Loading, 5000);
        QCOMPARE(effect.status(), QSoundEffect::Ready);
    }

    void playingNeverFails_data()
    {
        QTest::addColumn<bool>("withFiles");
        QTest::newRow("program folder") << true;
        QTest::newRow("no sound files") << false;
    }

    void playingNeverFails()
    {
        QFETCH(bool, withFiles);
        QTemporaryDir empty;
        // The empty temporary folder makes the player find no files at all.
        audio::InstallSoundPlayer(withFiles ? m_folder : empty.path());
        const int before = forms::Sounds::PlayedCount();
        for (int i = 0; i < 3; ++i) {
            forms::Sounds::Play(forms::ClickSound);
            forms::Sounds::Play(forms::MouseInSound);
            QCoreApplication::processEvents();
        }
        // Each Play call counts, even when nothing is heard: 3 rounds of 2 sounds add 6.
        QCOMPARE(forms::Sounds::PlayedCount(), before + 6);
        // Removes the installed player so the next row and test start without it.
        forms::Sounds::SetPlayer(nullptr);
    }
};

QTEST_MAIN(SoundPlayerTest)
#include "test_soundplayer.moc"

// The search index's later build as a colleague meets it: the built program,
// started from its program folder on a file of an earlier version (no
// index), builds at its start what its parts find room for (they wait for
// no lock) and the rest at its quiet moments, while another workstation
// (bench_saver, another process) saves reservations non-stop through the
// program's own save, one reservation with its object per transaction:
// - synced: on a disk whose every sync takes 8 ms more (bench_saver
//   sync=8, as a spinning disk or a file server's share), each commit
//   holding the lock through its syncs, 20 to 40 commits a second and no
//   pause between two saves;
// - fastest: on the machine's own disk, back to back.
// Each at rest and with a processor load of twice the cores (busy processes
// beside everything). Each build runs on a new copy of the file, timed from
// the program's launch to the index whole (the file read by the benchmark
// every 200 ms), beside the saves to the same file and beside the same
// saves to a copy of it (their disk and processor work alone, no lock
// shared). The saver's side while the build ran: its commits a second (and
// their ratio to the same beside a copy), its longest save (from its begin
// to its commit), its 99th percentile and median, its refused saves. The
// program runs on until [after s] have passed since both the index was
// whole and its main window showed; its memory is sampled every 200 ms from
// the launch to its end, apart: its own (anonymous) pages and the database
// file's pages it has mapped (/proc/<pid>/smaps), each with its peak, beside
// its peak resident set (VmHWM) and the saver's. A program folder of an
// earlier build is the control, run the same way. Then the same build on
// the quiet file, beside raw SQLite's build of the same index on a new copy
// of it, and a search on the file the program left: through the index
// against raw SQLite's best form (the same index as a list of keys, the
// same LIKE), each checked to find the same rows as the program's search
// without the index and as raw SQLite's search on its own build.
//
//   bench_indexbuild [reservations] [runs] [control folder] [loads] [savers] [cap s] [after s]
//
// Defaults: 1000000 reservations, 1 run, no control, loads "both" (or
// "rest", "busy"), savers "both" (or "synced", "fastest"), a build not whole
// after 600 s is given up (and its progress told), 60 s after. The program
// folder is the build's own as delivered. The platform is the environment's
// (QT_QPA_PLATFORM; offscreen when unset). The figures end with the
// machine's 1-minute load over each case.
//
//   bench_indexbuild parts [reservations] [runs] [loads] [control benchmark] [rows]
//
// The index's parts one by one, each kind on a file of rows of the longest
// texts the program writes (255 characters of words in each of ListClient,
// ListState and Prefs): the build of both lookups (an earlier version's
// file), the persons' lookup built alone (the version before's) and a
// catch-up (the index whole, every reservation saved anew since). Each case
// runs in a process of its own, as one run of a program, through the
// program's own code (UpdateSearchIndexPart, the pause of a start between
// two parts), each part timed from its call to its return: each kind's first
// part of the run beside the median of its later ones, at rest and with
// twice the cores busy. The control is the same benchmark built on an
// earlier version's code, its cases taking turns with the program's.
// Defaults: 10000 reservations, 3 runs, loads "both", no control, rows
// "longest" (or "short": the customer's name alone, as bench/core writes it).
#include "bench/core/benchdb.h"
#include "bench/startup/launch.h"
#include "bench/startup/saver.h"
#include "core/app/programfixture.h"
#include "core/lib/database.h"
#include "core/lib/globals.h"
#include "core/lib/searchindex.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/db/textcompare.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>

#include <sqlite3.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <numeric>
#include <optional>
#include <random>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kSyncMs = 8;
constexpr int kPollMs = 200;

// How far the file's index is, in either version's form: the texts' index
// and the persons numbers' lookup (a table of their own, or the plain index
// of the version before) there, no table of a first key not built yet.
struct IndexSeen
{
    bool whole = false;
    qint64 from = 0;   // the lowest first key not built yet, 0 when none is known
};

IndexSeen ReadIndex(sqlite3 *db)
{
    IndexSeen seen;
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(db,
                           "SELECT name FROM sqlite_master WHERE name IN ('tbl_ReservationsSearch', "
                           "'tbl_ReservationsSearchPersons', 'ix_Reservations_ListPersons') OR name LIKE "
                           "'tbl_ReservationsSearch%Unbuilt'",
                           -1, &st, nullptr)
        != SQLITE_OK) {
        sqlite3_finalize(st);
        return seen;
    }
    bool texts = false, persons = false;
    std::vector<QByteArray> unbuilt;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        const QByteArray name(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
        if (name == "tbl_ReservationsSearch")
            texts = true;
        else if (name.endsWith("Unbuilt"))
            unbuilt.push_back(name);
        else
            persons = true;
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE)
        return seen;   // busy: read again at the next poll
    for (const QByteArray &table : unbuilt) {
        sqlite3_stmt *from = nullptr;
        if (sqlite3_prepare_v2(db, ("SELECT FromKey FROM " + table).constData(), -1, &from, nullptr) == SQLITE_OK
            && sqlite3_step(from) == SQLITE_ROW) {
            const qint64 key = sqlite3_column_int64(from, 0);
            seen.from = seen.from == 0 ? key : std::min(seen.from, key);
        }
        sqlite3_finalize(from);
    }
    seen.whole = texts && persons && unbuilt.empty();
    return seen;
}

// What a process holds in memory at one moment, from /proc/<pid>/smaps, in
// MB: its own (anonymous) pages, the pages of the database file it has
// mapped (the Rss of every mapping of that file, one per connection), those
// of other files in the database's folder (a copy of it being checked, say;
// also where the file was replaced meanwhile), those of every other file
// (the program's libraries, fonts, locale) and its whole resident set.
struct Memory
{
    double anonMB = 0;
    double fileMB = 0;
    double besideMB = 0;
    double otherMB = 0;
    double rssMB = 0;
    QList<QByteArray> beside;   // the names of those files beside it
};

Memory SampleMemory(pid_t pid, const QByteArray &file)
{
    Memory memory;
    QFile smaps(QStringLiteral("/proc/%1/smaps").arg(pid));
    if (!smaps.open(QIODevice::ReadOnly))
        return memory;
    const QByteArray folder = file.left(file.lastIndexOf('/') + 1);
    // The mapping read last: where its file's pages go, its Rss and its
    // anonymous pages (a private mapping's pages written since, its own).
    double *to = nullptr;
    double rss = 0;
    double anon = 0;
    const auto mappingEnds = [&] {
        memory.rssMB += rss;
        memory.anonMB += anon;
        if (to)
            *to += rss - anon;
        rss = anon = 0;
    };
    const auto mb = [](const QByteArray &line) {
        return line.mid(line.indexOf(':') + 1).trimmed().split(' ').value(0).toDouble() / 1024.0;
    };
    for (const QByteArray &line : smaps.readAll().split('\n')) {
        // A mapping's first line: "start-end perms offset dev inode [path]".
        const int space = line.indexOf(' ');
        if (space > 0 && line.left(space).contains('-') && !line.left(space).contains(':')) {
            mappingEnds();
            const QList<QByteArray> fields = line.simplified().split(' ');
            const QByteArray path = fields.size() > 5 ? fields.mid(5).join(' ') : QByteArray();
            to = !path.startsWith('/')     ? nullptr
                 : path == file            ? &memory.fileMB
                 : path.startsWith(folder) ? &memory.besideMB
                                           : &memory.otherMB;
            if (to == &memory.besideMB && !memory.beside.contains(path.mid(folder.size())))
                memory.beside << path.mid(folder.size());
        } else if (line.startsWith("Rss:")) {
            rss = mb(line);
        } else if (line.startsWith("Anonymous:")) {
            anon = mb(line);
        }
    }
    mappingEnds();
    return memory;
}

// The peaks of the samples and when each came, in seconds from the launch;
// and the whole sample at the resident set's peak.
struct MemoryPeaks
{
    Memory peak;
    Memory atS;
    Memory atRssPeak;
    double sampledS = 0;   // how long the samples went on
    int samples = 0;
    QList<QByteArray> beside;   // every file beside the database's it mapped

    void Add(const Memory &m, double s)
    {
        for (const QByteArray &name : m.beside)
            if (!beside.contains(name))
                beside << name;
        const auto keep = [s](double value, double &peakValue, double &at) {
            if (value > peakValue) {
                peakValue = value;
                at = s;
                return true;
            }
            return false;
        };
        keep(m.anonMB, peak.anonMB, atS.anonMB);
        keep(m.fileMB, peak.fileMB, atS.fileMB);
        keep(m.besideMB, peak.besideMB, atS.besideMB);
        keep(m.otherMB, peak.otherMB, atS.otherMB);
        if (keep(m.rssMB, peak.rssMB, atS.rssMB))
            atRssPeak = m;
        sampledS = s;
        ++samples;
    }
};

struct Build
{
    double ms = -1;        // from the launch to the index whole; -1: not within the cap
    double shownMs = -1;   // from the launch to the main window; -1: the program ended first, or the
                           // cap passed before the index was whole and before the window showed
    qint64 from = 0;       // the first key not built yet when given up
    double peakMB = 0;     // the program's peak resident set (VmHWM) at its end
    MemoryPeaks memory;    // sampled every poll from the launch to the end
    bool failed = false;   // the program ended before or showed a box
    Clock::time_point began;
    Clock::time_point ended;
};

// The program of folder started on its Data/data.mdb, until the file's index
// is whole and its main window shown and afterMs have passed since both, or
// capMs have passed without the index whole; then ended as a logout ends it.
// Its memory is sampled at every poll.
Build BuildByProgram(const QString &folder, int capMs, int afterMs)
{
    Build build;
    const QString db = QDir(folder).filePath(QStringLiteral("Data/data.mdb"));
    const QByteArray mapped = QFile::encodeName(QFileInfo(db).canonicalFilePath());
    // Read without a lock: a read under one would make the program's
    // commit wait for it (and a start's part, which waits for none, fail).
    // A read torn by a commit under way fails or is read again at the next
    // poll.
    sqlite3 *reader = nullptr;
    const QByteArray uri = "file:" + QUrl::toPercentEncoding(db, "/") + "?nolock=1";
    benchdb::Check(sqlite3_open_v2(uri.constData(), &reader, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr), reader,
                   "open");
    QProcess program;
    QElapsedTimer clock;
    build.began = Clock::now();
    clock.start();
    StartBuiltProgram(program, folder, capMs + afterMs + 60000);
    const pid_t pid = pid_t(program.processId());
    QByteArray err;
    // A read torn by a commit could see the lookups' tables made and their
    // unbuilt marks not yet gone: the index counts as whole from the first
    // of two polls in a row that find it so.
    double wholeMs = -1;
    Clock::time_point wholeAt;
    for (qint64 tick = kPollMs;; tick += kPollMs) {
        for (qint64 left = tick - clock.elapsed(); left > 0; left = tick - clock.elapsed()) {
            program.waitForReadyRead(int(left));
            err += program.readAllStandardError();
        }
        err += program.readAllStandardError();
        if (program.state() == QProcess::NotRunning) {
            build.failed = true;
            break;
        }
        build.memory.Add(SampleMemory(pid, mapped), double(clock.nsecsElapsed()) / 1e9);
        if (build.shownMs < 0 && err.contains("main window shown=1"))
            build.shownMs = double(clock.nsecsElapsed()) / 1e6;
        if (build.ms < 0) {
            const IndexSeen seen = ReadIndex(reader);
            if (!seen.whole) {
                wholeMs = -1;
            } else if (wholeMs < 0) {
                wholeMs = double(clock.nsecsElapsed()) / 1e6;
                wholeAt = Clock::now();
            } else {
                build.ms = wholeMs;
                build.ended = wholeAt;
            }
            build.from = seen.from;
        }
        // Ended through its main window's shutdown, as a logout ends it:
        // ended at its start, it would leave a transaction half done.
        if (build.ms >= 0 && build.shownMs >= 0 && clock.elapsed() >= std::max(build.ms, build.shownMs) + afterMs)
            break;
        if (build.ms < 0 && clock.elapsed() > capMs)
            break;
    }
    if (build.ms < 0)
        build.ended = Clock::now();
    build.peakMB = benchdb::PeakMemoryMB(pid);
    sqlite3_close(reader);
    program.terminate();
    if (!program.waitForFinished(120000))
        program.kill();
    program.waitForFinished(5000);
    err += program.readAllStandardError();
    build.failed = build.failed || err.contains("modal form was shown");
    if (build.failed)
        std::fprintf(stderr, "the program failed or showed a box:\n%s\n", err.constData());
    return build;
}

// The database file and those the program and SQLite keep beside it.
void RemoveDatabaseFiles(const QString &path)
{
    for (const QString &suffix :
         {QString(), QStringLiteral("-journal"), QStringLiteral(".lock"), QStringLiteral(".turns")})
        QFile::remove(path + suffix);
}

// A copy of the file, on the disk before it is used: otherwise the first
// commit to it (a part of the index, a save) would wait while the system
// writes the whole copy out.
void CopySynced(const QString &from, const QString &to)
{
    QFile::copy(from, to);
    const int fd = ::open(QFile::encodeName(to).constData(), O_RDONLY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// A program folder with the file as its database, made anew for a build:
// without the copies the last build's shutdown left (its start would check
// the newest, reading it whole beside the build). With
// BENCH_SHUTDOWN_COPY=1 the file's own copy waits as the last shutdown's,
// as at every start after a quit, and the start checks it beside the build.
void PutFile(const QString &folder, const QString &file)
{
    const QDir data(QDir(folder).filePath(QStringLiteral("Data")));
    const QString db = data.filePath(QStringLiteral("data.mdb"));
    RemoveDatabaseFiles(db);
    for (const QString &copy : data.entryList({QStringLiteral("data_bak.mdb*")}, QDir::Files))
        QFile::remove(data.filePath(copy));
    CopySynced(file, db);
    QFile::setPermissions(db, QFile::permissions(db) | QFile::WriteOwner);
    if (qEnvironmentVariableIntValue("BENCH_SHUTDOWN_COPY") == 1)
        CopySynced(file, data.filePath(QStringLiteral("data_bak.mdb.new")));
}

struct Case
{
    Build build;
    benchdb::SaverProcess::Window saves;
    double saverPeakMB = 0;   // the saver's peak memory at the build's end
    double load = 0;
};

double Longest(const std::vector<double> &values)
{
    return values.empty() ? -1 : *std::max_element(values.begin(), values.end());
}

// The 99th percentile (nearest rank); -1 for none.
double P99(std::vector<double> values)
{
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    return values[(values.size() * 99 + 99) / 100 - 1];
}

QString MemoryText(const Build &build)
{
    const MemoryPeaks &m = build.memory;
    const auto at = [](double mb, double s) {
        return QStringLiteral("%1 MB at %2 s").arg(mb, 0, 'f', 0).arg(s, 0, 'f', 1);
    };
    return QStringLiteral("sampled %1 times over %2 s: peaks its own (anonymous) %3, the file mapped %4, other files "
                          "beside it %5, other files %6, resident %7 (then own %8, the file %9, beside %10, other "
                          "files %11 MB); VmHWM %12 MB%13")
        .arg(m.samples)
        .arg(m.sampledS, 0, 'f', 1)
        .arg(at(m.peak.anonMB, m.atS.anonMB), at(m.peak.fileMB, m.atS.fileMB), at(m.peak.besideMB, m.atS.besideMB),
             at(m.peak.otherMB, m.atS.otherMB), at(m.peak.rssMB, m.atS.rssMB))
        .arg(m.atRssPeak.anonMB, 0, 'f', 0)
        .arg(m.atRssPeak.fileMB, 0, 'f', 0)
        .arg(m.atRssPeak.besideMB, 0, 'f', 0)
        .arg(m.atRssPeak.otherMB, 0, 'f', 0)
        .arg(build.peakMB, 0, 'f', 0)
        .arg(m.beside.isEmpty() ? QString()
                                : QStringLiteral("; mapped beside it: ") + QString::fromUtf8(m.beside.join(", ")));
}

QString Seconds(const Build &build, int reservations)
{
    if (build.ms >= 0)
        return QString::number(build.ms / 1000, 'f', 1) + QStringLiteral(" s");
    return QStringLiteral("NOT whole after %1 s (built up to key %2 of %3)")
        .arg(std::chrono::duration<double>(build.ended - build.began).count(), 0, 'f', 0)
        .arg(build.from)
        .arg(reservations);
}

// ---- The index's parts: each kind's first part of a run beside its later ones

// The rows of the longest texts the program writes: 255 characters (the
// most the columns take) of words in each of ListClient, ListState and
// Prefs, the words other for each key, column and version; mixed case and
// umlauts, as the fold and the trigrams meet them.
QByteArray LongText(qint64 key, int column, int version)
{
    static const QString letters = QStringLiteral("abcdefghijklmnopqrstuvwxyzäöüß");
    std::mt19937 rng(std::uint32_t(key * 7919 + column * 104729 + version * 15485863));
    QString text;
    while (text.size() < 255) {
        if (!text.isEmpty())
            text += QLatin1Char(' ');
        const int length = 3 + int(rng() % 10);
        for (int i = 0; i < length; ++i) {
            const QChar letter = letters.at(int(rng() % std::uint32_t(letters.size())));
            text += i == 0 && rng() % 2 ? letter.toUpper() : letter;
        }
    }
    text.truncate(255);
    if (text.endsWith(QLatin1Char(' ')))
        text[254] = QLatin1Char('x');
    return text.toUtf8();
}

// Every reservation of the file given the texts of that version, in one
// transaction (the index's triggers, where it has them, note every key).
void SetLongTexts(const QString &path, int reservations, int version)
{
    sqlite3 *db = nullptr;
    benchdb::Check(sqlite3_open(QFile::encodeName(path).constData(), &db), db, "open");
    benchdb::Exec(db, "PRAGMA synchronous=OFF");
    benchdb::Exec(db, "BEGIN");
    sqlite3_stmt *st = nullptr;
    benchdb::Check(sqlite3_prepare_v2(db,
                                      "UPDATE tbl_Reservations SET ListClient=?, ListState=?, Prefs=? WHERE "
                                      "ReservationID=?",
                                      -1, &st, nullptr),
                   db, "prepare");
    for (qint64 key = 1; key <= reservations; ++key) {
        std::vector<QByteArray> texts;
        for (int column = 0; column < 3; ++column) {
            texts.push_back(LongText(key, column, version));
            sqlite3_bind_text(st, column + 1, texts.back().constData(), int(texts.back().size()), SQLITE_TRANSIENT);
        }
        sqlite3_bind_int64(st, 4, key);
        benchdb::Check(sqlite3_step(st), db, "update");
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    benchdb::Exec(db, "COMMIT");
    sqlite3_close(db);
}

// The kinds of part, each on a file of its own form: the index's build (an
// earlier version's file), the persons' lookup built alone (the version
// before's, the texts' lookup whole) and a catch-up (the index whole, every
// reservation saved anew since).
struct PartKind
{
    const char *name;      // on the command line of a case
    const char *words;     // in the figures
    const char *unbuilt;   // the table of the first key not built yet; none: a catch-up
};
constexpr PartKind kPartKinds[] = {
    {"build", "build (both lookups)", "tbl_ReservationsSearchUnbuilt"},
    {"persons", "build of the persons' lookup alone", "tbl_ReservationsSearchPersonsUnbuilt"},
    {"catchup", "catch-up", nullptr},
};

// One case in a process of its own, as one run of a program: the index's
// parts one after the other (UpdateSearchIndexPart, with the pause a start
// makes between two), each timed from the call to its return; what it took
// in is read between two parts, untimed. Prints "part <ms> <rows>" for each.
int RunPartCase(const QString &file, const QByteArray &kindName)
{
    const PartKind *kind = nullptr;
    for (const PartKind &k : kPartKinds)
        if (kindName == k.name)
            kind = &k;
    if (!kind)
        return 1;
    try {
        const auto connection = vlt::db::Connection::Open(file, vlt::DatabaseWaitMs);
        const auto scalar = [&connection](const QString &sql) {
            auto rs = connection->OpenRecordset(sql);
            return rs->EOF_() ? qint64(-1) : rs->Field(0).toInteger();
        };
        const qint64 lowest = scalar(QStringLiteral("SELECT Min(ReservationID) FROM tbl_Reservations"));
        const qint64 highest = scalar(QStringLiteral("SELECT Max(ReservationID) FROM tbl_Reservations"));
        // What the parts have taken in so far (the keys run from lowest to
        // highest without a gap).
        bool begun = false;
        const auto taken = [&]() -> qint64 {
            if (!kind->unbuilt)
                return -scalar(QStringLiteral("SELECT Count(*) FROM tbl_ReservationsSearchPending"));
            const QString table = QLatin1String(kind->unbuilt);
            if (scalar(QStringLiteral("SELECT Count(*) FROM sqlite_master WHERE name='") + table
                       + QLatin1Char('\'')) == 0)
                return begun ? highest - lowest + 1 : 0;
            auto rs = connection->OpenRecordset(QStringLiteral("SELECT FromKey FROM ") + table);
            return rs->EOF_() || rs->Field(0).isNull() ? 0 : rs->Field(0).toInteger() - lowest;
        };
        qint64 before = taken();
        for (bool more = true; more;) {
            if (begun)
                std::this_thread::sleep_for(std::chrono::milliseconds(vlt::SearchIndexPauseMs));
            QElapsedTimer clock;
            clock.start();
            more = vlt::UpdateSearchIndexPart(*connection);
            const double ms = double(clock.nsecsElapsed()) / 1e6;
            begun = true;
            const qint64 after = taken();
            std::printf("part %.3f %lld\n", ms, static_cast<long long>(after - before));
            before = after;
        }
        connection->Close();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "the case failed: %s\n", e.what());
        return 1;
    }
    return 0;
}

// A case's parts: each one's time and rows.
struct Parts
{
    std::vector<double> ms;
    std::vector<qint64> rows;
    double load = 0;
    bool failed = true;

    double First() const { return ms.empty() ? -1 : ms.front(); }
    // The median of the parts after the first.
    double LaterMedian() const
    {
        return ms.size() < 2 ? -1 : benchdb::Median(std::vector<double>(ms.begin() + 1, ms.end()));
    }
    double LaterRowsMedian() const
    {
        std::vector<double> later;
        for (std::size_t i = 1; i < rows.size(); ++i)
            later.push_back(double(rows[i]));
        return benchdb::Median(later);
    }
    double Ratio() const { return LaterMedian() > 0 ? First() / LaterMedian() : -1; }
};

Parts RunPartsOf(const QString &bench, const QString &file, const char *kind)
{
    Parts parts;
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const double loadBefore = benchdb::LoadAverage();
    child.start(bench, {QStringLiteral("partcase"), file, QLatin1String(kind)});
    if (!child.waitForFinished(1800000)) {
        child.kill();
        child.waitForFinished(5000);
    }
    parts.load = (loadBefore + benchdb::LoadAverage()) / 2;
    for (const QByteArray &line : child.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() == 3 && fields[0] == "part") {
            parts.ms.push_back(fields[1].toDouble());
            parts.rows.push_back(fields[2].toLongLong());
        }
    }
    parts.failed = child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0 || parts.ms.size() < 2;
    return parts;
}

// bench_indexbuild parts [reservations] [runs] [loads] [control bench]: each
// kind of part on a file of rows of the longest texts, the built code's
// (this benchmark's own program) and, given the benchmark of an earlier
// build, the control's, the two sides taking turns case by case.
int RunPartsBenchmark(const QStringList &args)
{
    const int reservations = args.size() > 2 ? qMax(100, args[2].toInt()) : 10000;
    const int runs = args.size() > 3 ? qMax(1, args[3].toInt()) : 3;
    const QString loadsArg = args.size() > 4 ? args[4] : QStringLiteral("both");
    const QString controlBench = args.size() > 5 ? args[5] : QString();
    const bool shortRows = args.size() > 6 && args[6] == QLatin1String("short");
    const int busy = 2 * QThread::idealThreadCount();
    std::vector<int> loads;
    if (loadsArg != QLatin1String("busy"))
        loads.push_back(0);
    if (loadsArg != QLatin1String("rest"))
        loads.push_back(busy);
    struct Side
    {
        const char *name;
        QString bench;
    };
    std::vector<Side> sides = {{"program", QCoreApplication::applicationFilePath()}};
    if (!controlBench.isEmpty())
        sides.push_back({"control (the code before)", controlBench});

    QTemporaryDir work;
    if (!work.isValid())
        return 1;
    const QString plain = work.filePath(QStringLiteral("long.mdb"));
    const QString indexed = work.filePath(QStringLiteral("indexed.mdb"));
    // The file of each kind, as the case finds it.
    const QString formed[] = {plain, work.filePath(QStringLiteral("persons.mdb")),
                              work.filePath(QStringLiteral("catchup.mdb"))};
    const QString copy = work.filePath(QStringLiteral("case.mdb"));

    // [side][load][kind]: one case a run.
    std::vector<std::vector<std::vector<std::vector<Parts>>>> cases(
        sides.size(), std::vector<std::vector<std::vector<Parts>>>(
                          loads.size(), std::vector<std::vector<Parts>>(std::size(kPartKinds))));
    const char *rowsWords = shortRows ? "short rows (a customer's name)" : "rows of the longest texts";
    std::printf("the index's parts, %d reservations, %s, %d runs\n", reservations, rowsWords, runs);
    for (int run = 0; run < runs; ++run) {
        // The files of this run: new texts for the build each run.
        benchdb::PopulateReservations(plain, reservations, 200);
        benchdb::AddVenue(plain, 200);
        if (!shortRows)
            SetLongTexts(plain, reservations, run * 2);
        RemoveDatabaseFiles(indexed);
        QFile::copy(plain, indexed);
        {
            const auto connection = vlt::db::Connection::Open(indexed);
            vlt::BuildSearchIndex(*connection);
            connection->Close();
        }
        RemoveDatabaseFiles(formed[1]);
        QFile::copy(indexed, formed[1]);
        {
            sqlite3 *db = nullptr;
            benchdb::Check(sqlite3_open(QFile::encodeName(formed[1]).constData(), &db), db, "open");
            for (const char *sql :
                 {"DROP TRIGGER tr_ReservationsSearchPersons_Insert", "DROP TRIGGER tr_ReservationsSearchPersons_Update",
                  "DROP TRIGGER tr_ReservationsSearchPersons_Rekey", "DROP TRIGGER tr_ReservationsSearchPersons_Delete",
                  "DROP TABLE tbl_ReservationsSearchPersons"})
                benchdb::Exec(db, sql);
            sqlite3_close(db);
        }
        RemoveDatabaseFiles(formed[2]);
        QFile::copy(indexed, formed[2]);
        if (shortRows) {
            sqlite3 *db = nullptr;
            benchdb::Check(sqlite3_open(QFile::encodeName(formed[2]).constData(), &db), db, "open");
            benchdb::Exec(db, "UPDATE tbl_Reservations SET ListClient = ListClient || ' neu'");
            sqlite3_close(db);
        } else {
            SetLongTexts(formed[2], reservations, run * 2 + 1);
        }

        for (std::size_t l = 0; l < loads.size(); ++l) {
            const benchdb::ProcessorLoad burning(loads[l]);
            for (std::size_t k = 0; k < std::size(kPartKinds); ++k) {
                for (std::size_t turn = 0; turn < sides.size(); ++turn) {
                    // The side that goes first takes turns.
                    const std::size_t s = (turn + run + k) % sides.size();
                    RemoveDatabaseFiles(copy);
                    CopySynced(formed[k], copy);
                    Parts parts = RunPartsOf(sides[s].bench, copy, kPartKinds[k].name);
                    const double longest =
                        parts.ms.empty() ? -1 : *std::max_element(parts.ms.begin(), parts.ms.end());
                    std::printf("run %d, %s, %d busy processes, %s (load %.1f): %zu parts, %.0f ms in all; the first "
                                "%.1f ms (%lld rows), the later ones' median %.1f ms (%.0f rows), longest %.1f ms; "
                                "first / median %.2f%s\n",
                                run + 1, sides[s].name, loads[l], kPartKinds[k].words, parts.load, parts.ms.size(),
                                std::accumulate(parts.ms.begin(), parts.ms.end(), 0.0), parts.First(),
                                static_cast<long long>(parts.rows.empty() ? 0 : parts.rows.front()),
                                parts.LaterMedian(), parts.LaterRowsMedian(), longest, parts.Ratio(),
                                parts.failed ? ", FAILED" : "");
                    QStringList each;
                    for (std::size_t i = 0; i < parts.ms.size() && i < 12; ++i)
                        each << QStringLiteral("%1 (%2)").arg(parts.ms[i], 0, 'f', 1).arg(parts.rows[i]);
                    std::printf("  the first parts, ms (rows): %s%s\n", qPrintable(each.join(QStringLiteral(", "))),
                                parts.ms.size() > 12 ? ", ..." : "");
                    std::fflush(stdout);
                    cases[s][l][k].push_back(std::move(parts));
                }
            }
        }
    }

    bool met = true;
    for (std::size_t s = 0; s < sides.size(); ++s) {
        for (std::size_t l = 0; l < loads.size(); ++l) {
            for (std::size_t k = 0; k < std::size(kPartKinds); ++k) {
                std::vector<double> firsts, laters, loadsSeen;
                double worst = 0;
                bool failed = false;
                for (const Parts &p : cases[s][l][k]) {
                    firsts.push_back(p.First());
                    laters.push_back(p.LaterMedian());
                    loadsSeen.push_back(p.load);
                    worst = std::max(worst, p.Ratio());
                    failed = failed || p.failed;
                }
                const QByteArray measure =
                    QByteArray(s > 0 ? "control (the code before): " : "")
                    + (loads[l] ? QByteArray::number(loads[l]) + " busy processes: " : "at rest: ") + "the index's "
                    + kPartKinds[k].words
                    + " in parts, " + rowsWords + ": the first part of a run, ms (raw column: the median of "
                      "the run's later parts; ratio: the largest of the runs' first over that median, "
                    + QByteArray::number(runs) + " runs)" + (failed ? ", FAILED" : "");
                benchdb::Result(benchdb::AtLoad(measure.constData(), benchdb::Median(loadsSeen)).constData(),
                                reservations, benchdb::Median(firsts), benchdb::Median(laters),
                                "first <= 2 x the later parts' median in every run", worst);
                if (s == 0)
                    met = met && !failed && worst <= 2;
            }
        }
    }
    return met ? 0 : 2;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() > 3 && args[1] == QLatin1String("partcase"))
        return RunPartCase(args[2], args[3].toUtf8());
    if (args.size() > 1 && args[1] == QLatin1String("parts"))
        return RunPartsBenchmark(args);
    const int reservations = args.size() > 1 ? qMax(1, args[1].toInt()) : 1000000;
    const int runs = args.size() > 2 ? qMax(1, args[2].toInt()) : 1;
    const QString control = args.size() > 3 ? args[3] : QString();
    const QString loadsArg = args.size() > 4 ? args[4] : QStringLiteral("both");
    const QString saversArg = args.size() > 5 ? args[5] : QStringLiteral("both");
    const int capMs = (args.size() > 6 ? qMax(10, args[6].toInt()) : 600) * 1000;
    const int afterMs = (args.size() > 7 ? qMax(0, args[7].toInt()) : 60) * 1000;
    const int busy = 2 * QThread::idealThreadCount();

    QTemporaryDir work;
    if (!work.isValid())
        return 1;
    struct Program
    {
        const char *name;
        QString folder;
    };
    std::vector<Program> programs = {{"program", work.filePath(QStringLiteral("program"))}};
    if (!control.isEmpty())
        programs.push_back({"control", work.filePath(QStringLiteral("control"))});
    for (std::size_t i = 0; i < programs.size(); ++i) {
        QString failed;
        const QString from = i == 0 ? QStringLiteral(VLT_DIST_DIR) : control;
        if (!QDir().mkpath(programs[i].folder) || !fixture::CopyProgramFolder(from, programs[i].folder, &failed)) {
            std::fprintf(stderr, "can't copy %s\n", qPrintable(failed.isEmpty() ? from : failed));
            return 1;
        }
    }
    const QString made = work.filePath(QStringLiteral("made.mdb"));
    const QString copy = work.filePath(QStringLiteral("copy.mdb"));
    const QString rawFile = work.filePath(QStringLiteral("raw.mdb"));

    std::vector<int> loads;
    if (loadsArg != QLatin1String("busy"))
        loads.push_back(0);
    if (loadsArg != QLatin1String("rest"))
        loads.push_back(busy);
    std::vector<int> syncs;
    if (saversArg != QLatin1String("fastest"))
        syncs.push_back(kSyncMs);
    if (saversArg != QLatin1String("synced"))
        syncs.push_back(0);

    // [program][load][saver]: beside the saves to the file, beside a copy's.
    struct Pair
    {
        std::vector<Case> file, copy;
    };
    std::vector<std::vector<std::vector<Pair>>> cases(
        programs.size(), std::vector<std::vector<Pair>>(loads.size(), std::vector<Pair>(syncs.size())));
    std::vector<std::vector<Build>> quiet(loads.size());
    std::vector<double> quietLoads(loads.size());
    std::vector<std::vector<double>> rawBuilds(loads.size());
    std::vector<double> searchIndexed, searchRaw;
    bool sound = true;

    for (int run = 0; run < runs; ++run) {
        QFile::remove(made);
        benchdb::PopulateReservations(made, reservations, 200);
        benchdb::AddVenue(made, 200);
        for (std::size_t l = 0; l < loads.size(); ++l) {
            const benchdb::ProcessorLoad burning(loads[l]);
            for (std::size_t s = 0; s < syncs.size(); ++s) {
                for (std::size_t p = 0; p < programs.size(); ++p) {
                    // Beside a copy's saves, then beside the file's, each on
                    // a new copy of the file, the saver warmed up first.
                    for (const bool toFile : {false, true}) {
                        PutFile(programs[p].folder, made);
                        const QString saved = toFile ? programs[p].folder + QStringLiteral("/Data/data.mdb") : copy;
                        if (!toFile) {
                            RemoveDatabaseFiles(copy);
                            CopySynced(made, copy);
                        }
                        Case one;
                        const double loadBefore = benchdb::LoadAverage();
                        benchdb::SaverProcess saver(saved, false, syncs[s]);
                        if (!saver.CommittedAfter(Clock::now())) {
                            std::fprintf(stderr, "the saver saved nothing\n");
                            return 1;
                        }
                        one.build = BuildByProgram(programs[p].folder, capMs, afterMs);
                        one.saverPeakMB = saver.PeakMB();
                        saver.Stop();
                        one.saves = saver.Between(one.build.began, one.build.ended);
                        one.load = (loadBefore + benchdb::LoadAverage()) / 2;
                        sound = sound && !one.build.failed;
                        std::printf("run %d, %s, %d busy processes, saver %s to %s (load %.1f): the index %s, main "
                                    "window after %.1f s; %s; while the index was built %zu saves, %.1f a second, "
                                    "longest %.1f ms (begun %.1f s after the launch), p99 %.1f ms, median %.2f ms, "
                                    "refused %d; saver's peak memory %.0f MB\n",
                                    run + 1, programs[p].name, loads[l], syncs[s] ? "synced" : "at its fastest",
                                    toFile ? "the file" : "a copy", one.load,
                                    qPrintable(Seconds(one.build, reservations)), one.build.shownMs / 1000,
                                    qPrintable(MemoryText(one.build)), one.saves.times.size(), one.saves.perSecond,
                                    Longest(one.saves.times), one.saves.longestAtMs / 1000, P99(one.saves.times),
                                    benchdb::Median(one.saves.times), one.saves.refused, one.saverPeakMB);
                        std::fflush(stdout);
                        (toFile ? cases[p][l][s].file : cases[p][l][s].copy).push_back(one);
                    }
                }
            }
            // The same build on the quiet file, and raw SQLite's on a new
            // copy of it; then a search on what each left.
            PutFile(programs[0].folder, made);
            const double loadBefore = benchdb::LoadAverage();
            const Build alone = BuildByProgram(programs[0].folder, capMs, 0);
            RemoveDatabaseFiles(rawFile);
            CopySynced(made, rawFile);
            rawBuilds[l].push_back(benchdb::MsOf([&] { benchdb::RawIndexBuild(rawFile); }));
            quietLoads[l] = (loadBefore + benchdb::LoadAverage()) / 2;
            quiet[l].push_back(alone);
            sound = sound && !alone.failed;
            std::printf("run %d, program, %d busy processes, the quiet file (load %.1f): the index %s, main window "
                        "after %.1f s; %s; raw SQLite's build %.1f s\n",
                        run + 1, loads[l], quietLoads[l], qPrintable(Seconds(alone, reservations)), alone.shownMs / 1000,
                        qPrintable(MemoryText(alone)), rawBuilds[l].back() / 1000);
            std::fflush(stdout);
            if (l == 0 && alone.ms >= 0) {
                const QString file = QDir(programs[0].folder).filePath(QStringLiteral("Data/data.mdb"));
                vlt::G().DbConnection = vlt::db::Connection::Open(file);
                // A customer's name (without "Kunde "), of another reservation each run.
                const QString term =
                    vlt::OpenRecordset(QStringLiteral("SELECT ListClient FROM tbl_Reservations WHERE ReservationID=")
                                       + QString::number(1 + qint64(4711) * (run + 1) % reservations))
                        ->Field(0)
                        .toText()
                        .mid(6);
                const auto programKeys = [&term](bool useIndex) {
                    std::vector<qint64> found;
                    for (auto rs = vlt::OpenRecordsetAndOr(QStringLiteral("SELECT ReservationID FROM "
                                                                          "qry_ReservationsAll WHERE ")
                                                           + vlt::ReservationSearchCondition(term, useIndex)
                                                           + QStringLiteral(" ORDER BY ReservationID"));
                         rs && !rs->EOF_(); rs->MoveNext())
                        found.push_back(rs->Field(0).toInteger());
                    return found;
                };
                // Raw SQLite's best form: the same index as a list of keys,
                // the same LIKE on each, prepared once.
                const auto rawKeys = [&term](const QString &path, double *ms) {
                    sqlite3 *db = nullptr;
                    benchdb::Check(sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY,
                                                   nullptr),
                                   db, "open");
                    sqlite3_stmt *st = nullptr;
                    benchdb::Check(sqlite3_prepare_v2(db,
                                                      "SELECT ReservationID FROM tbl_Reservations WHERE ReservationID "
                                                      "IN (SELECT rowid FROM tbl_ReservationsSearch(?1)) AND "
                                                      "(ListClient LIKE ?2 OR ListState LIKE ?2 OR Prefs LIKE ?2) "
                                                      "ORDER BY ReservationID",
                                                      -1, &st, nullptr),
                                   db, "prepare");
                    std::vector<qint64> found;
                    const double taken = benchdb::MsOf([&] {
                        found = benchdb::RawSearch(st, vlt::db::TextComparer::SearchFold(term), term);
                    });
                    if (ms)
                        *ms = taken;
                    sqlite3_finalize(st);
                    sqlite3_close(db);
                    return found;
                };
                // The side that meets the file's pages first takes turns.
                std::vector<qint64> indexed, raw;
                double programMs = 0, rawMs = 0;
                for (int turn = 0; turn < 2; ++turn) {
                    if ((turn + run) % 2 == 0)
                        programMs = benchdb::MsOf([&] { indexed = programKeys(true); });
                    else
                        raw = rawKeys(file, &rawMs);
                }
                searchIndexed.push_back(programMs);
                searchRaw.push_back(rawMs);
                const std::vector<qint64> plain = programKeys(false);
                vlt::G().DbConnection->Close();
                vlt::G().DbConnection.reset();
                const std::vector<qint64> rawBuilt = rawKeys(rawFile, nullptr);
                if (indexed.empty() || indexed != plain || indexed != raw || indexed != rawBuilt) {
                    std::fprintf(stderr, "the searches found other rows: through the index %zu, without it %zu, raw "
                                         "SQLite %zu, raw SQLite on its own build %zu\n",
                                 indexed.size(), plain.size(), raw.size(), rawBuilt.size());
                    return 1;
                }
            }
        }
    }

    // The medians of the runs, each row with its load and the saver's rate.
    bool met = sound;
    const auto median = [](const std::vector<Case> &cs, auto field) {
        std::vector<double> values;
        for (const Case &c : cs)
            values.push_back(field(c));
        return benchdb::Median(values);
    };
    const auto buildMs = [capMs](const Case &c) { return c.build.ms >= 0 ? c.build.ms : double(capMs) * 10; };
    for (std::size_t p = 0; p < programs.size(); ++p) {
        const bool isControl = p > 0;
        for (std::size_t l = 0; l < loads.size(); ++l) {
            for (std::size_t s = 0; s < syncs.size(); ++s) {
                const Pair &pair = cases[p][l][s];
                const double load = std::max(median(pair.file, [](const Case &c) { return c.load; }),
                                             median(pair.copy, [](const Case &c) { return c.load; }));
                const double rateFile = median(pair.file, [](const Case &c) { return c.saves.perSecond; });
                const double rateCopy = median(pair.copy, [](const Case &c) { return c.saves.perSecond; });
                int refusedFile = 0, refusedCopy = 0;
                bool wholeFile = true;
                for (const Case &c : pair.file) {
                    refusedFile += c.saves.refused;
                    wholeFile = wholeFile && c.build.ms >= 0;
                }
                for (const Case &c : pair.copy)
                    refusedCopy += c.saves.refused;
                const QByteArray who = QByteArray(isControl ? "control (the code before): " : "")
                                       + (loads[l] ? QByteArray::number(loads[l]) + " busy processes, " : "at rest, ")
                                       + "saver " + (syncs[s] ? "synced" : "at its fastest") + " "
                                       + QByteArray::number(rateFile, 'f', 0) + " commits/s (beside a copy "
                                       + QByteArray::number(rateCopy, 'f', 0) + ")";
                const double bound = loads[l] ? 1000 : 200;
                const double fileMs = median(pair.file, buildMs);
                const double copyMs = median(pair.copy, buildMs);
                const double longestFile = median(pair.file, [](const Case &c) { return Longest(c.saves.times); });
                const double longestCopy = median(pair.copy, [](const Case &c) { return Longest(c.saves.times); });
                const auto row = [&](const QByteArray &measure, double program, double raw, const char *target,
                                     double ratio = -1) {
                    benchdb::Result(benchdb::AtLoad((measure + ", " + who).constData(), load).constData(), reservations,
                                    program, raw, target, ratio);
                };
                const auto both = [&](auto field) {
                    return std::pair(median(pair.file, field), median(pair.copy, field));
                };
                row("later build of an earlier version's file from the program's launch to the index whole beside a "
                    "colleague's saves"
                        + QByteArray(wholeFile ? "" : " (NOT whole within the cap)")
                        + " (raw column: the same beside the saves to a copy)",
                    fileMs, copyMs, "< 3 x beside a copy", fileMs / std::max(1.0, copyMs));
                row("the colleague's commits a second from the launch to the index whole (raw column: beside a "
                    "copy; ratio: the one over the other)",
                    rateFile, rateCopy, "-", rateCopy > 0 ? rateFile / rateCopy : 0);
                row("the colleague's longest save while it ran, ms (raw column: the same saves to a copy)", longestFile,
                    longestCopy, loads[l] ? "< 1000 ms over the copy's" : "< 200 ms over the copy's");
                const auto [p99File, p99Copy] = both([](const Case &c) { return P99(c.saves.times); });
                row("the colleague's 99th percentile save while it ran, ms (raw column: to a copy)", p99File, p99Copy,
                    "-");
                const auto [medianFile, medianCopy] = both([](const Case &c) { return benchdb::Median(c.saves.times); });
                row("the colleague's median save while it ran, ms (raw column: to a copy)", medianFile, medianCopy, "-");
                const QByteArray sampled = " sampled every " + QByteArray::number(kPollMs)
                                           + " ms from the launch until " + QByteArray::number(afterMs / 1000)
                                           + " s after both the index whole and the main window shown"
                                           + (wholeFile ? "" : " (NOT whole within the cap: until the cap)");
                const auto [anonFile, anonCopy] = both([](const Case &c) { return c.build.memory.peak.anonMB; });
                row("the program's own memory (anonymous pages), peak MB," + sampled
                        + " (raw column: beside the saves to a copy)",
                    anonFile, anonCopy, "-");
                const auto [mappedFile, mappedCopy] = both([](const Case &c) { return c.build.memory.peak.fileMB; });
                row("the database file's pages the program had mapped (all its connections), peak MB," + sampled
                        + " (raw column: beside the saves to a copy)",
                    mappedFile, mappedCopy, "-");
                const auto [besideFile, besideCopy] = both([](const Case &c) { return c.build.memory.peak.besideMB; });
                row("the pages the program had mapped of other files in the database's folder (a copy it checks, "
                    "the file before it was replaced), peak MB," + sampled + " (raw column: beside the saves to a copy)",
                    besideFile, besideCopy, "-");
                const auto [hwmFile, hwmCopy] = both([](const Case &c) { return c.build.peakMB; });
                row("the program's peak resident set (VmHWM: its own and the file's pages), MB, over the same time "
                    "(raw column: beside the saves to a copy)",
                    hwmFile, hwmCopy, "-");
                const auto [saverFile, saverCopy] = both([](const Case &c) { return c.saverPeakMB; });
                row("the colleague's peak memory, MB (raw column: saving to a copy)", saverFile, saverCopy, "-");
                row("the colleague's refused saves (count) while it ran (raw column: to a copy)", refusedFile,
                    refusedCopy, "0");
                if (!isControl)
                    met = met && wholeFile && refusedFile == 0 && fileMs <= 3 * copyMs
                          && longestFile - longestCopy < bound;
            }
        }
    }
    for (std::size_t l = 0; l < loads.size(); ++l) {
        std::vector<double> ms;
        bool whole = true;
        for (const Build &b : quiet[l]) {
            ms.push_back(b.ms >= 0 ? b.ms : double(capMs) * 10);
            whole = whole && b.ms >= 0;
        }
        benchdb::Result(benchdb::AtLoad((loads[l] ? QByteArray::number(loads[l]) + " busy processes: " : "at rest: ")
                                            + "the same build on the quiet file, from the launch to the index whole"
                                            + (whole ? "" : ", NOT whole within the cap")
                                            + " (raw column: raw SQLite's build on a copy of the file)",
                                        quietLoads[l])
                            .constData(),
                        reservations, benchdb::Median(ms), benchdb::Median(rawBuilds[l]), "-");
    }
    if (!searchIndexed.empty())
        benchdb::Result(benchdb::AtLoad((loads[0] ? QByteArray::number(loads[0]) + " busy processes: " : "at rest: ")
                                            + "search once the later build is done, a customer's name through the "
                                              "index (raw column: raw SQLite, the same index as a list of keys and "
                                              "the same LIKE)",
                                        quietLoads[0])
                            .constData(),
                        reservations, benchdb::Median(searchIndexed), benchdb::Median(searchRaw), "-");
    std::printf("peak memory of the benchmark %.0f MB\n", benchdb::PeakMemoryMB());
    return met ? 0 : 2;
}

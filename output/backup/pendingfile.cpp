/*
 * Writes a file under a hidden temporary name in the target's folder and renames it over the
 * target on Commit. Create must come first; Commit syncs, closes and renames. A failure there, or
 * destruction before Commit, goes through Discard, which unlinks the temporary. Failed keeps only
 * the first errno for Error and errorString.
 */
#include "output/backup/pendingfile.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

namespace vlt {

PendingFile::PendingFile(const QString &path) : m_path(path) {}

PendingFile::~PendingFile()
{
    Discard();
}

bool PendingFile::Create()
{
    const QFileInfo target(m_path);
    // Target /d/a.csv gives /d/.a.csv. plus a random base-36 number, kept in the target's own
    // folder so the rename never crosses file systems.
    const QByteArray stem =
        QFile::encodeName(target.absolutePath() + QStringLiteral("/.") + target.fileName() + QLatin1Char('.'));
    // A name of its own: never one an earlier run or another program left.
    for (int attempt = 0; attempt < 100; ++attempt) {
        QByteArray name = stem + QByteArray::number(QRandomGenerator::system()->generate64(), 36);
        // Mode 0666: the system takes the umask off and gives the folder's
        // group where the folder passes it on, as for any new file there.
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            m_fd = fd;
            m_temp = std::move(name);
            // Unbuffered, each QIODevice write goes straight to writeData, so a failure shows on
            // that write.
            return open(QIODevice::WriteOnly | QIODevice::Unbuffered);
        }
        if (errno != EEXIST)
            return Failed(errno);
    }
    return Failed(EEXIST);
}

bool PendingFile::Commit()
{
    // Close runs even after a failed sync, so the descriptor is never left open; rename runs only
    // if both succeeded.
    bool done = ::fsync(m_fd) == 0 || Failed(errno);
    if (::close(std::exchange(m_fd, -1)) != 0)
        done = Failed(errno);
    if (done && ::rename(m_temp.constData(), QFile::encodeName(m_path).constData()) != 0)
        done = Failed(errno);
    if (!done) {
        Discard();
        return false;
    }
    // Cleared so the destructor's Discard no longer unlinks this path.
    m_temp.clear();
    QIODevice::close();
    return true;
}

void PendingFile::Discard()
{
    if (m_fd >= 0)
        ::close(std::exchange(m_fd, -1));
    if (!m_temp.isEmpty())
        ::unlink(std::exchange(m_temp, QByteArray()).constData());
    if (isOpen())
        QIODevice::close();
}

qint64 PendingFile::writeData(const char *data, qint64 length)
{
    qint64 written = 0;
    while (written < length) {
        const ssize_t n = ::write(m_fd, data + written, size_t(length - written));
        if (n < 0 && errno == EINTR)
            continue;
        // Zero bytes written with no error is reported as a full disk.
        if (n <= 0) {
            Failed(n < 0 ? errno : ENOSPC);
            return -1;
        }
        written += n;
    }
    return written;
}

bool PendingFile::Failed(int error)
{
    if (m_error == 0) {
        m_error = error;
        setErrorString(QString::fromLocal8Bit(std::strerror(error)));
    }
    return false;
}

} // namespace vlt

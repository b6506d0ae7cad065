#pragma once
// A file written beside its name and renamed into place once it is complete:
// a failed write leaves nothing and never touches a file that was there.
// The file is made as any new file of its folder: mode 0666 less the user's
// umask (and the folder's default ACL), the folder's group where the folder
// passes it on, whatever mode an earlier file of the name had. Each failure
// keeps the system's error number, which tells a full disk and a folder
// without rights from other faults.
//
//   PendingFile file(path);
//   if (!file.Create() || file.write(bytes) != bytes.size() || !file.Commit())
//       ... file.Error(), file.errorString()

#include <QByteArray>
#include <QIODevice>
#include <QString>

namespace vlt {

class PendingFile : public QIODevice
{
public:
    explicit PendingFile(const QString &path);
    ~PendingFile() override;

    // Makes the new file beside the name, open for writing.
    bool Create();
    // On disk and under its name, or false and nothing left.
    bool Commit();
    // Removes the new file; the name keeps what it had.
    void Discard();

    // The system's number of the first failure; 0 when there was none.
    int Error() const { return m_error; }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 length) override;

private:
    // The first failure is the one reported.
    bool Failed(int error);

    QString m_path;
    QByteArray m_temp;   // the file while it is written; empty once renamed or removed
    int m_fd = -1;
    int m_error = 0;
};

} // namespace vlt

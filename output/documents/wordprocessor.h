#pragma once
// The desktop's word processor, which shows and prints the finished documents,
// and the user's folder the documents are saved in. The printouts reach
// the word processor through the one instance set here; tests set their own.

#include <QByteArray>
#include <QString>

#include <memory>

namespace vlt::docs {

class WordProcessor
{
public:
    virtual ~WordProcessor() = default;
    // The desktop has an application for .docx documents.
    virtual bool Available() = 0;
    // Opens the file in that application and returns without waiting for it;
    // false, with a description for the user, when the desktop can't.
    virtual bool Show(const QString &path, QString *failure) = 0;
    // Prints the file once on the default printer with the application's
    // print command and returns when that command has ended.
    virtual bool Print(const QString &path, QString *failure) = 0;
};

// The instance the printouts use: the desktop's unless another is set.
WordProcessor &CurrentWordProcessor();
// Sets the instance (nullptr: the desktop's) and returns the one set before.
std::shared_ptr<WordProcessor> SetWordProcessor(std::shared_ptr<WordProcessor> processor);

// The MIME type of .docx documents.
inline constexpr char DocxMimeType[] = "application/vnd.openxmlformats-officedocument.wordprocessingml.document";

// The desktop entry file of the default application for .docx documents by the
// desktop's MIME associations (mimeapps.list defaults, then added
// associations, then mimeinfo.cache, then the MimeType of the installed
// entries, less removed associations); "" when no installed application is
// associated.
QString DefaultDocxApplication();

// Writes the bytes to a new file "<baseName>.docx" of the user's folder of
// saved files (UserFilesFolder, see core/lib/userfiles.h), readable by the
// user alone; returns its path. Throws DocumentError, described for the
// user, when the folder or the file can't be written.
QString WriteUserDocument(const QByteArray &docx, const QString &baseName);

} // namespace vlt::docs

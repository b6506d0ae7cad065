#include "output/documents/templatejob.h"

#include "core/lib/errorseam.h"
#include "core/lib/globals.h"
#include "core/lib/userfiles.h"
#include "core/lib/language.h"
#include "core/lib/texts.h"
#include "core/ui/dialogs.h"
#include "output/documents/fieldbookmarks.h"
#include "output/documents/wordprocessor.h"
#include "platform/base/progpath.h"
#include "platform/base/vlocale.h"

#include <QDateTime>
#include <QFile>

namespace vlt::docs {

namespace {

// The language texts naming the printouts' files, by template stem.
int KindText(const QString &stem)
{
    if (stem == QLatin1String("Reservation_"))
        return 1154;
    if (stem == QLatin1String("Reservation_Overview_"))
        return 1156;
    return 1155;
}

} // namespace

QString TemplatePath(const QString &stem)
{
    const QString language = G().LanguageName;
    if (!IsPlainLanguageName(language))
        return QString();
    return ProgramPath(QStringLiteral("\\Templates\\") + stem + language + QStringLiteral(".dotx"));
}

RecordsetPtr OpenRecordSource(TemplateJob &job, const QString &sql)
{
    RecordsetPtr records;
    try {
        records = OpenRecordset(sql);
    } catch (const std::exception &) {
        // No connection: the printout has no values from this source.
    }
    job.Sources.push_back(records);
    return records;
}

std::optional<Variant> FieldValue(const RecordsetPtr &records, const QString &field)
{
    try {
        if (!records || !records->IsOpen() || records->EOF_() || records->BOF_()
            || records->FieldIndex(field) < 0)
            return std::nullopt;
        return records->Field(field);
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

bool OpenTemplateDocument(TemplateJob &job, const QString &stem)
{
    // What a lock kept from being read would be printed as empty values.
    if (job.Reads->TellStopped())
        return false;
    // Without a word processor the document is made and saved all the same:
    // the finish says where it is.
    try {
        const QString path = TemplatePath(stem);
        if (path.isEmpty())
            throw DocumentError(QStringLiteral("The language name is not fit for a path."));
        job.FillDocument = Document::FromTemplate(path);
    } catch (const DocumentError &) {
        ShowErrorDialog(GetText(33), GetText(34));
        return false;
    }
    job.DocumentName = GetText(KindText(stem));
    job.NameDate = G().SelectedDate;
    return true;
}

void FillTemplateBookmarks(TemplateJob &job, const ValueSource &valueFor)
{
    if (!job.FillDocument)
        return;
    Document &doc = *job.FillDocument;
    // From the last to the first: setting one removes only it from the list.
    for (int i = doc.BookmarkCount(); i >= 1; --i) {
        try {
            const QString name = doc.BookmarkName(i);
            const std::optional<FieldBookmark> bookmark = ParseFieldBookmark(name);
            if (!bookmark)
                continue;
            const std::optional<Variant> value = valueFor(bookmark->field, bookmark->kind);
            if (!value)
                continue;
            const std::optional<QString> text = BookmarkText(*value, bookmark->kind);
            if (text)
                doc.SetBookmarkText(name, *text);
        } catch (const std::exception &) {
            // A step that fails is skipped; the filling goes on.
        }
    }
}

void SetBookmarkText(TemplateJob &job, const QString &name, const QString &text)
{
    try {
        if (job.FillDocument)
            job.FillDocument->SetBookmarkText(name, text);
    } catch (const DocumentError &) {
        // A missing bookmark is skipped.
    }
}

bool HasListTable(const TemplateJob &job)
{
    return job.FillDocument && job.FillDocument->BookmarkExists(QStringLiteral("List"));
}

std::optional<DocumentTable> ListTable(TemplateJob &job, int n)
{
    try {
        if (job.FillDocument)
            return job.FillDocument->Table(n);
    } catch (const DocumentError &) {
    }
    return std::nullopt;
}

std::optional<DocumentTable> NestedTable(const std::optional<DocumentTable> &table, int n)
{
    try {
        if (table)
            return table->Table(n);
    } catch (const DocumentError &) {
    }
    return std::nullopt;
}

void AppendRow(const std::optional<DocumentTable> &table)
{
    try {
        if (table)
            table->AddRow();
    } catch (const DocumentError &) {
    }
}

void SetCellText(const std::optional<DocumentTable> &table, int row, int column, const QString &text)
{
    try {
        if (table)
            table->SetCellText(row, column, text);
    } catch (const DocumentError &) {
    }
}

ValueSource ListValueSource(const RecordsetPtr &settings)
{
    return [settings](const QString &field, const QString &kind) -> std::optional<Variant> {
        if (kind != QLatin1String("settings"))
            return std::nullopt;
        return FieldValue(settings, field);
    };
}

void FinishTemplateDocument(TemplateJob &job, bool show)
{
    if (!job.FillDocument || job.Reads->TellStopped())
        return;
    // No other workstation's save waits for the word processor.
    job.Reads->EndLock();
    QString path;
    try {
        // The letter's date as its stored result too, for every viewer that
        // shows fields without updating them; in the template's language.
        const QString localeName = GetText(kLanguageLocaleText).trimmed();
        job.FillDocument->SetDateFieldResults(QDateTime::currentDateTime(),
                                              localeName.isEmpty() ? VLocale::Locale() : QLocale(localeName));
        job.FillDocument->UpdateFieldsOnOpen();
        QByteArray docx;
        try {
            docx = job.FillDocument->ToBytes();
        } catch (const DocumentError &e) {
            throw DocumentError(GetText(961, e.description()));
        }
        path = WriteUserDocument(docx, UserFileName(job.DocumentName, job.NameDate, job.NameCustomer));
    } catch (const DocumentError &e) {
        ShowErrorDialog(GetText(35), e.description());
        return;
    }
    WordProcessor &processor = CurrentWordProcessor();
    // No application for the document: it stays saved, and the user learns where.
    if (!processor.Available()) {
        OfferSavedFile(GetText(31), path);
        return;
    }
    QString failure;
    const bool done = show ? processor.Show(path, &failure) : processor.Print(path, &failure);
    // A printed document is closed without saving.
    if (!show && done)
        QFile::remove(path);
    if (done)
        return;
    if (show)
        OfferSavedFile(GetText(35), path);
    else
        ShowErrorDialog(GetText(35), failure);
}

void CloseTemplateJob(TemplateJob &job)
{
    job.FillDocument.reset();
    job.Sources.clear();
    job.Hourglass.reset();
}

} // namespace vlt::docs

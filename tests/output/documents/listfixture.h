#pragma once
// What the list printout tests share: a database with two venues and their
// objects, reservations added by their dates, the business in the settings
// row, the texts the printouts write, and the word processor that keeps the
// document shown.

#include "printoutfixture.h"

#include "core/lib/globals.h"
#include "core/lib/schemafixture.h"
#include "core/lib/texts.h"
#include "platform/base/oledate.h"
#include "platform/base/progpath.h"
#include "platform/base/vlocale.h"
#include "platform/db/dialect.h"
#include "platform/forms/busycursor.h"

#include <QGuiApplication>

#include <QTemporaryDir>

#include <memory>
#include <optional>
#include <vector>

namespace listfixture {

// Venue 1 "Restaurant" with tables 11 and 12, venue 2 "Terrasse" with 21.
inline const QByteArray Venues = R"SQL(
INSERT INTO tbl_Venues (VenueID, VenueText, Active, Sort) VALUES (1, 'Restaurant', 1, 1), (2, 'Terrasse', 1, 2);
INSERT INTO tbl_VenueObjects (VenueObjectID, VenueFX, ObjectText) VALUES (11, 1, 'Tisch 11'), (12, 1, 'Tisch 12'),
  (21, 2, 'Tisch 21');
UPDATE tbl_Settings SET Company = 'Hotel Adler', City = 'Luzern' WHERE SettingsID = 1;
)SQL";

struct Reservation
{
    int id = 0;
    QString client;                      // ListClient
    double begin = 0.0;
    std::optional<double> end;           // none: no end date
    std::optional<int> persons;          // none: empty
    QList<int> objects{11};
    QString prefs;
};

inline QString SqlDateOrNull(std::optional<double> value)
{
    return value ? vlt::db::SqlDate(*value) : QStringLiteral("NULL");
}

// The reservation with its display columns: ListDate its times, ListReserved
// its objects, ListState "Bestätigt".
inline void Add(const Reservation &r)
{
    const QString times = vlt::VLocale::ShortTime(r.begin) + (r.end ? QStringLiteral(" - ") + vlt::VLocale::ShortTime(*r.end) : QString());
    QStringList objects;
    for (int o : r.objects)
        objects << QStringLiteral("Tisch %1").arg(o);
    fixture::Exec(QStringLiteral("INSERT INTO tbl_Reservations (ReservationID, BeginDate, EndDate, ListDate, ListClient, "
                                 "Persons, ListReserved, ListState, Prefs) VALUES (%1, %2, %3, %4, %5, %6, %7, "
                                 "'Bestätigt', %8)")
                      .arg(r.id)
                      .arg(vlt::db::SqlDate(r.begin), SqlDateOrNull(r.end), vlt::db::SqlText(times),
                           vlt::db::SqlText(r.client), r.persons ? QString::number(*r.persons) : QStringLiteral("NULL"),
                           vlt::db::SqlText(objects.join(QStringLiteral(", "))), vlt::db::SqlText(r.prefs)));
    for (int o : r.objects)
        fixture::Exec(QStringLiteral("INSERT INTO tbl_ResvObjects (VenueObjectFX, ReservationFX) VALUES (%1, %2)").arg(o).arg(r.id));
}

inline double At(int year, int month, int day, int hour = 0, int minute = 0)
{
    return vlt::MakeSerial(year, month, day, hour, minute);
}

// The texts the printouts and the chooser write.
inline void SetListTexts()
{
    vlt::ClearTexts();
    for (int n = 31; n <= 35; ++n)
        vlt::SetText(n, QStringLiteral("text %1").arg(n));
    vlt::SetText(109, QStringLiteral("Datum"));
    vlt::SetText(205, QStringLiteral("Total"));
    vlt::SetText(206, QStringLiteral("Reservationen im Zeitfenster"));
    vlt::SetText(207, QStringLiteral("Wochenliste"));
    vlt::SetText(208, QStringLiteral("Monatsliste"));
    vlt::SetText(209, QStringLiteral("Monatsübersicht"));
}

// A fresh database with the venues as the program's connection, the shipped
// templates in German, and the fake word processor; undone at the end.
class Setup
{
public:
    Setup()
    {
        vlt::VLocale::Pin(QStringLiteral("de_DE"));
        SetListTexts();
        qputenv("XDG_CACHE_HOME", QFile::encodeName(m_dir.filePath(QStringLiteral("cache"))));
        // Saved documents go to this test\'s own documents folder.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir.filePath(QStringLiteral("config"))));
        qputenv("HOME", QFile::encodeName(m_dir.filePath(QStringLiteral("home"))));
        m_path = m_dir.filePath(QStringLiteral("data.mdb"));
        m_ok = m_dir.isValid() && fixture::MakeDatabase(m_path) && fixture::RunSql(m_path, Venues);
        fixture::UseDatabase(m_path);
        vlt::SetProgramFolder(QStringLiteral(VLT_DIST_DIR));
        vlt::G().LanguageName = QStringLiteral("Deutsch");
        vlt::G().CurrentVenueID = 0;
        processor = std::make_shared<fixture::FakeWordProcessor>();
        vlt::docs::SetWordProcessor(processor);
    }
    ~Setup()
    {
        vlt::docs::SetWordProcessor(nullptr);
        fixture::CloseDatabase();
    }
    Setup(const Setup &) = delete;
    Setup &operator=(const Setup &) = delete;

    bool IsOpen() const { return m_ok && vlt::G().DbConnection; }
    // Runs statements on the file beside the program's connection.
    bool Run(const QByteArray &sql) const { return fixture::RunSql(m_path, sql); }
    // A folder for templates of the test's own, as the program's folder.
    QString ProgramFolderWith(const QString &templateName, const fixture::TemplateParts &parts)
    {
        const QString program = m_dir.filePath(QStringLiteral("program"));
        vlt::SetProgramFolder(program);
        return fixture::WriteTemplate(program + QStringLiteral("/Templates/") + templateName, parts) ? program : QString();
    }

    // The main part of the document shown last.
    bool Shown(pugi::xml_document &xml) const { return !processor->shown.isEmpty() && fixture::ParseMain(xml, processor->shown); }

    std::shared_ptr<fixture::FakeWordProcessor> processor;

private:
    QTemporaryDir m_dir;
    QString m_path;
    bool m_ok = false;
};

// A Setup with the reservations added.
inline std::unique_ptr<Setup> Start(const std::vector<Reservation> &reservations)
{
    auto setup = std::make_unique<Setup>();
    if (setup->IsOpen()) {
        for (const Reservation &r : reservations)
            Add(r);
    }
    return setup;
}

// After a printout: the hourglass is gone, also after a failure.
inline bool HourglassGone()
{
    return !vlt::forms::BusyCursor::Active() && !QGuiApplication::overrideCursor();
}

// The texts of the body's paragraphs outside tables.
inline QStringList BodyParagraphs(const pugi::xml_document &xml)
{
    QStringList texts;
    for (pugi::xml_node p : xml.document_element().child("w:body").children("w:p"))
        texts.append(fixture::ParagraphText(p));
    return texts;
}

// The document kept in the artifacts folder as <name>.docx, and the picture
// of its first page as <name>.png; false with the reason when that fails.
inline bool KeepWithPicture(const QByteArray &docx, const QString &name, QString *why)
{
    const QString base = QStringLiteral(VLT_ARTIFACTS_DIR "/") + name;
    if (!fixture::WriteFile(base + QStringLiteral(".docx"), docx)) {
        *why = QStringLiteral("the artifacts folder can't be written");
        return false;
    }
    return fixture::DrawFirstPage(base + QStringLiteral(".docx"), base, why);
}

} // namespace listfixture

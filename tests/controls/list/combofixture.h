#pragma once
// A database from the delivered schema with a few more durations (texts with
// an apostrophe, a percent sign and an underscore), and a form holding one
// kv_Combo over tbl_Durations ordered by minutes, as the reservation editor
// sets it up. The kv_Command library comes from the staged program folder.

#include <QApplication>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QtTest>

#include "controls/list/keyinput.h"
#include "controls/list/kvcombo.h"
#include "core/lib/schemafixture.h"
#include "platform/base/progpath.h"

Q_DECLARE_METATYPE(vlt::Variant)

namespace fixture {

// The durations in the combo's order (by minutes): key and text.
inline const QList<QPair<int, QString>> &Durations()
{
    static const QList<QPair<int, QString>> rows{
        {1, QStringLiteral("30 Minuten")},  {2, QStringLiteral("1 Stunde")},    {3, QStringLiteral("1.5 Stunden")},
        {4, QStringLiteral("2 Stunden")},   {5, QStringLiteral("3 Stunden")},   {6, QStringLiteral("4 Stunden")},
        {7, QStringLiteral("5 Stunden")},   {8, QStringLiteral("6 Stunden")},   {9, QStringLiteral("7 Stunden")},
        {10, QStringLiteral("8 Stunden")},  {11, QStringLiteral("9 Stunden")},  {12, QStringLiteral("10 Stunden")},
        {13, QStringLiteral("1 Tag")},      {14, QStringLiteral("Kunde's Wahl")}, {15, QStringLiteral("100% Zeit")},
        {16, QStringLiteral("1_2 Tage")},
    };
    return rows;
}

inline bool MakeComboDatabase(const QString &path)
{
    if (!MakeDatabase(path))
        return false;
    UseDatabase(path);
    Exec(QStringLiteral("INSERT INTO tbl_Durations (DurationID, DurationText, Minutes) VALUES "
                        "(14, 'Kunde''s Wahl', 2000), (15, '100% Zeit', 3000), (16, '1_2 Tage', 4000)"));
    return true;
}

// A shown form with one combo of 200 x 21 pixels at (10, 10).
struct ComboForm
{
    QWidget form;
    vlt::kv_Combo *combo = nullptr;

    ComboForm()
    {
        form.resize(320, 200);
        combo = new vlt::kv_Combo(&form);
        combo->setGeometry(10, 10, 200, 21);
        combo->SetSQLSelect(QStringLiteral("SELECT * FROM tbl_Durations"));
        combo->SetBoundID(QStringLiteral("DurationID"));
        combo->SetBoundText(QStringLiteral("DurationText"));
        combo->SetSQLOrder(QStringLiteral("Minutes"));
        combo->SetDropDownHeight(120);
        combo->SetRowHeight(20);
        form.show();
        QApplication::setActiveWindow(&form);
    }
};

// Types characters one by one.
inline void Type(QWidget *w, const QString &text)
{
    for (const QChar c : text)
        Press(w, c.isLetterOrNumber() ? int(c.toUpper().unicode()) : Qt::Key_unknown, Qt::NoModifier, QString(c));
}

} // namespace fixture

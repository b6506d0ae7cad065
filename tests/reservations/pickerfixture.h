#pragma once
// What the picker tests share: a database made from the delivered schema, the
// texts the pickers show, a fixed clock, and work pages that record the calls
// the pickers make on them.

#include "core/lib/globals.h"
#include "core/lib/rules.h"
#include "core/lib/schemafixture.h"
#include "core/lib/texts.h"
#include "platform/base/oledate.h"
#include "platform/base/progpath.h"
#include "platform/forms/form.h"
#include "platform/forms/pics.h"
#include "platform/forms/pushbutton.h"
#include "reservations/dateselector.h"
#include "reservations/timeselect.h"

#include <QStringList>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>

namespace pickers {

// A fresh schema database as the program's connection; closed at the end.
class Database
{
public:
    Database()
    {
        const QString path = m_dir.filePath(QStringLiteral("data.mdb"));
        m_ok = m_dir.isValid() && fixture::MakeDatabase(path);
        if (m_ok)
            fixture::UseDatabase(path);
        m_path = path;
    }
    ~Database() { fixture::CloseDatabase(); }
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    bool IsOpen() const { return m_ok && vlt::G().DbConnection; }
    // Runs statements on the file beside the program's connection.
    bool Run(const QByteArray &sql) const { return fixture::RunSql(m_path, sql); }

private:
    QTemporaryDir m_dir;
    QString m_path;
    bool m_ok = false;
};

// The texts of the pickers, as the German language file has them.
inline void SetPickerTexts()
{
    vlt::ClearTexts();
    vlt::SetText(1, QStringLiteral("Alle Räume"));
    vlt::SetText(27, QStringLiteral("Ruhetag"));
    vlt::SetText(81, QStringLiteral("Heute"));
    vlt::SetText(82, QStringLiteral("Ganze Serie"));
    vlt::SetText(83, QStringLiteral("Nur dieser Termin"));
    vlt::SetText(173, QStringLiteral("Jetzt"));
    vlt::SetText(174, QStringLiteral("Ganzer Tag"));
    vlt::SetText(195, QStringLiteral("Mittag"));
    vlt::SetText(196, QStringLiteral("Nachmittag"));
    vlt::SetText(197, QStringLiteral("Abend"));
}

// The pictures the picture generator staged in the program folder.
inline bool UseStagedPictures()
{
    vlt::SetProgramFolder(QStringLiteral(VLT_DIST_DIR));
    vlt::forms::Pics::ClearCache();
    return vlt::forms::Pics::Has(QStringLiteral("pic_DayNormal"));
}

// The selection button of a menu that carries the key; nullptr for none.
inline vlt::forms::PushButton *ButtonWithTag(const vlt::ButtonMenu &menu, const QString &tag)
{
    for (int i = 1; i < menu.btn_Select.size(); ++i)
        if (menu.btn_Select[i]->Tag() == tag)
            return menu.btn_Select[i];
    return nullptr;
}

// Breaks a read until the guard it returns ends.
using Breakage = std::function<std::shared_ptr<void>()>;

// The pickers' clock stands at the moment given while the guard lives.
class FixedClock
{
public:
    explicit FixedClock(double serial)
        : m_previous(vlt::SetPickerClock([serial] { return serial; }))
    {
    }
    ~FixedClock() { vlt::SetPickerClock(m_previous); }
    FixedClock(const FixedClock &) = delete;
    FixedClock &operator=(const FixedClock &) = delete;

private:
    vlt::PickerClock m_previous;
};

// Shows the form modally; act ends the showing as the user would.
template<class F>
void ShowModal(F &form, const std::function<void(F &)> &act)
{
    const vlt::forms::ModalHandler previous =
        vlt::forms::SetModalHandler([&](vlt::forms::Form &shown) { act(static_cast<F &>(shown)); });
    form.ShowModal();
    vlt::forms::SetModalHandler(previous);
}

// The two work pages as the pickers reach them: every call is logged as
// "<mode>:RefreshTimeFilter(<timeMode>)" or "<mode>:SetVenue(<id>,<text>)",
// and with a watch set, whether the picker was still loaded at the call.
class RecordingViews
{
public:
    RecordingViews()
        : m_previous(vlt::SetPickerViews([this](int mode) -> vlt::PickerView * {
              return mode == 1 || mode == 2 ? &m_pages[mode - 1] : nullptr;
          }))
    {
        for (int i = 0; i < 2; ++i) {
            m_pages[i].mode = i + 1;
            m_pages[i].owner = this;
        }
    }
    ~RecordingViews() { vlt::SetPickerViews(m_previous); }
    RecordingViews(const RecordingViews &) = delete;
    RecordingViews &operator=(const RecordingViews &) = delete;

    QStringList calls;
    std::function<bool()> pickerLoaded;
    QList<bool> loadedAtCall;

private:
    struct Page : vlt::PickerView
    {
        int mode = 0;
        RecordingViews *owner = nullptr;
        void RefreshTimeFilter(int timeMode) override
        {
            Note(QStringLiteral("%1:RefreshTimeFilter(%2)").arg(mode).arg(timeMode));
        }
        void SetVenue(int venueID, const QString &venueText) override
        {
            Note(QStringLiteral("%1:SetVenue(%2,%3)").arg(mode).arg(venueID).arg(venueText));
        }
        void Note(const QString &call)
        {
            owner->calls.append(call);
            if (owner->pickerLoaded)
                owner->loadedAtCall.append(owner->pickerLoaded());
        }
    };
    Page m_pages[2];
    vlt::PickerViewLookup m_previous;
};

} // namespace pickers

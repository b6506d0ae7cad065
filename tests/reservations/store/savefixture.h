#pragma once
// What the tests of the reservation save share: the setting a save reads
// (the German locale, the user it stamps, the texts of its display columns).

#include "core/lib/globals.h"
#include "core/lib/texts.h"
#include "platform/base/vlocale.h"

namespace savefixture {

inline void PrepareSetting()
{
    vlt::VLocale::Pin(QStringLiteral("de_DE"));
    vlt::G().CurrentUserName = QStringLiteral("Anna Admin");
    vlt::SetText(1100, QStringLiteral("Storniert"));
    vlt::SetText(1300, QStringLiteral(", @1 Reservationen"));
}

} // namespace savefixture

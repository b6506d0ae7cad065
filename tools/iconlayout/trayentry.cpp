#include "tools/iconlayout/trayentry.h"

#include "tools/iconlayout/common.h"

#include <cstdio>

namespace layvault {

// Not built yet: the tray program and the options dialog say so and end.
int RunTray()
{
    std::fprintf(stderr, "Layvault: %s\n",
                 qPrintable(PickLangText(QStringLiteral("Das Tray-Programm ist in dieser Version nicht enthalten."),
                                         QStringLiteral("The tray program is not part of this version."))));
    return ExitOK;
}

void OptionsAction()
{
    std::fprintf(stderr, "Layvault: %s\n",
                 qPrintable(PickLangText(QStringLiteral("Der Optionen-Dialog ist in dieser Version nicht enthalten."),
                                         QStringLiteral("The options dialog is not part of this version."))));
}

} // namespace layvault

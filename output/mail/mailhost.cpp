/*
 * Keeps one mail host per run in a function-local static. It is made on demand by the set factory,
 * or by the desktop one when no factory is set, and setting a factory drops the kept host.
 */
#include "output/mail/mailhost.h"

#include "core/lib/texts.h"
#include "output/mail/desktopmail.h"

namespace vlt::mail {

namespace {

struct HostState
{
    MailHostFactory factory;
    std::shared_ptr<MailHost> host;
};

HostState &State()
{
    static HostState state;
    return state;
}

} // namespace

MailHost &CurrentMailHost()
{
    HostState &s = State();
    if (!s.host) {
        std::shared_ptr<MailHost> made = s.factory ? s.factory() : CreateDesktopMailHost();
        if (!made)
            throw MailError(GetText(1020));
        // Stored only after a successful make, so a failed make is tried again on the next call.
        s.host = std::move(made);
    }
    return *s.host;
}

MailHostFactory SetMailHostFactory(MailHostFactory factory)
{
    HostState &s = State();
    MailHostFactory previous = std::move(s.factory);
    s.factory = std::move(factory);
    s.host.reset();
    return previous;
}

} // namespace vlt::mail

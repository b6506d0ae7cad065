#pragma once
// A window whose load reads the database, loaded as one opening
// (core/lib/openingreads.h): when another workstation's lock stopped one of
// its reads it does not open, and the user is told what could not be read.
//
//   if (auto *editor = LoadForOpening<frm_EditorCustomer>(frm_EditorCustomer::kReadWhat))
//       editor->ShowModeless(forms::MainWindow());

#include "core/lib/openingreads.h"
#include "platform/forms/form.h"

namespace vlt {

// The form F loaded for showing; nullptr, the form unloaded again and the
// user told, when a lock stopped a read of its load. what names what it
// reads. A form already loaded comes as it is. A form that can be discarded
// (an editor) goes without the duties of one that was used.
template<class F>
F *LoadForOpening(int what)
{
    OpeningReads reads(what);
    F &form = forms::Get<F>();
    if (!reads.Stopped())
        return &form;
    if constexpr (requires { form.Discard(); })
        form.Discard();
    else
        form.Unload();
    reads.TellStopped();
    return nullptr;
}

} // namespace vlt

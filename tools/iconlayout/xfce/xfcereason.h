#pragma once
// The language of the reasons this library gives when something fails. The
// tool's language option lies above the library, so its caller sets the
// language before each operation; English until it does. Names, paths,
// process numbers and the system's own error texts stay as they are.

#include <QString>

namespace layvault::xfce {

// 0 German, anything else English (the tool's Lang()).
void SetReasonLanguage(int lang);

// german or english, in the language set.
QString PickReason(const QString &german, const QString &english);

} // namespace layvault::xfce

#pragma once
// Files in the profile format: "[Section]" lines followed by "key=value" lines,
// read and written as the private-profile functions of the old platform did.
// Section and key names match without regard to letter case; blanks around
// names and values don't count, and one pair of quotes around a value is dropped.
// Lines are in the ANSI code page; a line that needs a character outside it is
// written in UTF-8 instead, and each line is read by its own encoding.

#include <QString>

namespace vlt {

// The value of key in section, or defaultValue when the file, the section or
// the key is missing. A key that is there with an empty value gives "".
QString ReadProfileString(const QString &path, const QString &section, const QString &key,
                          const QString &defaultValue = QString());

// Sets key in section to value: creates the file, the section or the key as
// needed, replaces the key's line when it is there and keeps every other line
// byte for byte. The file is replaced whole or not at all. False when the file
// can't be read or written, or when a name is unusable (empty, or holding
// "]", "=" or a line break), or the value holds a line break.
bool WriteProfileString(const QString &path, const QString &section, const QString &key,
                        const QString &value);

} // namespace vlt

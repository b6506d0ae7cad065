#pragma once
// The control registry of a program folder: the file "controls.json" in it, a
// JSON object that maps each ProgID to the library file that serves it, as a
// path relative to the program folder, so that a copied folder works as it is.
// Control libraries write and remove their own entries (RegisterServer,
// UnregisterServer); the build runs them through vlt_regsvr.

#include <QString>
#include <QStringList>

namespace vlt {

QString ControlRegistryFile(const QString &programFolder);

// Letters, digits and "_" in two or three parts joined by ".", not starting with a digit.
bool IsProgID(const QString &progId);

// The absolute path of the library registered for progId (letter case
// ignored), or "" with *error when the registry is missing or broken, the
// ProgID is not registered, or its entry leaves the program folder.
QString RegisteredLibrary(const QString &programFolder, const QString &progId, QString *error);

// Enters each ProgID with library (a file inside programFolder), replacing
// earlier entries of the same ProgIDs. One locked read-modify-write of the
// file, written whole: parallel registrations lose nothing, and a broken
// registry file is left as it is and reported.
bool RegisterControls(const QString &programFolder, const QStringList &progIds, const QString &library,
                      QString *error);
// Removes the entries of progIds that name library; entries another library
// has taken over stay.
bool UnregisterControls(const QString &programFolder, const QStringList &progIds, const QString &library,
                        QString *error);

} // namespace vlt

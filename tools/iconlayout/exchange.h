#pragma once
// The exchange file (.lyv): a header line, option lines "[Opt]<name> <value>"
// and layout lines "[<width>x<height>]<value> <icon name>", CR LF, UTF-8.

#include <QString>
#include <QtGlobal>

namespace layvault {

// Longest path this platform takes; names the tool caps are capped by it.
constexpr int PathMax = 4096;

// Whether the export writes the option lines (the export dialog sets it).
bool &ExportOptions();

// The header the writer puts first: "Layvault Version " and the program's version.
QString ExchangeHeader();

// Writes every main layout (and the options when ExportOptions()).
// 0 written; 9 the file can't be written; 1-3 the store can't be read.
int ExportLayoutsToFile(const QString &fileName);

// Reads a file into the options and the layouts. The whole file is checked
// before anything changes: on any code but 0 the store and the options stay
// as they were. A layout value replaces its icon's stored value under either
// form of the icon's name (DesktopHost::layoutName) and is kept under
// today's; values of icons the file does not name stay. 1 no header, 2 no
// "]", 3 no blank after the section, 4 a bad number, 5 a line not starting
// with "[", 6 an unknown section, 7 the store can't be written, 9 the file
// can't be read (or a line is too long).
int ImportLayoutsFromFile(const QString &fileName);

// The integer syntax of the file: blanks, then a signed decimal number or a
// hexadecimal one after "$", "x", "X", "0x" or "0X"; nothing after it.
bool ParseLyvInteger(const QString &text, qint64 &value);
// "<number>x<number>" by that syntax.
bool IsResolutionName(const QString &name);
// "Layvault_<yyyymmdd>[n].lyv": the first such name not present in folder.
QString DefaultExportFileName(const QString &folder);
// Whether the layout key (or "<resolution>\<backup>") exists.
bool LayoutKeyExists(const QString &path);

} // namespace layvault

#pragma once
// Texts of the files written in the Windows ANSI code page (Windows-1252).

#include <QByteArray>
#include <QString>

namespace vlt {

// Bytes of a text file: a UTF-8 byte order mark, or bytes that are valid UTF-8
// and hold non-ASCII characters, read as UTF-8 (without the mark); anything
// else as Windows-1252.
QString DecodeAnsi(const QByteArray &bytes);

// Bytes read as Windows-1252, one character per byte, whatever they are; the
// five bytes the code page leaves unassigned become the C1 controls of the
// same value, as Windows itself converts them.
QString DecodeWindows1252(QByteArrayView bytes);

// Windows-1252 bytes of a text; a character the code page lacks becomes "?".
QByteArray EncodeAnsi(const QString &text);

} // namespace vlt

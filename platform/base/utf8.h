#pragma once
// The one test of whether bytes are UTF-8, for every reader of text files
// that may be UTF-8 or Windows-1252 (backups, language and settings files,
// layout exchange files).

#include <QByteArrayView>

namespace vlt {

// The offset of the first byte that is no part of a well-formed UTF-8
// sequence (overlong forms, surrogates and code points past U+10FFFF
// included), -1 when all are. *beyondAscii (when given): whether the bytes
// hold one from 0x80 on up to there.
qsizetype FirstInvalidUtf8(QByteArrayView bytes, bool *beyondAscii = nullptr);

// Whether the bytes are valid UTF-8 and hold a character beyond ASCII: the
// bytes that read as UTF-8 and as Windows-1252 alike, but differently.
bool ReadsAsUtf8(QByteArrayView bytes);

} // namespace vlt

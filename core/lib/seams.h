#pragma once
// The program's library fills the seams of the layers below it: the text
// table of the active language and the wording of errors
// (platform/base/seams.h), and the way the lists open their queries
// (platform/db/programqueries.h).

namespace vlt {

// Installs them; the same again changes nothing. Runs when the program's
// global state is first made and when the first text is stored, so the
// program, its tools and every test that uses this library have them before
// a list opens a query or a text is read.
void InstallCoreSeams();

} // namespace vlt

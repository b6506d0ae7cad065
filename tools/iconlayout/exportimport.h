#pragma once
// The export and import commands: their file dialogs, questions and results.

namespace layvault {

// Offers to save a changed desktop first, asks for the file (with the choice
// to leave the options out) and writes it.
void ExportAction();
// Reads State().ImportFileName, or a file the user picks, into the store;
// then offers to restore the imported layout of this resolution.
void ImportAction();

} // namespace layvault

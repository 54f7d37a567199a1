// The three folder-level ZIP operations the rest of the program calls.
// Folders end with '/'.
#pragma once

#include <QString>

namespace oka {

// Deletes every plain file of `dossier`, one at a time, letting pending
// window events run between deletions. Sub-folders and their content are
// left alone; a file that cannot be deleted stays and the others go on.
// An empty path does nothing. Returns true when no plain file is left.
bool VideDossier(const QString& dossier);

// Empties `dossier`, then extracts every entry of the archive into it
// (hourglass shown meanwhile). Returns the extraction's code (0: every entry
// written); callers look for the files instead. An archive that is missing
// or not a ZIP leaves the folder empty.
int ExtraitArchive(const QString& dossier, const QString& archive);

// Packs the plain files of `dossier` and of its sub-folders into `archive`,
// stored under their bare names, deflated at level 5 (hourglass shown
// meanwhile). Returns the packing's code (0: success); callers test that the
// archive file exists instead. An empty folder path packs nothing.
int CompresseDossier(const QString& dossier, const QString& archive);

} // namespace oka

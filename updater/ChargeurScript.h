// The updater's script loader: reads a whole text file as its non-empty
// lines, each followed by CR LF (installation scripts, rw_ftp.dat).
#pragma once

#include <QString>

namespace oka {

// Files larger than this are not loaded: the loader then ends the program.
inline constexpr qint64 TAILLE_MAX_SCRIPT = 64ll * 1024 * 1024;

enum class Chargement { Lu, Absent, Echec };

// The file's non-empty lines (Windows-1252; a line ends at CR LF, CR or LF),
// each followed by CR LF, in `texte`. Absent when the file cannot be opened
// (texte empty); Echec when it is too large or its reading fails.
Chargement ChargeScript(const QString& chemin, QString& texte);

// The loader as the program uses it: on Echec it shows, with a stop icon and
// the title "Arrêt du programme", that the file is too long, and returns
// false: the caller then ends the program, between two steps (no file is
// being copied at that moment). A file that cannot be opened gives "" and true.
bool Fn_ChargeScript(const QString& chemin, QString& texte);

} // namespace oka

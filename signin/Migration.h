// Conversion of the pupil data of the two earlier releases into today's
// group and pupil records. No old file is deleted or renamed away before its
// converted form has been written.
#pragma once

#include <QString>

namespace oka {

class Contexte;

// One old result line ("[date]...|[exo]...|[detail]...|[note]...") as a
// result entry; the converted line ends with "|".
QString ConvertitLigneResultat(const QString& ligne);

// eleves.txt and its GG_bilans.txt files, then param.dat. False when a
// record could not be written (the old files are then kept).
bool ConvertitFormatAncien(const Contexte& ctx);
// GG_grp.txt and the GGSS_elv.txt records with lower-case keys, then param.dat.
bool ConvertitFormatIntermediaire(const Contexte& ctx);
// param.dat into param.txt.
bool ConvertitParametres(const Contexte& ctx);

} // namespace oka

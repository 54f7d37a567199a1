// CSV exports: the separator chosen in the settings and the row conversion
// shared by every export (book list, group results, pupil histogram).
#pragma once

#include <QString>

namespace oka {

class Contexte;

// The separator for a stored [SEPARATEUR] value: "0" or empty a tab, "1" a
// comma, "2" a semicolon, "3" a vertical bar; any other value is the
// separator text itself.
QString SeparateurCSV(const QString& valeur);
// The separator of param.txt of the establishment folder.
QString SeparateurCSV(const Contexte& ctx);

// A row prepared with "|" between its fields, made ready to write with the
// separator `sep`, in this order: for a comma every "," becomes " ;"; for a
// semicolon every " ;" becomes ","; for a tab every tab becomes " ; "; then
// every "|" becomes the separator. No field is quoted; no line end is added.
QString LigneCSV(const QString& rangee, const QString& sep);

} // namespace oka

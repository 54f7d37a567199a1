// The one-page PDF reports of the results windows, "Bilan.pdf" in the
// documents folder: the group's ranking and a pupil's results, each line
// with its text and a horizontal bar as long as its percentage, coloured by
// band. One writer instance per report, public members only.
#pragma once

#include <QString>
#include <QStringList>

namespace oka {

class Contexte;

inline const QString NOM_BILAN_PDF = QStringLiteral("Bilan.pdf");

// The packed colour (R + 256 G + 65536 B) of a bar of value v: red 0-19,
// magenta 20-39, yellow 40-59, green 60-79, cyan otherwise.
double CouleurBandePDF(int v);

// The nearest whole number of a text read as a number (Val-style).
int EntierProche(const QString& texte);

// The group report: the window's caption at (20, 45) in Helvetica-Bold 16,
// the selected statistic's name at (160, 65) in Helvetica 14, then from
// y = 115 one row every 10 points from the last line of `items` upwards, 70
// rows at most, and the author's web address in Helvetica-Oblique 10, 15
// points under the line after the last row. False when the file could not
// be written.
bool EcritBilanGroupePDF(const Contexte& ctx, const QString& chemin, const QString& legende,
                         const QString& statistique, const QStringList& items);

// The pupil report: the pupil's name at (20, 45), the caption at (160, 61),
// rows from y = 105 starting at the page position + 20 (at most the last
// line) and going to the older results, 70 at most, then `total` at
// (176, y) and the web address at (20, y + 5), y being the line after the
// last row.
bool EcritBilanElevePDF(const Contexte& ctx, const QString& chemin, const QString& nomEleve,
                        const QString& legende, const QStringList& items, int position, const QString& total);

// The question asked once the report is written.
QString QuestionOuvrirPDF(const QString& dossier);

} // namespace oka

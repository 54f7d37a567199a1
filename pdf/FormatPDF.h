// Number and text forms of the PDF writer's output. Numbers never depend on
// the regional settings: "." is always the decimal separator.
#pragma once

#include <QByteArray>
#include <QString>

namespace oka::pdf {

// Exactly `decimales` decimals, at least one integer digit, "-" when the
// written value is negative (a value that rounds to zero is written without
// a sign).
QByteArray fixe(double v, int decimales);
void ajouteFixe(QByteArray& sortie, double v, int decimales);
// Shortest decimal form of 15 significant digits, without exponent
// (595.28, 612, 842).
QByteArray court(double v);
QByteArray entier(long long n);
// The integer nearest to v, halves to even.
long long arrondi(double v);

// The Windows-1252 bytes of a text (a character without a byte becomes '?').
QByteArray en1252(const QString& texte);
// "\" -> "\\", "(" -> "\(", ")" -> "\)", for a text written between parentheses.
QByteArray echappe(const QByteArray& octets);

} // namespace oka::pdf

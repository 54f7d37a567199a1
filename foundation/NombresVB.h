// Number and date habits of the stored files, in one place.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

namespace oka {

// Numeric value of a text: leading blanks skipped, reading stops at the first
// character that cannot belong to a number; empty or non-numeric gives 0.
double Val(const QString& texte);
// Val, truncated toward zero to a whole number (saturating).
long long ValEntier(const QString& texte);
// A flag of a stored file: true when the number it holds is not zero
// ("1", "-1", "0.5", ".5", "2"), false when it is zero, empty or not a
// number. Every yes/no value read from a file goes through it.
bool Drapeau(const QString& texte);
// Whole number written with a leading blank for the sign place (" 4", "-4").
QString StrVB(long long n);
// The print-statement form of an integer: sign place, digits, trailing blank.
QString PrintVB(long long n);
// Rounding halves to the even neighbour, and halves away from zero.
long long ArrondiPair(double x);
long long ArrondiLoinDeZero(double x);
// Zero-padded fixed-width whole number ("00", "035").
QString Chiffres(long long n, int largeur);
// A decimal number written without blanks, '.' before decimals ("75", "7.5").
QString DecimalSimple(double x);
// Dates.
QString DateAAAAMMJJ(const QDate& d);
QString DateJJMMAAAA(const QDate& d, QChar separateur = QLatin1Char('/'));
QDate DepuisAAAAMMJJ(const QString& texte);
// Days since 30 December 1899.
double JoursDepuis1899(const QDate& d);
// A date and time as days since 30 December 1899 in local time, the time of
// day as the fraction (noon of 31 December 1899 is 1.5).
double JoursDepuis1899(const QDateTime& t);
// The local date and time of a day count since 30 December 1899 (the
// fraction is the time of day, to the millisecond).
QDateTime DateHeureDepuisJours1899(double jours);
QDate DepuisJours1899(double jours);

} // namespace oka

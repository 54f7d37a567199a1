// The text scrambler: keeps casual readers out of stored passwords and of the
// depot-server parameters. Texts and keys are handled as Windows-1252 bytes.
#pragma once

#include <QByteArray>
#include <QString>

namespace oka {

QByteArray TransformeTexte(const QByteArray& texte, const QByteArray& cle);
QString TransformeTexte(const QString& texte, const QString& cle);
QString CrypteTexte(const QString& clair, const QString& cle);
QString DecrypteTexte(const QString& stocke, const QString& cle);
// Prefix length for a key: its length / 3 rounded to the nearest whole number.
int LongueurPrefixe(const QString& cle);

} // namespace oka

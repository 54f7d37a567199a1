// Small fixtures of the results tests: result entry lines, pupil files and
// groups written into a test establishment, and a real CSV reader.
#pragma once

#include "Bilans.h"
#include "DossierTest.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace oka::test {

// "[DT]date|[FC]code|[DET]detail|[SC]score".
inline QString entree(const QString& date, const QString& code, const QString& detail, const QString& score)
{
    return QStringLiteral("[DT]") + date + QStringLiteral("|[FC]") + code + QStringLiteral("|[DET]") + detail
        + QStringLiteral("|[SC]") + score;
}
// A sheet of archive oka6_NNNN.zip, pass and chapter, day d of March 2012.
inline QString feuille(int jour, const QString& numero, int passe, int chapitre, int score,
                       const QString& detail = QStringLiteral("j0-"))
{
    return entree(QStringLiteral("201203%1").arg(jour, 2, 10, QLatin1Char('0')),
                  QString::number(passe) + QStringLiteral("%1").arg(chapitre, 2, 10, QLatin1Char('0'))
                      + QStringLiteral("oka6_") + numero + QStringLiteral(".zip"),
                  detail, QString::number(score));
}

// Writes a pupil file GGSS_elv.txt (Windows-1252, CR LF).
void ecritEleve(DossierTest& d, const QString& groupe, int eleve, const QString& nom, const QStringList& lignes);
// Writes GG___grp.txt with that name.
void ecritGroupe(DossierTest& d, const QString& groupe, const QString& nom);
// Writes index.txt with these (archive, title) pairs.
void ecritIndex(DossierTest& d, const QList<QPair<QString, QString>>& titres);

// Every file of the establishment folder with its bytes, to check that
// nothing was changed.
QMap<QString, QByteArray> instantane(const QString& dossier);

// The rows of a CSV file as Python's csv module reads them (Windows-1252,
// the separator given, no quoting); each row a list of fields. Checks that
// every line ends with CR LF.
QList<QStringList> litCSV(const QString& chemin, const QString& separateur);

} // namespace oka::test

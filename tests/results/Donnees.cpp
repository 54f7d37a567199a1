#include "Donnees.h"

#include "Enregistrement.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <gtest/gtest.h>

namespace oka::test {

void ecritEleve(DossierTest& d, const QString& groupe, int eleve, const QString& nom, const QStringList& lignes)
{
    QString t = QStringLiteral("[_NOM]") + nom + CRLF + QStringLiteral("[_AFA]") + CRLF + QStringLiteral("[_MOP]") + CRLF;
    for (const QString& l : lignes)
        t += l + CRLF;
    d.ecrit(d.ctx().dossierEtablissement + groupe + QStringLiteral("%1_elv.txt").arg(eleve, 2, 10, QLatin1Char('0')), t);
}

void ecritGroupe(DossierTest& d, const QString& groupe, const QString& nom)
{
    d.ecrit(d.ctx().dossierEtablissement + groupe + QStringLiteral("___grp.txt"),
            QStringLiteral("[NOM]") + nom + CRLF + QStringLiteral("[MOT_PASSE_ELEVE]0") + CRLF + QStringLiteral("[NBP]060")
                + CRLF + QStringLiteral("[ABANDON]0") + CRLF);
}

void ecritIndex(DossierTest& d, const QList<QPair<QString, QString>>& titres)
{
    QString t;
    for (const auto& [archive, titre] : titres)
        t += QStringLiteral("[otitre]") + titre + QStringLiteral("|[oauteur]Auteur|[oniveau]CM1|[qdate]01/01/2012|[qauteur]Moi|[fichier]")
            + archive + CRLF;
    d.ecrit(d.ctx().dossierExercices + QStringLiteral("index.txt"), t);
}

QMap<QString, QByteArray> instantane(const QString& dossier)
{
    QMap<QString, QByteArray> r;
    for (const QString& n : QDir(dossier).entryList(QDir::Files)) {
        QFile f(dossier + n);
        if (f.open(QIODevice::ReadOnly))
            r.insert(n, f.readAll());
    }
    return r;
}

QList<QStringList> litCSV(const QString& chemin, const QString& separateur)
{
    QFile f(chemin);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << chemin.toStdString();
    const QByteArray octets = f.readAll();
    for (qsizetype i = 0; i < octets.size(); ++i)
        if (octets[i] == '\n' && (i == 0 || octets[i - 1] != '\r'))
            ADD_FAILURE() << "LF sans CR à " << i;
    EXPECT_TRUE(octets.isEmpty() || octets.endsWith("\r\n"));

    // A one-character separator goes through Python's csv module; a longer
    // one (the separator setting can be any text) through a plain split, as
    // the spreadsheets' "other separator" does.
    const char* script = R"(
import csv, json, sys
sep = sys.argv[2]
csv.field_size_limit(sys.maxsize)
with open(sys.argv[1], newline='', encoding='cp1252') as f:
    if len(sep) == 1:
        rows = list(csv.reader(f, delimiter=sep, quoting=csv.QUOTE_NONE, lineterminator='\r\n'))
    else:
        rows = [l.split(sep) for l in f.read().split('\r\n')[:-1]]
sys.stdout.write(json.dumps(rows))
)";
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(script), chemin, separateur});
    EXPECT_TRUE(p.waitForFinished(60000));
    const QByteArray sortie = p.readAllStandardOutput();
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    QList<QStringList> rangs;
    for (const QJsonValue& r : QJsonDocument::fromJson(sortie).array()) {
        QStringList champs;
        for (const QJsonValue& c : r.toArray())
            champs << c.toString();
        rangs << champs;
    }
    return rangs;
}

} // namespace oka::test

// Small helpers of the updater's tests: an application folder with its MAJ/
// and buffer, script lines, update archives packed with the program's own
// ZIP layer, file dates, and a fixed clock.
#pragma once

#include "Contexte.h"
#include "DossierTest.h"
#include "EncapsulationZIP.h"
#include "Fichiers.h"
#include "Installation.h"
#include "Journal.h"
#include "NombresVB.h"
#include "ccZip.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QStringList>
#include <gtest/gtest.h>

namespace oka::test {

inline const QChar SEP(0x00AC);   // "¬"

// 14 March 2026, 10:30:00 local time: the moment of every test installation.
inline QDateTime instantTest()
{
    return QDateTime(QDate(2026, 3, 14), QTime(10, 30, 0));
}
inline Horloge horlogeTest()
{
    return [] { return instantTest(); };
}

inline QString ligneEntete(const QString& date, const QString& nombre, const QString& commentaire)
{
    return "[DATE]" + date + SEP + "[NOMBRE]" + nombre + SEP + "[COMMENTAIRE]" + commentaire;
}
inline QString ligneSuppression(const QString& chemin)
{
    return "[SUPPRIME]" + chemin;
}
inline QString ligneFichier(const QString& fichier, const QString& chemin, double jours)
{
    return "[FICHIER]" + fichier + SEP + "[CHEMIN]" + chemin + SEP + "[DATE]" + DecimalSimple(jours);
}

// Sets a file's last-modified time.
inline void dateFichier(const QString& chemin, const QDateTime& quand)
{
    QFile f(chemin);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite)) << chemin.toStdString();
    ASSERT_TRUE(f.setFileTime(quand, QFileDevice::FileModificationTime));
}

// An application folder for the updater: MAJ/ and its buffer MAJ/Tampon/.
class DossierMAJ {
public:
    DossierMAJ()
    {
        DossiersActualiseur(d.ctx(), d.racine());
        QDir().mkpath(d.ctx().dossierTampon);
        d.ctx().config = Configuration::charge(d.ctx().dossierRessources);
    }
    QString racine() const { return d.racine(); }
    QString maj() { return d.ctx().dossierMAJ; }
    QString tampon() { return d.ctx().dossierTampon; }
    Contexte& ctx() { return d.ctx(); }
    // The history of the test year, as lines.
    QStringList historique() const
    {
        QStringList l = d.lit("MAJ/MAJ_Historique_2026.txt").split("\r\n");
        if (!l.isEmpty() && l.last().isEmpty())
            l.removeLast();
        return l;
    }
    // An update archive in MAJ/: the files (name -> content) and, when not
    // null, the script lines joined by CR LF, packed with the ZIP layer.
    QString archive(const QString& nom, const QMap<QString, QByteArray>& fichiers, const QStringList& script,
                    bool avecScript = true)
    {
        const QString src = d.racine() + "src_" + nom + "/";
        QDir(src).removeRecursively();
        QDir().mkpath(src);
        for (auto it = fichiers.begin(); it != fichiers.end(); ++it)
            d.ecritOctets(src + it.key(), it.value());
        if (avecScript)
            d.ecritOctets(src + NOM_SCRIPT, vers1252(script.join("\r\n") + "\r\n"));
        const QString chemin = maj() + nom;
        QFile::remove(chemin);
        {
            // Sub-folders kept in the entry names.
            ccZip z;
            z.Init(chemin);
            z.AddFile(src + "*.*", true, false);
        }
        EXPECT_TRUE(QFileInfo::exists(chemin));
        QDir(src).removeRecursively();
        return chemin;
    }
    // A questionnaire archive of the questionnaires folder with that title.
    void questionnaire(const QString& nom, const QString& titre)
    {
        const QString src = d.racine() + "src_q/";
        QDir(src).removeRecursively();
        d.ecrit(src + "questions.txt", "[____otitre]" + titre + "\r\n[____oauteur]Auteur\r\n[____oniveau]CM1\r\n"
                                           "[____qdate]2026-01-01\r\n[____qauteur]M. Martin\r\n[00__titre]Un\r\n");
        const QString chemin = d.ctx().dossierExercices + nom;
        QFile::remove(chemin);
        CompresseDossier(src, chemin);
        EXPECT_TRUE(QFileInfo::exists(chemin));
        QDir(src).removeRecursively();
    }

    DossierTest d;
};

inline QByteArray litTout(const QString& chemin)
{
    QFile f(chemin);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

} // namespace oka::test

// Small helpers of the updater's tests: an application folder with its MAJ/
// and buffer, script lines, update archives packed with the program's own
// ZIP layer, file dates, and a fixed clock.
#pragma once

#include "Catalogue.h"
#include "Contexte.h"
#include "EtatMAJ.h"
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
#include <QProcess>
#include <QStringList>
#include <gtest/gtest.h>
#include <memory>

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

// The publisher of the updates, as a real one works: a key pair made by
// scripts/signe_maj.sh, and catalogues of the archives of a folder signed by
// it (the script calls the signing tool of the build tree).
class Editeur {
public:
    explicit Editeur(const QString& dossier)
        : fichierCle_(dossier + "editeur.cle")
    {
        QFile::remove(fichierCle_);
        const QString sortie = lance({"cle", fichierCle_});
        EXPECT_TRUE(sortie.startsWith("[CLE_PUBLIQUE_MAJ]")) << sortie.toStdString();
        cle_ = sortie.section('\n', 0, 0).mid(18).trimmed();
    }
    // The public key, 64 hexadecimal digits.
    const QString& cle() const { return cle_; }
    const QString& fichierCle() const { return fichierCle_; }

    // Runs "scripts/signe_maj.sh signe [options] <key> <archives>" and
    // returns its exit status.
    int signe(const QStringList& archives, const QStringList& options = {})
    {
        return lance(QStringList{"signe"} + options + QStringList{fichierCle_} + archives, true);
    }

    // The script's output (or its exit status when `code`).
    QString lance(const QStringList& arguments)
    {
        QProcess p;
        demarre(p, arguments);
        return QString::fromUtf8(p.readAllStandardOutput());
    }
    int lance(const QStringList& arguments, bool)
    {
        QProcess p;
        demarre(p, arguments);
        sortie_ = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }
    const QString& sortie() const { return sortie_; }

private:
    static void demarre(QProcess& p, const QStringList& arguments)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("OKA6_BUILD", DOSSIER_CONSTRUCTION);
        p.setProcessEnvironment(env);
        p.start("/bin/bash", QStringList{SCRIPT_SIGNE_MAJ} + arguments);
        EXPECT_TRUE(p.waitForFinished(30000));
    }
    QString fichierCle_;
    QString cle_;
    QString sortie_;
};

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
    // The publisher's key in the installation's settings, and the
    // catalogue of `archives` (names in MAJ/, in that order for new ones)
    // signed and kept in MAJ/ as a download that accepted it keeps it.
    Editeur& editeur()
    {
        if (!editeur_) {
            editeur_ = std::make_unique<Editeur>(d.racine());
            d.ctx().config.clePubliqueMaj = editeur_->cle();
        }
        return *editeur_;
    }
    void signe(const QStringList& archives, const QStringList& options = {})
    {
        QStringList chemins;
        for (const QString& a : archives)
            chemins << maj() + a;
        // The catalogue before this one, as the publisher's folder holds it.
        if (!catalogue_.isEmpty()) {
            d.ecritOctets(maj() + NOM_CATALOGUE, catalogue_);
            d.ecritOctets(maj() + NOM_SIGNATURE_CATALOGUE, signature_);
        }
        ASSERT_EQ(editeur().signe(chemins, options), 0) << editeur().sortie().toStdString();
        catalogue_ = litOctetsTest(maj() + NOM_CATALOGUE);
        signature_ = litOctetsTest(maj() + NOM_SIGNATURE_CATALOGUE);
        QFile::remove(maj() + NOM_CATALOGUE);
        QFile::remove(maj() + NOM_SIGNATURE_CATALOGUE);
        ASSERT_TRUE(gardeCatalogue(d.ctx(), catalogue_, signature_));
    }
    // The publisher's key written into ressources/configuration.txt, as a
    // package built with it delivers it (for the real program run here).
    void cleDansConfiguration()
    {
        const QString chemin = d.ctx().dossierRessources + "configuration.txt";
        QByteArray t = litOctetsTest(chemin);
        const qsizetype p = t.indexOf("[CLE_PUBLIQUE_MAJ]");
        ASSERT_GE(p, 0);
        const qsizetype fin = t.indexOf("\r\n", p);
        t = t.left(p) + "[CLE_PUBLIQUE_MAJ]" + editeur().cle().toLatin1() + t.mid(fin);
        d.ecritOctets(chemin, t);
        d.ctx().config = Configuration::charge(d.ctx().dossierRessources);
        ASSERT_EQ(d.ctx().config.clePubliqueMaj, editeur().cle());
    }
    const QByteArray& catalogue() const { return catalogue_; }
    const QByteArray& signatureCatalogue() const { return signature_; }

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

private:
    static QByteArray litOctetsTest(const QString& chemin)
    {
        QFile f(chemin);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    std::unique_ptr<Editeur> editeur_;
    QByteArray catalogue_;
    QByteArray signature_;
};

inline QByteArray litTout(const QString& chemin)
{
    QFile f(chemin);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

} // namespace oka::test

#include "ScriptInstallation.h"

#include "Partage.h"

#include "Dossiers.h"
#include "Enregistrement.h"
#include "Fichiers.h"
#include "Interaction.h"
#include "Lanceur.h"
#include "NombresVB.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace oka {

namespace {

const QChar kSeparateurChamps(0x00AC);   // "¬"

QString sansFinal(const QString& chemin)
{
    QString c = chemin;
    while (c.size() > 1 && c.endsWith(QLatin1Char('/')))
        c.chop(1);
    return c;
}

} // namespace

ErreurFichier erreurFichier(int numero)
{
    switch (numero) {
    case 53: return {53, QStringLiteral("Fichier introuvable")};
    case 61: return {61, QStringLiteral("Disque plein")};
    case 70: return {70, QStringLiteral("Permission refusée")};
    case 76: return {76, QStringLiteral("Chemin d'accès introuvable")};
    default: return {75, QStringLiteral("Erreur d'accès Chemin/Fichier")};
    }
}

ErreurFichier erreurSysteme(int e)
{
    switch (e) {
    case ENOENT: return erreurFichier(53);
    case ENOSPC:
    case EDQUOT: return erreurFichier(61);
    case EACCES:
    case EPERM:
    case EROFS: return erreurFichier(70);
    case ENOTDIR: return erreurFichier(76);
    default: return erreurFichier(75);
    }
}

namespace {

// Whether the first `i + 1` parts of a script path name exercices/, MAJ/ or
// ressources/FTP/ of the application folder (any case).
bool dossierDeLInstallation(const QStringList& parties, qsizetype i)
{
    const auto est = [&](qsizetype k, const char* nom) {
        return parties[k].compare(QLatin1String(nom), Qt::CaseInsensitive) == 0;
    };
    if (i == 0)
        return est(0, "exercices") || est(0, "MAJ");
    return i == 1 && est(0, "ressources") && est(1, "FTP");
}

} // namespace

QString cheminDansDossier(const QString& base, const QString& valeur)
{
    const QString v = normaliseSeparateurs(valeur);
    if (v.isEmpty())
        return base;
    if (v.startsWith(QLatin1Char('/')) || v.contains(QLatin1Char(':')))
        return QString();
    for (const QChar c : v)
        if (c.unicode() < 0x20)
            return QString();
    QStringList parties;
    for (const QString& p : v.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (p == QLatin1String(".."))
            return QString();
        if (p != QLatin1String("."))
            parties << p;
    }
    QString courant = base;
    for (qsizetype i = 0; i < parties.size(); ++i) {
        courant = resoutNom(courant, parties[i]);
        // A link could lead anywhere: neither followed nor replaced, unless
        // it is one of the application folder's own folders that the
        // installation made a link (the package links exercices/, MAJ/ and
        // ressources/FTP/ to /var/lib/oka6).
        if (QFileInfo(courant).isSymLink() && !(dossierDeLInstallation(parties, i) && lienDeConfiance(courant)))
            return QString();
        if (i + 1 < parties.size() || v.endsWith(QLatin1Char('/')))
            courant += QLatin1Char('/');
    }
    return courant;
}

bool lectureSeule(const QString& chemin)
{
    const QFileInfo fi(chemin);
    return fi.exists() && !(fi.permissions() & QFileDevice::WriteOwner);
}

ExecuteurScript::ExecuteurScript(QString application, QString tampon, const Journal& historique,
                                 QString melSupport)
    : application_(std::move(application))
    , tampon_(std::move(tampon))
    , historique_(historique)
    , melSupport_(std::move(melSupport))
{
}

void ExecuteurScript::fixeEntreesArchive(const QStringList& entrees)
{
    entrees_.clear();
    for (const QString& e : entrees)
        entrees_ << normaliseSeparateurs(e).toLower();
    sourcesAbsentes_ = 0;
}

QString ExecuteurScript::ligneRefus(const QString& valeur)
{
    return QStringLiteral("> Instruction refusée car le chemin sort du dossier de l'application : ") + valeur;
}

void ExecuteurScript::execute(const QString& texte)
{
    qsizetype pos = 0;
    const qsizetype n = texte.size();
    while (n - pos >= 7) {
        qsizetype fin = texte.indexOf(CRLF, pos);
        if (fin < 0)
            fin = n;
        executeLigne(texte.mid(pos, fin - pos));
        pos = fin + 2;
    }
    historique_.ligne(QString(30, QLatin1Char('-')));
}

void ExecuteurScript::executeLigne(const QString& ligne)
{
    QString enr = ligne;
    enr.replace(kSeparateurChamps, CRLF);
    const QString genre = ligne.left(6);
    if (genre == QLatin1String("[DATE]"))
        entete(enr);
    else if (genre == QLatin1String("[SUPPR"))
        suppression(enr);
    else if (genre == QLatin1String("[FICHI"))
        fichier(enr);
    // Any other line is not an instruction.
}

void ExecuteurScript::entete(const QString& enr)
{
    const QDateTime maintenant = historique_.horloge()();
    historique_.ligne(QStringLiteral("Mise à jour du ") + LitCle(QStringLiteral("[DATE]"), enr)
                      + QStringLiteral(" installée le ") + DateJJMMAAAA(maintenant.date())
                      + maintenant.toString(QStringLiteral(" hh:mm")));
    historique_.ligne(QStringLiteral("Nombre de fichiers traités : ") + LitCle(QStringLiteral("[NOMBRE]"), enr));
    const QString commentaire = LitCle(QStringLiteral("[COMMENTAIRE]"), enr);
    if (!commentaire.isEmpty()) {
        QString c = commentaire;
        c.replace(QLatin1Char('|'), QLatin1Char('\n'));
        historique_.ligne(c);
    }
}

void ExecuteurScript::suppression(const QString& enr)
{
    const QString valeur = LitCle(QStringLiteral("[SUPPRIME]"), enr);
    const QString p = cheminDansDossier(application_, valeur);
    if (p.isEmpty()) {
        historique_.ligne(ligneRefus(valeur));
        return;
    }
    if (!FichierExiste(p)) {
        historique_.ligne(QStringLiteral("> Fichier absent - Echec de suppression de : ") + p);
        return;
    }
    historique_.ligne(QStringLiteral("> Tentative de suppression de : ") + p);
    if (lectureSeule(p)) {
        historique_.ligne(QStringLiteral("> Erreur critique lors de la tentative d'effacement de :") + p);
        erreurGenerale(erreurFichier(75));
        return;
    }
    QFile f(p);
    if (!f.remove()) {
        historique_.ligne(QStringLiteral("> Erreur critique lors de la tentative d'effacement de :") + p);
        erreurGenerale(erreurFichier(75));
        return;
    }
    historique_.ligne(QStringLiteral("> Suppression réussie de : ") + p);
}

void ExecuteurScript::fichier(const QString& enr)
{
    const QString nom = LitCle(QStringLiteral("[FICHIER]"), enr);
    const QString dossier = LitCle(QStringLiteral("[CHEMIN]"), enr);
    const QString date = LitCle(QStringLiteral("[DATE]"), enr);
    if (nom.isEmpty())
        return;   // no file of the archive is named: nothing to install
    const QString s = cheminDansDossier(tampon_, nom);
    if (s.isEmpty()) {
        historique_.ligne(ligneRefus(nom));
        return;
    }
    QString f = cheminDansDossier(application_, dossier);
    if (f.isEmpty()) {
        historique_.ligne(ligneRefus(dossier));
        return;
    }
    f = avecSeparateurFinal(f);
    const QString d = cheminDansDossier(f, nom);
    if (d.isEmpty()) {
        historique_.ligne(ligneRefus(dossier + nom));
        return;
    }
    if (!FichierExiste(s)) {
        if (entrees_.contains(normaliseSeparateurs(nom).toLower())) {
            ++sourcesAbsentes_;
            historique_.ligne(QStringLiteral("> Le fichier ") + s
                              + QStringLiteral(" ne peut pas être copié car il est absent"));
        }
        return;
    }
    if (!DossierExiste(f)) {
        historique_.ligne(QStringLiteral("Tentative de création du dossier :") + f);
        if (!CreeDossier(f))
            return;   // CreeDossier has said why; the next line runs
        historique_.ligne(QStringLiteral("Création réussie du dossier :") + f);
    }
    // What an earlier run cut in the middle of a copy left in this folder
    // (its temporary names), swept once per folder.
    if (!dossiersBalayes_.contains(f)) {
        dossiersBalayes_.insert(f);
        BalayeTemporaires(f);
    }
    const QFileInfo destination(d);
    const double jours = Val(date);
    if (destination.exists()) {
        const double modif = JoursDepuis1899(destination.lastModified());
        // A date more than a day ahead of this computer's clock says nothing
        // of the file's version (a clock set wrong, a date put on purpose):
        // it would keep every later update of the file out for good.
        const bool dateFuture = destination.lastModified() > QDateTime::currentDateTime().addDays(1);
        if (dateFuture)
            historique_.ligne(QStringLiteral("> Date du fichier postérieure à aujourd'hui, il est remplacé : ") + d);
        if (!dateFuture && !(modif < jours - 0.0001)) {
            historique_.ligne(QStringLiteral("> Non concerné car le fichier n'est pas plus récent que l'actuel : ") + d);
            return;
        }
        historique_.ligne(QStringLiteral("> Tentative de suppression de : ") + d);
        if (lectureSeule(d) || destination.isDir()) {
            // The file stays; the copy over it cannot be made either.
            if (destination.isDir())
                historique_.ligne(QStringLiteral("> Le fichier ") + d
                                  + QStringLiteral(" ne peut être effacé car il est absent."));
            else
                historique_.ligne(QStringLiteral("> Erreur critique lors de la tentative d'effacement de :") + d);
            historique_.ligne(QStringLiteral("> Tentative de copie de : ") + d);
            historique_.ligne(QStringLiteral("> Erreur critique lors de la tentative de copie de :") + s);
            erreurCopie(erreurFichier(destination.isDir() ? 75 : 70));
            return;
        }
        ErreurFichier e;
        const Copie c = copie(s, d, jours, e);
        if (c == Copie::Reussie) {
            historique_.ligne(QStringLiteral("> Suppression réussie de : ") + d);
            historique_.ligne(QStringLiteral("> Tentative de copie de : ") + d);
            historique_.ligne(QStringLiteral("> Copie réussie de : ") + d);
            return;
        }
        historique_.ligne(QStringLiteral("> Tentative de copie de : ") + d);
        if (c == Copie::SourceAbsente) {
            historique_.ligne(QStringLiteral("> Le fichier ") + s + QStringLiteral(" ne peut pas être copié car il est absent"));
            return;
        }
        historique_.ligne(QStringLiteral("> Erreur critique lors de la tentative de copie de :") + s);
        erreurCopie(e);
        return;
    }
    historique_.ligne(QStringLiteral("> Tentative de copie sans remplacement de : ") + d);
    if (copieAvecHistorique(s, d, jours))
        historique_.ligne(QStringLiteral("> Copie sans remplacement réussie de : ") + d);
}

ExecuteurScript::Copie ExecuteurScript::copie(const QString& source, const QString& destination, double jours,
                                              ErreurFichier& e)
{
    QFile entree(source);
    if (!QFileInfo(source).isFile() || !entree.open(QIODevice::ReadOnly))
        return Copie::SourceAbsente;
    if (!QFileInfo(QFileInfo(destination).path()).isDir()) {
        e = erreurFichier(76);
        return Copie::Echec;
    }
    // Written beside under the program's own temporary name (the one every
    // start of both programs sweeps when a run was cut), with the rights of
    // the file it replaces (a program stays executable) and its date, then
    // renamed over it in one step.
    static const QLatin1StringView kSignes("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    QString alea;   // six letters or digits, as the sweep recognises them
    for (int i = 0; i < 6; ++i)
        alea += QChar(kSignes[QRandomGenerator::global()->bounded(int(kSignes.size()))]);
    const QString provisoire = nomTemporaire(destination, alea);
    QFile sortie(provisoire);
    errno = 0;
    if (!sortie.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        e = erreurSysteme(errno);
        return Copie::Echec;
    }
    const auto abandonne = [&] {
        sortie.close();
        QFile::remove(provisoire);
    };
    QByteArray morceau(1024 * 1024, Qt::Uninitialized);
    for (;;) {
        const qint64 lu = entree.read(morceau.data(), morceau.size());
        if (lu == 0)
            break;
        errno = 0;
        if (lu < 0 || sortie.write(morceau.constData(), lu) != lu) {
            e = lu < 0 ? erreurFichier(75) : erreurSysteme(errno);
            abandonne();
            return Copie::Echec;
        }
    }
    errno = 0;
    bool synchronise = sortie.flush();
#ifdef Q_OS_UNIX
    synchronise = synchronise && ::fsync(sortie.handle()) == 0;
#endif
    if (!synchronise) {
        e = erreurSysteme(errno);
        abandonne();
        return Copie::Echec;
    }
    const QFileInfo ancien(destination);
    if (ancien.exists())
        sortie.setPermissions(ancien.permissions());
    // The installed file carries the date the script gives it, so that a
    // later update compares its files with this version, not with the day
    // of the installation.
    if (jours > 0) {
        const QDateTime quand = DateHeureDepuisJours1899(jours);
        if (quand.isValid())
            sortie.setFileTime(quand, QFileDevice::FileModificationTime);
    }
    sortie.close();
    errno = 0;
    if (!remplaceFichier(provisoire, destination)) {
        e = erreurSysteme(errno);
        QFile::remove(provisoire);
        return Copie::Echec;
    }
    ajusteModePartage(destination);   // 0664 in a shared folder
    return Copie::Reussie;
}

bool ExecuteurScript::copieAvecHistorique(const QString& source, const QString& destination, double jours)
{
    ErreurFichier e;
    const Copie c = copie(source, destination, jours, e);
    if (c == Copie::Reussie)
        return true;
    if (c == Copie::SourceAbsente) {
        historique_.ligne(QStringLiteral("> Le fichier ") + source
                          + QStringLiteral(" ne peut pas être copié car il est absent"));
        return false;
    }
    historique_.ligne(QStringLiteral("> Erreur critique lors de la tentative de copie de :") + source);
    erreurCopie(e);
    return false;
}

void ExecuteurScript::erreurCopie(const ErreurFichier& e)
{
    ui().message(nullptr, QStringLiteral("Problème !"),
                 QStringLiteral("Une erreur critique de copie est survenue lors de l'installation :")
                     + QString::number(e.numero) + QLatin1Char(' ') + e.description + QLatin1Char('\n')
                     + QStringLiteral("L'historique va s'ouvrir. Vous pouvez l'envoyer à ") + melSupport_,
                 Icone::Erreur, Boutons::Ok);
    LanceDocument(historique_.chemin());
}

void ExecuteurScript::erreurGenerale(const ErreurFichier& e)
{
    ui().message(nullptr, TITRE_MAJ,
                 QStringLiteral("Une erreur est survenue lors de l'installation :") + QString::number(e.numero)
                     + QLatin1Char(' ') + e.description + QLatin1Char('\n')
                     + QStringLiteral("L'historique va s'ouvrir. Vous pouvez l'envoyer à ") + melSupport_,
                 Icone::Erreur, Boutons::Ok);
    LanceDocument(historique_.chemin());
}

bool ExecuteurScript::supprimeAvecHistorique(const QString& chemin)
{
    if (!FichierExiste(chemin)) {
        historique_.ligne(QStringLiteral("> Le fichier ") + chemin + QStringLiteral(" ne peut être effacé car il est absent."));
        return false;
    }
    if (lectureSeule(chemin) || !QFile::remove(chemin)) {
        historique_.ligne(QStringLiteral("> Erreur critique lors de la tentative d'effacement de :") + chemin);
        return false;
    }
    return true;
}

void ExecuteurScript::videTampon()
{
    QDir d(tampon_);
    if (!d.exists())
        return;
    const QStringList fichiers = d.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& f : fichiers) {
        const QString c = tampon_ + f;
        if (QFileInfo(c).isSymLink())
            QFile::remove(c);   // the link itself, never its target
        else
            supprimeAvecHistorique(c);
        ui().evenements();
    }
    const QStringList dossiers = d.entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString& s : dossiers) {
        const QString c = tampon_ + s;
        if (QFileInfo(c).isSymLink())
            QFile::remove(sansFinal(c));
        else
            QDir(c).removeRecursively();
    }
}

} // namespace oka

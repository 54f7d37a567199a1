#include "EtatMAJ.h"

#include "Contexte.h"
#include "Enregistrement.h"
#include "Fichiers.h"
#include "Installation.h"
#include "ParametresFTP.h"

#include <QFileInfo>

namespace oka {

namespace {

QString cheminMAJ(const Contexte& ctx, const QString& nom)
{
    return resoutNom(ctx.dossierMAJ, nom);
}

// Reads the kept catalogue: 64 bytes of signature, then the catalogue.
bool litCatalogueGarde(const Contexte& ctx, QByteArray& octets, QByteArray& signature)
{
    const QString chemin = cheminMAJ(ctx, NOM_CATALOGUE_ACCEPTE);
    const QFileInfo fi(chemin);
    QByteArray tout;
    if (!fi.isFile() || fi.size() > TAILLE_MAX_CATALOGUE + TAILLE_SIGNATURE || !litOctets(chemin, tout)
        || tout.size() <= TAILLE_SIGNATURE)
        return false;
    signature = tout.left(TAILLE_SIGNATURE);
    octets = tout.mid(TAILLE_SIGNATURE);
    return true;
}

} // namespace

QString CleMiseAJour(const Contexte& ctx, QString* origine)
{
    const QString deConfiguration = ctx.config.clePubliqueMaj.trimmed();
    if (!deConfiguration.isEmpty()) {
        if (origine)
            *origine = QStringLiteral("ressources/configuration.txt");
        return deConfiguration;
    }
    // The field of the depot-server parameters.
    ParametresFTP p;
    LitParametresFTP(ctx, p);
    const QString cle = p.clePubliqueMaj.trimmed();
    if (origine)
        *origine = cle.isEmpty() ? QString() : QStringLiteral("ressources/FTP/rw_ftp.dat");
    return cle;
}

QString texteSansCle()
{
    return QStringLiteral(
        "Cette installation n'a pas de clé de mise à jour : aucune mise à jour n'est téléchargée ni installée. "
        "Demandez la clé publique des mises à jour à leur éditeur, puis collez-la dans le champ « Clé des mises "
        "à jour » des paramètres du serveur de dépôt (accès de maintenance de la fenêtre de connexion), ou faites-la "
        "inscrire sous [CLE_PUBLIQUE_MAJ] dans ressources/configuration.txt.");
}

QString texteCleMalFormee(const QString& origine)
{
    return QStringLiteral("La clé de mise à jour de ") + origine
        + QStringLiteral(" est mal formée (il faut 64 chiffres hexadécimaux) : aucune mise à jour n'est téléchargée "
                         "ni installée. Corrigez ce réglage avec la clé publique donnée par l'éditeur des mises à "
                         "jour.");
}

EtatCatalogue catalogueAccepte(const Contexte& ctx, const QString& cle, const QDate& aujourdhui, Catalogue& c)
{
    c = Catalogue();
    QByteArray octets, signature;
    if (!litCatalogueGarde(ctx, octets, signature)) {
        if (cle.trimmed().isEmpty())
            return EtatCatalogue::CleAbsente;
        if (clePubliqueDepuisHex(cle).isEmpty())
            return EtatCatalogue::CleInvalide;
        return EtatCatalogue::Absent;
    }
    return verifieCatalogue(cle, octets, signature, aujourdhui, 0, c);
}

qint64 versionAcceptee(const Contexte& ctx, const QString& cle)
{
    QByteArray octets, signature;
    Catalogue c;
    if (!litCatalogueGarde(ctx, octets, signature) || !signatureValide(clePubliqueDepuisHex(cle), octets, signature)
        || !litCatalogue(octets, c))
        return 0;
    return c.version;
}

bool gardeCatalogue(const Contexte& ctx, const QByteArray& octets, const QByteArray& signature)
{
    return ecritOctetsAtomique(ctx.dossierMAJ + NOM_CATALOGUE_ACCEPTE, signature + octets);
}

Installees litSequences(const Contexte& ctx)
{
    Installees r;
    for (const QString& l : litListe(cheminMAJ(ctx, NOM_SEQUENCES))) {
        const QStringList champs = l.split(QLatin1Char('|'));
        if (champs.size() < 2)
            continue;
        bool ok = false;
        const qint64 s = champs[0].toLongLong(&ok);
        if (ok)
            r.sequences.insert(s);
        if (champs[1].size() == 64)
            r.empreintes.insert(champs[1].toLatin1());
    }
    return r;
}

bool ajouteSequence(const Contexte& ctx, const ArchiveCatalogue& a)
{
    const QString chemin = cheminMAJ(ctx, NOM_SEQUENCES);
    QStringList l = litListe(chemin);
    l << QString::number(a.sequence) + QLatin1Char('|') + QString::fromLatin1(a.sha256) + QLatin1Char('|') + a.nom;
    return ecritListe(chemin, l);
}

bool estRefusee(const Contexte& ctx, qint64 version, const QString& nom)
{
    const QString debut = QString::number(version) + QLatin1Char('|') + nom + QLatin1Char('|');
    for (const QString& l : litListe(cheminMAJ(ctx, NOM_REFUSEES)))
        if (l.startsWith(debut, Qt::CaseInsensitive))
            return true;
    return false;
}

void noteRefus(const Contexte& ctx, qint64 version, const QString& nom, const QString& raison)
{
    if (estRefusee(ctx, version, nom))
        return;
    const QString chemin = cheminMAJ(ctx, NOM_REFUSEES);
    QStringList l;
    // Only the refusals under this version or a later one matter.
    for (const QString& r : litListe(chemin))
        if (r.section(QLatin1Char('|'), 0, 0).toLongLong() >= version)
            l << r;
    l << QString::number(version) + QLatin1Char('|') + nom + QLatin1Char('|') + raison;
    ecritListe(chemin, l);
}

} // namespace oka

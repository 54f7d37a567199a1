#include "ParametresFTP.h"

#include "Contexte.h"
#include "Crypte.h"
#include "Enregistrement.h"
#include "Fichiers.h"

#include <QDir>
#include <QFileInfo>

namespace oka {

namespace {
// Blanks off both ends, as values are read back from a record.
QString sansBlancs(const QString& v)
{
    qsizetype debut = 0;
    qsizetype fin = v.size();
    while (debut < fin && v[debut] == QLatin1Char(' '))
        ++debut;
    while (fin > debut && v[fin - 1] == QLatin1Char(' '))
        --fin;
    return v.mid(debut, fin - debut);
}
} // namespace

const QStringList& ParametresFTP::cles()
{
    static const QStringList k = {
        QStringLiteral("[NOM]"),         QStringLiteral("[DESCRIPTION]"),     QStringLiteral("[HOTE]"),
        QStringLiteral("[UTILISATEUR]"), QStringLiteral("[MOT_PASSE]"),       QStringLiteral("[DOSSIER_W_DEPOT]"),
        QStringLiteral("[DOSSIER_R_MAJ]"),
    };
    return k;
}

QString ParametresFTP::valeur(int i) const
{
    switch (i) {
    case 0: return nom;
    case 1: return description;
    case 2: return hote;
    case 3: return utilisateur;
    case 4: return motPasse;
    case 5: return dossierDepot;
    case 6: return dossierMAJ;
    default: return QString();
    }
}

void ParametresFTP::fixeValeur(int i, const QString& v)
{
    switch (i) {
    case 0: nom = v; break;
    case 1: description = v; break;
    case 2: hote = v; break;
    case 3: utilisateur = v; break;
    case 4: motPasse = v; break;
    case 5: dossierDepot = v; break;
    case 6: dossierMAJ = v; break;
    default: break;
    }
}

QString CheminParametresFTP(const QString& dossierRessources)
{
    return resoutChemin(dossierRessources, QStringLiteral("FTP/rw_ftp.dat"));
}

QString CheminParametresFTP(const Contexte& ctx)
{
    return CheminParametresFTP(ctx.dossierRessources);
}

bool ClePubliqueValide(const QString& cle)
{
    const QString c = cle.trimmed();
    if (c.isEmpty())
        return true;
    if (c.size() != 64)
        return false;
    for (QChar ch : c)
        if (!((ch >= QLatin1Char('0') && ch <= QLatin1Char('9')) || (ch >= QLatin1Char('a') && ch <= QLatin1Char('f'))
              || (ch >= QLatin1Char('A') && ch <= QLatin1Char('F'))))
            return false;
    return true;
}

QString CheminMemoireTLS(const Contexte& ctx)
{
    return resoutNom(ctx.dossierMAJ, QStringLiteral("hotes_tls.dat"));
}

QString TexteParametresFTP(const ParametresFTP& p)
{
    QString t;
    const QStringList& k = ParametresFTP::cles();
    for (int i = 0; i < k.size(); ++i) {
        const QString v = sansBlancs(p.valeur(i));
        if (!v.isEmpty())
            t += k[i] + v + CRLF;
    }
    if (p.tlsExige)
        t += QLatin1String(kCleTLSExige) + QStringLiteral("1") + CRLF;
    const QString cle = sansBlancs(p.clePubliqueMaj);
    if (!cle.isEmpty())
        t += QLatin1String(kCleClePubliqueMaj) + cle + CRLF;
    return t;
}

ParametresFTP ParametresDepuisTexte(const QString& texte)
{
    ParametresFTP p;
    const QStringList& k = ParametresFTP::cles();
    for (int i = 0; i < k.size(); ++i)
        p.fixeValeur(i, LitCle(k[i], texte));
    p.tlsExige = LitCle(QLatin1String(kCleTLSExige), texte).trimmed() == QStringLiteral("1");
    p.clePubliqueMaj = LitCle(QLatin1String(kCleClePubliqueMaj), texte).trimmed();
    return p;
}

bool LitParametresFTP(const QString& chemin, const QString& cleA, ParametresFTP& p)
{
    p = ParametresFTP();
    QByteArray octets;
    if (!QFileInfo(chemin).isFile() || !litOctets(chemin, octets))
        return false;
    // The file is one line; a line end added by an editor is not part of it.
    p = ParametresDepuisTexte(DecrypteTexte(depuis1252(octets).trimmed(), cleA));
    return true;
}

bool LitParametresFTP(const Contexte& ctx, ParametresFTP& p)
{
    return LitParametresFTP(CheminParametresFTP(ctx), ctx.config.cleA, p);
}

bool EcritParametresFTP(const QString& chemin, const QString& cleA, const ParametresFTP& p)
{
    const QString dossier = QFileInfo(chemin).absolutePath();
    if (!QDir().mkpath(dossier))
        return false;
    const QString texte = TexteParametresFTP(p);
    const QString brouille = texte.isEmpty() ? QString() : CrypteTexte(texte, cleA);
    return ecritOctetsAtomique(chemin, vers1252(brouille));
}

bool EcritParametresFTP(const Contexte& ctx, const ParametresFTP& p)
{
    return EcritParametresFTP(CheminParametresFTP(ctx), ctx.config.cleA, p);
}

} // namespace oka

#include "Groupes.h"

#include "Contexte.h"
#include "Enregistrement.h"
#include "Fichiers.h"
#include "NombresVB.h"

#include <QFile>

namespace oka {

QString NumeroGroupe(int groupe)
{
    return Chiffres(groupe, 2);
}

QString IdentifiantEleve(int groupe, int emplacement)
{
    return Chiffres(groupe, 2) + Chiffres(emplacement, 2);
}

QString CheminGroupe(const Contexte& ctx, int groupe)
{
    return resoutNom(ctx.dossierEtablissement, NumeroGroupe(groupe) + QStringLiteral("___grp.txt"));
}

QString CheminEleve(const Contexte& ctx, int groupe, int emplacement)
{
    return resoutNom(ctx.dossierEtablissement, IdentifiantEleve(groupe, emplacement) + QStringLiteral("_elv.txt"));
}

QString CheminSelection(const Contexte& ctx, int groupe)
{
    return resoutNom(ctx.dossierEtablissement, NumeroGroupe(groupe) + QStringLiteral("_questionnaires.dat"));
}

bool GroupeExiste(const Contexte& ctx, int groupe)
{
    return FichierExiste(CheminGroupe(ctx, groupe));
}

QString EnregistrementEleve(const QString& nom)
{
    return QStringLiteral("[_NOM]") + nom + QStringLiteral("\r\n[_AFA]\r\n[_MOP]\r\n");
}

Groupe ChargeGroupe(const Contexte& ctx, int groupe)
{
    const QString chemin = CheminGroupe(ctx, groupe);
    if (!FichierExiste(chemin)) {
        // Created only where no record exists: a share that was briefly
        // unreachable when it was looked for must not cost the group its
        // settings when it answers again.
        creeExclusif(chemin, vers1252(QStringLiteral("[NOM]Groupe") + StrVB(groupe + 1)
                                      + QStringLiteral("\r\n[MOT_PASSE_ELEVE]0\r\n[NBP]000\r\n[ABANDON]0\r\n")));
        // The first pupil is written only where no record exists: a group
        // record that was lost must not cost slot 00 its pupil and results.
        creeExclusif(CheminEleve(ctx, groupe, 0), vers1252(EnregistrementEleve(QStringLiteral("Utilisateur 1"))));
    }
    const QString t = ChargeFichier(chemin);
    Groupe g;
    g.motPasseEleve = ValEntier(LitCle(QStringLiteral("[MOT_PASSE_ELEVE]"), t)) != 0;
    g.seuil = LitCle(QStringLiteral("[NBP]"), t);
    if (g.seuil.size() < 3)
        g.seuil = QStringLiteral("000");
    g.sansAbandon = ValEntier(LitCle(QStringLiteral("[ABANDON]"), t)) != 0;
    g.nom = LitCle(QStringLiteral("[NOM]"), t);
    g.nom.replace(QLatin1Char('|'), QLatin1Char('\n'));
    return g;
}

bool ReserveEmplacement(const Contexte& ctx, int groupe, int emplacement)
{
    return creeExclusif(CheminEleve(ctx, groupe, emplacement), vers1252(EnregistrementEleve(MARQUEUR_OCCUPE)));
}

FinSaisie FermeSaisieNom(const Contexte& ctx, int groupe, int emplacement, const QString& texte)
{
    const QString chemin = CheminEleve(ctx, groupe, emplacement);
    const bool existe = FichierExiste(chemin);
    const QString lu = existe ? ChargeFichier(chemin) : QString();
    QString t = existe ? lu : QStringLiteral("[_NOM]\r\n[_AFA]\r\n[_MOP]\r\n");
    const QString nom = LitCle(QStringLiteral("[_NOM]"), t);
    bool blancs = true;
    for (QChar c : texte)
        if (c != QLatin1Char(' '))
            blancs = false;
    if (!blancs) {
        // A record that exists but did not read (a share that stopped
        // answering) is not written over: its results would be lost. One
        // that was not found is created only where no record exists yet.
        if (existe && lu.isEmpty())
            return FinSaisie::Inchange;
        t = EcritCle(QStringLiteral("[_NOM]"), t, texte);
        if (!(existe ? EcritFichier(chemin, t) : creeExclusif(chemin, vers1252(t))))
            return FinSaisie::Inchange;
        return FinSaisie::Ecrit;
    }
    if (texte.isEmpty() || nom == MARQUEUR_OCCUPE) {
        if (existe && !SupprimeEleve(ctx, groupe, emplacement))
            return FinSaisie::EchecSuppression;
        return FinSaisie::Supprime;
    }
    return FinSaisie::Inchange;
}

bool SupprimeEleve(const Contexte& ctx, int groupe, int emplacement)
{
    return supprimeFichier(CheminEleve(ctx, groupe, emplacement));
}

} // namespace oka

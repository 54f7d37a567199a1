// Tagged records: a file of any bytes read by ChargeFichier, then every text
// and list helper over it; the sorted save and the plain write read back.
#include "Commun.h"
#include "Enregistrement.h"
#include "Fichiers.h"

using namespace oka;
using namespace oka::fuzz;

namespace {
// Every line of a loaded record ends with CR LF and holds no other CR or LF.
bool bienForme(const QString& t)
{
    qsizetype i = 0;
    while (i < t.size()) {
        const qsizetype fin = t.indexOf(CRLF, i);
        if (fin < 0)
            return false;
        for (qsizetype k = i; k < fin; ++k)
            if (t[k] == QLatin1Char('\r') || t[k] == QLatin1Char('\n'))
                return false;
        i = fin + 2;
    }
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    initialise();
    const QString dossier = dossierVide(QStringLiteral("enr"));
    const QByteArray entree = octets(data, size);
    const QString chemin = dossier + QStringLiteral("Fiche.TXT");
    ecrit(chemin, entree);

    // Looked up without regard to case, as every data file is.
    const QString t = ChargeFichier(dossier + QStringLiteral("fiche.txt"));
    verifie(bienForme(t), "ChargeFichier : ligne mal terminée");
    verifie(entree.isEmpty() == t.isEmpty(), "ChargeFichier : contenu perdu");

    // The keys the input itself names, and a few fixed ones.
    QStringList cles{QStringLiteral("[_NOM]"), QStringLiteral("[_AFA]"), QStringLiteral("[NOM]"),
                     QStringLiteral("[]"), QStringLiteral("[")};
    const QStringList lignes = t.split(CRLF);
    for (const QString& l : lignes) {
        const qsizetype f = l.indexOf(QLatin1Char(']'));
        if (l.startsWith(QLatin1Char('[')) && f > 0 && cles.size() < 40)
            cles << l.left(f + 1);
    }
    const QString valeur = QStringLiteral(" valeur ") + QString::number(size);
    for (const QString& cle : cles) {
        const QString v = LitCle(cle, t);
        verifie(!v.contains(CRLF), "LitCle : valeur sur deux lignes", cle);
        const QString t2 = EcritCle(cle, t, valeur);
        verifie(t2.endsWith(CRLF), "EcritCle : fin de ligne perdue", cle);
        if (cle.size() > 0)
            verifie(LitCle(cle, t2) == valeur.trimmed(), "EcritCle puis LitCle", cle);
        for (int n = 0; n <= 4; ++n)
            ChampListe(v, n);
        CompteOccurrences(t, cle);
        CadreGauche(v, 12);
        CadreDroite(v, 12);
        lignesEnBarres(barresEnLignes(v));
        barresEnSautsAffichage(v);
    }

    // The plain write keeps every byte; loading it again gives the same text.
    verifie(EcritFichier(chemin, t), "EcritFichier a échoué");
    verifie(ChargeFichier(chemin) == t, "EcritFichier puis ChargeFichier");

    // The sorted save: sorted lines, no key without value, stable when done twice.
    const QStringList triees = lignesTriees(t);
    for (int i = 1; i < triees.size(); ++i)
        verifie(!ordreListe(triees[i], triees[i - 1]), "lignesTriees : ordre");
    verifie(SauveEnregistrement(chemin, t), "SauveEnregistrement a échoué");
    const QString sauve = ChargeFichier(chemin);
    verifie(lignesTriees(sauve) == triees, "SauveEnregistrement relu");
    verifie(FichierExiste(chemin), "FichierExiste");
    LitCleFichier(QStringLiteral("[_NOM]"), chemin);
    return 0;
}

// index.txt: a file of any bytes read as the questionnaire index (every line
// and field, the title lookup, the levels), then the incremental update that
// removes or replaces the lines of one archive, which must keep every other
// line in order.
#include "Commun.h"
#include "Enregistrement.h"
#include "IndexQuestionnaires.h"
#include "Questionnaire.h"

#include <QDir>
#include <QFileInfo>

using namespace oka;
using namespace oka::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    initialise();
    const QString racine = dossierVide(QStringLiteral("index"));
    Contexte ctx;
    ctx.dossierExercices = racine + QStringLiteral("exercices/");
    ctx.dossierTampon = racine + QStringLiteral("tampon/");
    ctx.dossierRessources = racine + QStringLiteral("ressources/");
    for (const QString& d : {ctx.dossierExercices, ctx.dossierTampon, ctx.dossierRessources})
        QDir().mkpath(d);

    const QList<QByteArray> p = parties(octets(data, size), 2);
    ecrit(ctx.dossierExercices + QStringLiteral("Index.txt"), p[0]);
    ecrit(ctx.dossierRessources + QStringLiteral("niveaux.txt"), p[1]);

    const QStringList lignes = lignesIndex(ctx);
    const QList<EntreeIndex> entrees = LitIndex(ctx);
    verifie(lignes.size() == entrees.size(), "LitIndex : nombre de lignes");
    for (int i = 0; i < entrees.size(); ++i) {
        const EntreeIndex& e = entrees[i];
        verifie(e.ligne == lignes[i], "LitIndex : ligne");
        verifie(!e.ligne.trimmed().isEmpty(), "ligne blanche gardée");
        verifie(e.archive == nomArchiveDe(e.ligne) && e.archive.size() <= LONGUEUR_NOM_ARCHIVE, "nom d'archive");
        verifie(champIndex(e.ligne, QStringLiteral("[otitre]")) == e.titre, "champIndex");
        champIndex(e.ligne, QStringLiteral("[fichier]"));
        for (const QString* champ : {&e.titre, &e.auteur, &e.niveau, &e.date, &e.auteurQuestionnaire})
            verifie(!champ->contains(QLatin1Char('|')) && !champ->contains(CRLF), "champ sur deux lignes");
        const int m = MasqueNiveaux(e.niveau);
        verifie((m & ~niveaux::TOUS) == 0, "MasqueNiveaux");
        verifie(NiveauOffert(e.niveau, niveaux::TOUS), "tous les niveaux cochés");
        verifie(NiveauOffert(e.niveau, m) == (m != 0), "NiveauOffert");
        TitreQuestionnaire(ctx, e.archive);
    }
    for (const QString& n : ChargeNiveaux(ctx))
        verifie(!n.trimmed().isEmpty(), "niveau vide");

    // Removing the lines of one archive keeps every other line, in order.
    if (entrees.isEmpty())
        return 0;
    const QString archive = entrees[size % entrees.size()].archive;
    const QString avant = ChargeFichier(cheminIndex(ctx));
    QStringList attendues = avant.split(CRLF);
    attendues.removeLast();
    attendues.removeIf([&](const QString& l) {
        return l.size() >= LONGUEUR_NOM_ARCHIVE && nomArchiveDe(l).compare(archive, Qt::CaseInsensitive) == 0;
    });
    verifie(MajIndex(ctx, QStringLiteral("S"), archive), "MajIndex S a échoué");
    QStringList apres = ChargeFichier(cheminIndex(ctx)).split(CRLF);
    apres.removeLast();
    verifie(apres == attendues, "MajIndex S : autres lignes changées", archive);
    verifie(!QFileInfo::exists(ctx.dossierExercices + QStringLiteral("index.tmp")), "index.tmp laissé");
    // "R" of an archive that is not there: no line of it is left to replace.
    verifie(MajIndex(ctx, QStringLiteral("R"), archive), "MajIndex R a échoué");
    QStringList encore = ChargeFichier(cheminIndex(ctx)).split(CRLF);
    encore.removeLast();
    verifie(encore == attendues, "MajIndex R sans ligne", archive);
    return 0;
}

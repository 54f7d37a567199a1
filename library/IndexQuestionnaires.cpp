#include "IndexQuestionnaires.h"

#include "EncapsulationZIP.h"
#include "Enregistrement.h"
#include "Fichiers.h"
#include "Interaction.h"
#include "LectureParallele.h"
#include "Bibliotheque.h"
#include "Questionnaire.h"

#include <QFile>

namespace oka {

namespace {

// The lines of a record text (each ended by CR LF), blank ones included.
QStringList lignesDe(const QString& texte)
{
    QStringList l = texte.split(CRLF);
    if (!l.isEmpty() && l.last().isEmpty())
        l.removeLast();
    return l;
}

bool estBlanche(const QString& ligne)
{
    return ligne.trimmed().isEmpty();
}

bool ligneDe(const QString& ligne, const QString& nomArchive)
{
    return ligne.size() >= LONGUEUR_NOM_ARCHIVE
        && nomArchiveDe(ligne).compare(nomArchive, Qt::CaseInsensitive) == 0;
}

} // namespace

QString cheminIndex(const Contexte& ctx)
{
    return resoutNom(ctx.dossierExercices, QStringLiteral("index.txt"));
}

QString cheminIndexTmp(const Contexte& ctx)
{
    return resoutNom(ctx.dossierExercices, QStringLiteral("index.tmp"));
}

QString LigneIndex(const Contexte& ctx, const QString& nomArchive)
{
    ExtraitArchive(ctx.dossierTampon, cheminArchive(ctx, nomArchive));
    return LigneIndexDe(QuestionnaireDuTampon(ctx), nomArchive);
}

namespace {

template <class Ouvrage>
QString ligneIndex(const Ouvrage& q, const QString& nomArchive)
{
    return QStringLiteral("[otitre]") + q.ouvrage(tag::otitre) + QStringLiteral("|[oauteur]") + q.ouvrage(tag::oauteur)
        + QStringLiteral("|[oniveau]") + q.ouvrage(tag::oniveau) + QStringLiteral("|[qdate]") + q.ouvrage(tag::qdate)
        + QStringLiteral("|[qauteur]") + q.ouvrage(tag::qauteur) + QStringLiteral("|[fichier]") + nomArchive;
}

} // namespace

QString LigneIndexDe(const Questionnaire& questionnaire, const QString& nomArchive)
{
    return ligneIndex(questionnaire.champsOuvrage(), nomArchive);
}

QString LigneIndexDe(const OuvrageBrut& ouvrage, const QString& nomArchive)
{
    return ligneIndex(ouvrage, nomArchive);
}

bool MajIndex(const Contexte& ctx, const QString& code, const QString& nomArchive)
{
    const QString index = cheminIndex(ctx);
    if (code == QLatin1String("A")) {
        if (!archiveExiste(ctx, nomArchive))
            return true;
        const QString ligne = LigneIndex(ctx, nomArchive);
        return EcritFichier(index, ChargeFichier(index) + ligne + CRLF);
    }
    const bool remplacer = code == QLatin1String("R");
    if (!remplacer && code != QLatin1String("S"))
        return true;

    QString sortie;
    QString fraiche;
    bool calculee = false;
    for (const QString& l : lignesDe(ChargeFichier(index))) {
        if (!ligneDe(l, nomArchive)) {
            sortie += l + CRLF;
        } else if (remplacer) {
            if (!calculee) {
                fraiche = LigneIndex(ctx, nomArchive);
                calculee = true;
            }
            sortie += fraiche + CRLF;
        }
    }
    // Written whole beside and renamed over the index by the record layer
    // itself: an update killed on its way leaves the old index or the new
    // one, and no second copy that no sweep would recognise.
    return EcritFichier(index, sortie);
}

bool ReconstruitIndex(const Contexte& ctx, const Progression& progression)
{
    Sablier sablier;
    ui().evenements();
    const QStringList archives = listeFichiers(ctx.dossierExercices, QStringLiteral("oka6_????.zip"));
    const int total = static_cast<int>(archives.size());
    QString texte;
    // questions.txt read straight from each archive, the same text an
    // extraction would put in the buffer, without writing the pictures
    // there; the buffer is emptied at the end as after extractions. The
    // archives are read on several threads; their lines come back here in
    // the listing's order.
    const QString dossier = ctx.dossierExercices;
    LitEnOrdre<QString>(
        total,
        [&](int i) { return LigneIndexDe(OuvrageBrut(LitQuestionsChemin(dossier + archives[i]).octets), archives[i]); },
        [&](int i, QString&& ligne) {
            texte += ligne;
            texte += CRLF;
            if (progression)
                progression(i + 1, total);
            ui().evenements();
        },
        [] { ui().evenements(); });
    VideDossier(ctx.dossierTampon);
    return EcritFichier(cheminIndex(ctx), texte);
}

QString champIndex(const QString& ligne, const QString& cle)
{
    return LitCle(cle, barresEnLignes(ligne));
}

EntreeIndex lisLigneIndex(const QString& ligne)
{
    EntreeIndex e;
    e.ligne = ligne;
    const QString t = barresEnLignes(ligne);
    e.titre = LitCle(QStringLiteral("[otitre]"), t);
    e.auteur = LitCle(QStringLiteral("[oauteur]"), t);
    e.niveau = LitCle(QStringLiteral("[oniveau]"), t);
    e.date = LitCle(QStringLiteral("[qdate]"), t);
    e.auteurQuestionnaire = LitCle(QStringLiteral("[qauteur]"), t);
    e.archive = nomArchiveDe(ligne);
    return e;
}

QStringList lignesIndex(const Contexte& ctx)
{
    QStringList r;
    for (const QString& l : lignesDe(ChargeFichier(cheminIndex(ctx))))
        if (!estBlanche(l))
            r << l;
    return r;
}

QList<EntreeIndex> LitIndex(const Contexte& ctx)
{
    QList<EntreeIndex> r;
    for (const QString& l : lignesIndex(ctx))
        r << lisLigneIndex(l);
    return r;
}

QString TitreQuestionnaire(const Contexte& ctx, const QString& nomArchive)
{
    for (const QString& l : lignesIndex(ctx))
        if (ligneDe(l, nomArchive))
            return champIndex(l, QStringLiteral("[otitre]"));
    return QString();
}

int MasqueNiveaux(const QString& niveau)
{
    static const struct {
        const char* code;
        int drapeau;
    } codes[] = {
        {"CP", niveaux::CP},   {"CE1", niveaux::CE1}, {"CE2", niveaux::CE2},
        {"CM1", niveaux::CM1}, {"CM2", niveaux::CM2}, {"COL", niveaux::COL},
    };
    const QString u = niveau.toUpper();
    int m = 0;
    for (const auto& c : codes)
        if (u.contains(QLatin1String(c.code)))
            m |= c.drapeau;
    return m;
}

bool NiveauOffert(const QString& niveau, int coches)
{
    return (coches & niveaux::TOUS) == niveaux::TOUS || (MasqueNiveaux(niveau) & coches) != 0;
}

QStringList ChargeNiveaux(const Contexte& ctx)
{
    QStringList r;
    for (const QString& l : lignesDe(ChargeFichier(resoutNom(ctx.dossierRessources, QStringLiteral("niveaux.txt")))))
        if (!estBlanche(l))
            r << l;
    return r;
}

} // namespace oka

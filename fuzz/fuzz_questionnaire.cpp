// questions.txt: a file of any bytes read as a questionnaire, and every field
// reader over it (book, chapters, questions, answers with their flags), the
// scoring of every chapter and the progress codes met in the text.
#include "Commun.h"
#include "Enregistrement.h"
#include "IndexQuestionnaires.h"
#include "Notation.h"
#include "Questionnaire.h"

using namespace oka;
using namespace oka::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    initialise();
    const QString dossier = dossierVide(QStringLiteral("q"));
    ecrit(dossier + QStringLiteral("QUESTIONS.txt"), octets(data, size));
    Contexte ctx;
    ctx.dossierTampon = dossier;
    const Questionnaire q = QuestionnaireDuTampon(ctx);
    verifie(q.estVide() == (size == 0), "questions.txt non lu");

    for (const QString& t : {tag::otitre, tag::oauteur, tag::oediteur, tag::oisbn, tag::odescriptif, tag::oimage,
                             tag::ocommentaires, tag::qdate, tag::qauteur, tag::qmel, tag::qcorrections,
                             tag::qcommentaires, tag::opages, tag::oniveau, tag::odocument}) {
        q.ouvrage(t);
        verifie(!q.ouvrageAffiche(t).contains(QLatin1Char('|')), "champ affiché avec |");
    }
    // The book fields read from the cut text are the same; the index line
    // made of them is one line naming its archive.
    const Questionnaire ouvrage = q.champsOuvrage();
    for (const QString& t : {tag::otitre, tag::oauteur, tag::oniveau, tag::qdate, tag::qauteur, tag::oimage})
        verifie(ouvrage.ouvrage(t) == q.ouvrage(t), "champsOuvrage", t);
    const QString ligne = LigneIndexDe(q, QStringLiteral("oka6_ABCD.zip"));
    verifie(!ligne.contains(QLatin1Char('\r')) && !ligne.contains(QLatin1Char('\n')), "ligne d'index sur deux lignes");
    verifie(nomArchiveDe(ligne) == QStringLiteral("oka6_ABCD.zip"), "ligne d'index sans son archive");
    lisLigneIndex(ligne);
    q.titre();
    q.auteur();
    q.niveau();
    fichierDuTampon(ctx, q.image());
    fichierDuTampon(ctx, q.document());

    const int chapitres = q.nombreChapitres();
    verifie(chapitres >= 0 && chapitres <= NB_CHAPITRES, "nombreChapitres");
    const int seuil = size > 0 ? data[0] % 101 : 50;
    for (int c = -1; c <= NB_CHAPITRES; ++c) {
        q.libelleChapitre(c);
        fichierDuTampon(ctx, q.imageChapitre(c));
        fichierDuTampon(ctx, q.imageFin(c));
        const int suivant = q.chapitreSuivant(c);
        verifie(suivant == -1 || (suivant == c + 1 && q.chapitreExiste(suivant)), "chapitreSuivant");
        const QList<int> posees = q.questionsPosees(c);
        verifie(!posees.isEmpty() && posees[0] == 0, "questionsPosees commence à 0");
        for (int i = 1; i < posees.size(); ++i)
            verifie(posees[i] == posees[i - 1] + 1 && posees[i] < NB_QUESTIONS, "questionsPosees");
        const int nq = q.nombreQuestions(c);
        verifie(nq >= 0 && nq <= NB_QUESTIONS, "nombreQuestions");

        // Questions and answers are read where they can be: in the chapters
        // that exist, and at the edges.
        if (!q.chapitreExiste(c) && c != -1 && c != 0 && c != NB_CHAPITRES)
            continue;
        NotationChapitre tout, rien;
        for (int qu = -1; qu <= NB_QUESTIONS; ++qu) {
            if (!q.questionExiste(c, qu) && qu != -1 && qu != 0 && qu != NB_QUESTIONS)
                continue;
            verifie(!q.texteQuestion(c, qu).contains(QLatin1Char('|')), "question affichée avec |");
            std::array<ReponseAVerifier, 5> choisies, libres;
            int justes = 0;
            for (int r = 0; r <= NB_REPONSES + 1; ++r) {
                const ReponseLue lue = q.reponse(c, qu, r);
                verifie(!lue.texte.contains(QLatin1Char('|')), "réponse affichée avec |");
                verifie(lue.existe() || (!lue.juste && !lue.possible), "réponse vide comptée");
                verifie(!lue.juste || lue.drapeau == QLatin1Char('j'), "drapeau d'une réponse juste");
                verifie(!q.commentaire(c, qu, r).contains(QLatin1Char('|')), "commentaire affiché avec |");
                if (r >= 1 && r <= NB_REPONSES) {
                    justes += lue.juste;
                    const QChar d = lue.existe() ? lue.drapeau : QChar();
                    choisies[size_t(r - 1)] = {d, Etat::Choisie};
                    libres[size_t(r - 1)] = {d, DrapeauPossible(d) ? Etat::Bloquee : Etat::Libre};
                }
            }
            const int nj = q.nombreJustes(c, qu);
            verifie(nj == justes && nj <= NB_REPONSES, "nombreJustes");
            const NoteQuestion a = NoteLaQuestion(choisies), b = NoteLaQuestion(libres);
            verifie(a.maximum == 2 * nj && b.maximum == 2 * nj, "maximum d'une question");
            verifie(a.points <= a.maximum && b.points <= b.maximum, "points au-dessus du maximum");
            ImageCercle(a);
            tout.ajoute(a);
            rien.ajoute(b);
        }
        for (const NotationChapitre& n : {tout, rien}) {
            for (int passe = 1; passe <= 3; ++passe) {
                const FinChapitre f = FinDeChapitre(q, passe, c, QStringLiteral("oka6_ABCD.zip"), seuil, n);
                verifie(f.score >= 0 && f.score <= 100, "score hors de 0..100");
                verifie(f.suite != ApresChapitre::ChapitreSuivant || ChapitreDuCode(f.prochainCode) == c + 1,
                        "code du chapitre suivant");
            }
        }
    }

    // Progress codes as stored in [_AFA] and [FC]: any line of the text.
    for (const QString& l : q.texte().split(CRLF)) {
        const int passe = PasseDuCode(l);
        verifie(passe >= 0 && passe <= 9, "PasseDuCode");
        const int ch = ChapitreDuCode(l);
        verifie(ch >= -1 && ch <= 99, "ChapitreDuCode");
        verifie(ArchiveDuCode(l).size() <= LONGUEUR_NOM_ARCHIVE, "ArchiveDuCode");
        CodePourLeQuiz(l, QStringLiteral("000"));
    }
    return 0;
}

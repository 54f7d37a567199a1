// The rules of the teacher's questionnaire library, without any window: the
// items of the management list in its five sort orders, the sheet and
// questions texts of the detail view, the typography normaliser of the
// editor, the book list row, the per-question statistics and their report
// lines, and the library count. The windows (Gestion_Questionnaires, Editeur)
// only wire these to their controls.
#pragma once

#include "Questionnaire.h"

#include <QString>
#include <QStringList>
#include <array>
#include <functional>

namespace oka {

struct EntreeIndex;

// --- The management list ---------------------------------------------------

// The five sort orders of the list, in the order of the option buttons.
enum class Tri { Titre = 0, Auteur = 1, Redacteur = 2, Date = 3, Niveau = 4 };
inline constexpr int NB_TRIS = 5;

// Widths of the fixed columns (Courier New).
inline constexpr int LARGEUR_TITRE = 45;
inline constexpr int LARGEUR_AUTEUR = 30;
inline constexpr int LARGEUR_REDACTEUR = 20;
inline constexpr int LARGEUR_DATE = 10;
inline constexpr int LARGEUR_NIVEAU = 14;

// One list item: three columns, each cut or padded with blanks to its width
// and followed by "|", then the archive name. The first column is the sort
// key ("yyyy-mm-dd" dates therefore sort chronologically).
QString ElementListe(const EntreeIndex& e, Tri tri);

// The sheet of the detail view ("Fiche élève" when !prof, "Fiche prof."),
// lines ended by CR LF.
QString TexteFiche(const Questionnaire& q, bool prof);

// The questions text of the detail view, with or without the answer key.
QString TexteQuestions(const Questionnaire& q, bool avecCorrige);

// --- The editor's typography normaliser --------------------------------------

// Tidies one typed text before it is stored: surrounding double quotes
// removed, blanks and final line breaks trimmed, first letter upper-cased,
// "<<" ">>" made guillemets, blanks around ; ? ! : and before . , fixed,
// blank runs collapsed, no blank inside brackets and guillemets.
QString NormaliseTexte(const QString& texte);

// --- Exports ---------------------------------------------------------------

// The book list row of a questionnaire, fields joined by "|" (before the
// CSV row conversion): title, author, publisher, "ISBN " + ISBN,
// pages + " pages", level.
QString RangeeListe(const Questionnaire& q);

// --- Statistics ------------------------------------------------------------

inline constexpr int NB_QUESTIONS_STAT = 11;   // 0..9 shown; 10 takes the piece after the last "-"
inline constexpr int NB_CHAPITRES_STAT = 26;   // 0..24 shown

// Counters of one kind (right, wrong, possible, forgotten) for one pass.
using TableStat = std::array<std::array<int, NB_CHAPITRES_STAT>, NB_QUESTIONS_STAT>;

struct StatistiquesQuestionnaire {
    // [0] first pass, [1] second pass.
    TableStat justes[2]{};
    TableStat fausses[2]{};
    TableStat possibles[2]{};
    TableStat oublis[2]{};
    int lignesComptees = 0;   // result entries that carried a detail

    // Adds the result lines of a pupil file's text that mention `archive`.
    void ajouteFichier(const QString& texte, const QString& archive);
    // Adds one result line ("[DT]...|[FC]...|[DET]...|[SC]...").
    void ajouteLigne(const QString& ligne);
};

// Reads every "????_elv.txt" of the establishment folder (on several
// threads, the lines counted in the listing's order on the calling thread).
// `progression` (may be empty) is told (files done, total) after each file,
// on the calling thread.
StatistiquesQuestionnaire CompteStatistiques(const Contexte& ctx, const QString& archive,
                                             const std::function<void(int, int)>& progression = {});

// The report lines shown in the consultation window.
QStringList LignesBilan(const StatistiquesQuestionnaire& s, const QString& archive, const QString& titre);

// --- Library count (F6) ----------------------------------------------------

struct CompteBibliotheque {
    int chapitres = 0;
    int questions = 0;
};
// Adds one questionnaire: each existing chapter of 0..24, and each of its
// questions 0..9 whose "q" is not empty.
void ajouteAuCompte(CompteBibliotheque& compte, const Questionnaire& q);
// The same from the bytes of a questions.txt as stored: the count of
// Questionnaire(TexteEnregistrement(questions)), without decoding the text.
void ajouteAuCompte(CompteBibliotheque& compte, const QByteArray& questions);
// The information box text: "Questionnaires : N" CR LF "Questions : M".
QString TexteCompte(const CompteBibliotheque& compte);

// --- Reading straight from an archive ---------------------------------------

// The questions.txt of an archive of the questionnaires folder, read in
// memory without touching the buffer; an empty questionnaire when the
// archive is missing, damaged or has no questions.txt.
Questionnaire LitQuestionnaireArchive(const Contexte& ctx, const QString& nomArchive);

// What the long loops read from one archive: whether a plain file is there
// (as archiveExiste says) and the bytes of its questions.txt, empty when
// the archive is missing, damaged or has no questions.txt. Safe to call on
// a worker thread (nothing but that archive is touched). By path (a name
// already listed from the folder), or by name in the questionnaires folder
// (matched without regard to case).
struct QuestionsArchive {
    bool presente = false;
    QByteArray octets;
};
QuestionsArchive LitQuestionsChemin(const QString& chemin);
QuestionsArchive LitQuestionsArchive(const Contexte& ctx, const QString& nomArchive);

// The book list row of a questions.txt read from its bytes: the same text
// as RangeeListe(Questionnaire(TexteEnregistrement(octets))).
QString RangeeListe(const OuvrageBrut& ouvrage);

} // namespace oka

// The rules of the reading quiz, without any window: the progress code, the
// classes and marks of verified answers, the points of a question and of a
// chapter, the end-of-chapter text and the next progress code, the quiz's
// output hand-over text, and the result entry written into the pupil file.
#pragma once

#include <QChar>
#include <QDate>
#include <QString>
#include <array>

namespace oka {

class Questionnaire;

// --- Progress code ---------------------------------------------------------
//
// 16 characters: the pass ("1" first pass, "2" second pass, "3" single pass),
// the chapter index on two digits, the archive name oka6_NNNN.zip. Empty: no
// book in progress.

inline constexpr int LONGUEUR_CODE = 16;

// The pass: the first character read as a number (0 when it is not a digit).
int PasseDuCode(const QString& code);
// The chapter index of characters 2-3; -1 when they are not two digits.
int ChapitreDuCode(const QString& code);
// The archive name: the last 13 characters.
QString ArchiveDuCode(const QString& code);
// "1" + "02" + archive.
QString CodeProgression(int passe, int chapitre, const QString& archive);
// The code the quiz is given for a group's threshold: a group without second
// pass (threshold exactly "000") asks the chapter once, with feedback ("3").
QString CodePourLeQuiz(const QString& code, const QString& seuil);

// --- Answers and marks -------------------------------------------------------

// The state of an answer button: not selected, selected, locked (verified,
// or revealed as possible).
enum class Etat { Libre, Choisie, Bloquee };

// The class of a verified answer, with its mark letter.
enum class Marque {
    Aucune,    // not selected and not right: no mark
    Juste,     // "j": right answer selected
    Possible,  // "p": possible answer revealed
    Faux,      // "f": wrong answer selected
    Oubli,     // "o": right answer not selected
};

// `drapeau` is the answer's flag as read (lisReponse): 'j' right, 'p' or 'P'
// possible, null for a wrong answer.
bool DrapeauJuste(QChar drapeau);
bool DrapeauPossible(QChar drapeau);
Marque ClasseReponse(QChar drapeau, Etat etat);
// "j", "p", "f", "o"; empty for no mark.
QString LettreMarque(Marque m);

struct ReponseAVerifier {
    QChar drapeau;
    Etat etat = Etat::Libre;
};

// One verified question.
struct NoteQuestion {
    int points = 0;      // +2 per right selected, -1 per wrong selected, -2 per right forgotten
    int maximum = 0;     // 2 per right answer, whatever the pupil did
    QString detail;      // marks in answer order, each letter + index "0"-"4", then "-"
    std::array<Marque, 5> marques{};
};
NoteQuestion NoteLaQuestion(const std::array<ReponseAVerifier, 5>& reponses);

// The picture of a question's progress circle once verified: red when its
// points are 0 or less, orange at 1, green at 2 or more. A question without
// any right answer (maximum 0) has nothing to find; its points cannot be
// negative (no wrong answer can be verified there, see the quiz window), so
// it shows green.
QString ImageCercle(const NoteQuestion& n);

// The running score of a chapter.
struct NotationChapitre {
    int total = 0;       // sum of the positive question points only
    int maximum = 0;
    QString detail;
    void ajoute(const NoteQuestion& n);
};

// --- End of chapter ------------------------------------------------------------

// The percentage of a chapter, rounded to the nearest integer with halves to
// the even neighbour (12.5 -> 12, 37.5 -> 38). A chapter without any right
// answer (maximum 0) offers nothing to get wrong: it scores 100.
int Score(int total, int maximum);
QString MessageScore(int score);

enum class ApresChapitre { SecondPassage, ChapitreSuivant, LivreFini };

struct FinChapitre {
    int score = 0;
    ApresChapitre suite = ApresChapitre::LivreFini;
    QString prochainCode;
    QString texte;   // for the end-of-chapter label, "\n" line breaks
};

// The end of chapter `chapitre` of `q` for the pass actually used, the
// threshold of the group (0..100) and the chapter's running score.
FinChapitre FinDeChapitre(const Questionnaire& q, int passe, int chapitre, const QString& archive, int seuil,
                          const NotationChapitre& notation);

// The quiz's output hand-over text: the input with "[FC]" replaced by the next
// code, then "[SC]" + score and "[DET]" + detail, each line ended by CR LF.
QString SortieQuiz(const QString& entree, const QString& prochainCode, int score, const QString& detail);

// --- Result entries ------------------------------------------------------------

// "[DT]yyyymmdd|[FC]code|[DET]detail|[SC]score" (without line end). `code` is
// the code of the chapter just answered, as used by the quiz.
QString LigneResultat(const QDate& jour, const QString& code, const QString& detail, const QString& score);

// The whole pupil file after a work session: "[_AFA]" set to the new code and,
// when `ligne` is not empty, the result entry appended at the end, so that a
// single write records both.
QString FicheApresTravail(const QString& fiche, const QString& nouveauCode, const QString& ligne);

} // namespace oka

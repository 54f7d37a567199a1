// A questionnaire: the record text of one questions.txt, read through the
// format's rules (keys with their position code, flags removed by position,
// existence of chapters, questions and answers), and the rules of the
// archives and of the buffer folder that holds one unpacked questionnaire.
//
// Indexes are counted from 0 as stored: chapters 0..24, questions 0..9,
// answers 1..5 (as the tags r1..r5 and c1..c5).
#pragma once

#include "Contexte.h"

#include <QList>
#include <QString>
#include <QUuid>
#include <functional>

namespace oka {

inline constexpr int NB_CHAPITRES = 25;
inline constexpr int NB_QUESTIONS = 10;
inline constexpr int NB_REPONSES = 5;
inline constexpr int LONGUEUR_NOM_ARCHIVE = 13;

// Book and questionnaire field tags (the keys without brackets).
namespace tag {
inline const QString otitre = QStringLiteral("____otitre");
inline const QString oauteur = QStringLiteral("____oauteur");
inline const QString oediteur = QStringLiteral("____oediteur");
inline const QString oisbn = QStringLiteral("____oisbn");
inline const QString odescriptif = QStringLiteral("____odescriptif");
inline const QString oimage = QStringLiteral("____oimage");
inline const QString ocommentaires = QStringLiteral("____ocommentaires");
inline const QString qdate = QStringLiteral("____qdate");
inline const QString qauteur = QStringLiteral("____qauteur");
inline const QString qmel = QStringLiteral("____qmel");
inline const QString qcorrections = QStringLiteral("____qcorrections");
inline const QString qcommentaires = QStringLiteral("____qcommentaires");
inline const QString opages = QStringLiteral("____opages");
inline const QString oniveau = QStringLiteral("____oniveau");
inline const QString odocument = QStringLiteral("____odocument");
// Chapter tags.
inline const QString titre = QStringLiteral("__titre");
inline const QString page = QStringLiteral("__page");
inline const QString imagedebut = QStringLiteral("__imagedebut");
inline const QString imagefin = QStringLiteral("__imagefin");
// Question tags: "q", then "r1".."r5" and "c1".."c5" (see tagReponse, tagCommentaire).
inline const QString q = QStringLiteral("q");
} // namespace tag

QString tagReponse(int r);        // "r1".."r5"
QString tagCommentaire(int r);    // "c1".."c5"

// Two digits with a leading zero: 3 -> "03".
QString deuxChiffres(int n);

// Keys: "[" + tag + "]" for the book fields ("[____otitre]"), "[" + CC + tag
// + "]" for a chapter ("[00__titre]"), "[" + CC + QQ + tag + "]" for a
// question ("[0102r4]": answer 4 of question 3 of chapter 2).
QString cleOuvrage(const QString& tagOuvrage);
QString cleChapitre(int chapitre, const QString& tagChapitre);
QString cleQuestion(int chapitre, int question, const QString& tagQuestion);

// A question-level value as displayed: when its second character is "|",
// its first two characters are removed; then every "|" becomes a line
// break ("\n").
QString texteAffiche(const QString& valeur);

// One answer value ("[CCQQrN]") read with its flags.
//
// The first flag is removed by position (any value whose second character
// is "|" loses its first two characters; the first is the flag). The editor
// writes "p|j|" for an answer ticked both right and possible; a second
// flag "j|" or "p|" right after the first is recognised and removed too,
// so no flag is ever shown and such an answer counts as right.
//
// An answer exists when its text is not empty. An answer without text is
// not an answer at all: it has no button, and its flags are ignored (it
// neither counts among the right answers nor is possible).
struct ReponseLue {
    QString texte;     // displayed text: flags removed, "|" -> "\n"
    QChar drapeau;     // 'j' when right, otherwise the first flag as stored; null when none
    bool juste = false;
    bool possible = false;
    bool existe() const { return !texte.isEmpty(); }
};
ReponseLue lisReponse(const QString& valeur);

class Questionnaire {
public:
    Questionnaire() = default;
    explicit Questionnaire(const QString& texte) : texte_(texte) {}

    // Loads a questions.txt (a missing file gives an empty questionnaire).
    static Questionnaire depuisFichier(const QString& chemin);

    const QString& texte() const { return texte_; }
    bool estVide() const { return texte_.isEmpty(); }

    // The value of a key as stored (first occurrence, blanks trimmed).
    QString valeur(const QString& cle) const;

    // Book and questionnaire fields, as stored.
    QString ouvrage(const QString& tagOuvrage) const { return valeur(cleOuvrage(tagOuvrage)); }
    QString titre() const { return ouvrage(tag::otitre); }
    QString auteur() const { return ouvrage(tag::oauteur); }
    QString niveau() const { return ouvrage(tag::oniveau); }
    QString image() const { return ouvrage(tag::oimage); }
    QString document() const { return ouvrage(tag::odocument); }
    // The same questionnaire cut to start at the first "[____": every book
    // field reads the same from it (a key's first occurrence starts with
    // "[____"), with a far shorter search, since saved files sort the book
    // fields after the chapters.
    Questionnaire champsOuvrage() const;

    // A multi-line book field as displayed ("|" -> "\n"): descriptif,
    // commentaires, corrections...
    QString ouvrageAffiche(const QString& tagOuvrage) const;

    // Chapter fields, as stored ("|" kept: chapter fields are single-line).
    QString chapitre(int c, const QString& tagChapitre) const { return valeur(cleChapitre(c, tagChapitre)); }
    QString titreChapitre(int c) const { return chapitre(c, tag::titre); }
    QString pagesChapitre(int c) const { return chapitre(c, tag::page); }
    QString imageDebut(int c) const { return chapitre(c, tag::imagedebut); }
    QString imageFin(int c) const { return chapitre(c, tag::imagefin); }
    // Title + " - " + pages; the pages alone when the title is empty; the
    // title alone when the pages are empty.
    QString libelleChapitre(int c) const;
    // The chapter's start picture, or the cover when it has none.
    QString imageChapitre(int c) const;

    // A chapter exists when its title or its pages are not empty.
    bool chapitreExiste(int c) const;
    // Existing chapters among "00".."24", gaps included.
    int nombreChapitres() const;
    // The chapter the quiz moves to after `c`: c + 1 when it exists, -1 at
    // the end of the book (every novel starts at chapter 0, existing or not).
    int chapitreSuivant(int c) const;

    // Question fields.
    QString question(int c, int q, const QString& tagQuestion) const { return valeur(cleQuestion(c, q, tagQuestion)); }
    QString texteQuestion(int c, int q) const { return texteAffiche(question(c, q, tag::q)); }
    QString commentaire(int c, int q, int r) const { return texteAffiche(question(c, q, tagCommentaire(r))); }
    ReponseLue reponse(int c, int q, int r) const { return lisReponse(question(c, q, tagReponse(r))); }
    // A question exists when its "q" is not empty.
    bool questionExiste(int c, int q) const;
    // The questions the quiz asks in chapter `c`: always 0, then the
    // following ones in order up to the first that does not exist.
    QList<int> questionsPosees(int c) const;
    // Existing questions among "00".."09" of chapter `c`, gaps included.
    int nombreQuestions(int c) const;
    // The number of right answers of a question (answers with text only).
    int nombreJustes(int c, int q) const;

private:
    QString texte_;
};

// The book and questionnaire fields of a questions.txt read straight from
// its bytes, for the long loops that need a few of them from every archive
// (index lines, book list rows): the whole text is neither decoded nor
// rebuilt with CR LF line ends. Each value is exactly the one
// Questionnaire(TexteEnregistrement(octets)).ouvrage(tag) gives: the first
// occurrence of the key, the value up to the line end (CR LF, a lone CR or
// a lone LF, or the end of the text), blanks trimmed at both ends, read as
// Windows-1252. Empty bytes give empty fields.
class OuvrageBrut {
public:
    OuvrageBrut() = default;
    explicit OuvrageBrut(const QByteArray& octets);

    QString ouvrage(const QString& tagOuvrage) const;

private:
    QByteArray octets_;
    qsizetype debut_ = -1;   // the first "[____": no book key occurs before it
};

// --- Archives --------------------------------------------------------------

// The archive name at the end of an index line or list item: its last 13
// characters (the whole text when shorter).
QString nomArchiveDe(const QString& ligne);

// The archive's path in the questionnaires folder, matched without regard
// to case.
QString cheminArchive(const Contexte& ctx, const QString& nomArchive);
bool archiveExiste(const Contexte& ctx, const QString& nomArchive);

// The name of a new questionnaire archive: "oka6_" + the 4 characters at
// position 26 (counted from 1) of a new GUID in the form
// {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}, upper case, + ".zip"; drawn again
// while a file of that name exists in the questionnaires folder (any case).
using SourceGuid = std::function<QUuid()>;
QString NouveauNomArchive(const Contexte& ctx, const SourceGuid& guid = &QUuid::createUuid);

// --- The buffer folder ---------------------------------------------------------
//
// The buffer holds at most one unpacked questionnaire and belongs to whoever
// unpacked last: every reader unpacks what it needs right before reading and
// never assumes the buffer still holds what it held before a window was shown.

// Unpacks the archive of the questionnaires folder into the buffer (emptied
// first). When the archive does not exist, does nothing and returns false.
bool ExtraitQuestionnaire(const Contexte& ctx, const QString& nomArchive);

// Unpacks the archive into the buffer and loads its questions.txt. A missing
// archive, one that does not unpack or has no questions.txt gives an empty
// questionnaire (the buffer is left untouched when the archive is missing).
Questionnaire ChargeQuestionnaire(const Contexte& ctx, const QString& nomArchive);

// The questions.txt of the buffer as it is now, for a window handed an
// already unpacked questionnaire (the quiz, the editor).
Questionnaire QuestionnaireDuTampon(const Contexte& ctx);
QString cheminQuestionsTampon(const Contexte& ctx);

// A file named by the questionnaire (picture, document) in the buffer,
// matched without regard to case; empty when the name is empty, would reach
// outside the buffer, or the file is missing.
QString fichierDuTampon(const Contexte& ctx, const QString& nom);

} // namespace oka

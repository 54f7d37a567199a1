// Reading a questionnaire folder of the older generation of the program: a
// description file N.dsc (N the folder's name: the book title on line 1, the
// back cover after it), one *.LEC file per chapter in name order (title,
// answer key, number of questions, then each question as a quoted text,
// its number of answers and each answer as a quoted text), and pictures
// *.bmp *.jpg *.gif (characters 7-8 of the name: the chapter whose end
// picture it is; otherwise the cover).
//
// The reader only reads: the editor stores what it returns through its own
// operations (normaliser, ticks, the warning for a question without a tick).
// Every name it returns is a bare file name of the folder.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace oka {

struct QuestionAncienne {
    QString texte;
    QStringList reponses;   // at most 5
    int juste = 0;          // 1..5 from the answer key, 0: none
};

struct ChapitreAncien {
    QString fichier;        // the .LEC file's name
    QString titre;
    bool nombreLisible = true;   // line 3 read as a number other than 0
    QList<QuestionAncienne> questions;   // at most 10
    // The file held more than fits (questions after the 10th, answers after
    // the 5th, a key digit above 5): what fits was kept.
    bool tronque = false;
    // A quoted text ran to the end of the file without its closing quote.
    bool texteNonTermine = false;
};

struct ImageAncienne {
    QString fichier;        // bare name in the folder
    int chapitre = -1;      // chapter index of its end picture; -1: the cover
};

struct QuestionnaireAncien {
    bool descriptionTrouvee = false;
    QString titre;          // quotes removed, not normalised
    QString descriptif;     // lines joined with "\r\n", final break removed, not normalised
    QList<ChapitreAncien> chapitres;   // every .LEC file in name order (may exceed 25)
    QList<ImageAncienne> images;       // in name order
};

// `dossier` ends with '/'; `nom` is the folder's name N (may be empty, for a
// drive root).
QuestionnaireAncien LitAncienFormat(const QString& dossier, const QString& nom);

// The chapter of a picture's name: characters 7-8 read as a number (leading
// digits only), minus 1; -1 when that gives 0 (the cover).
int ChapitreDeImage(const QString& nomFichier);

} // namespace oka

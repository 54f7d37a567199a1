// What the quiz reads aloud, and what it tells a screen reader, as plain
// texts built from what the window shows: the question with its answers
// (and, once verified with feedback, each answer's mark and comment), and
// the end-of-chapter text. Nothing here is read that the pupil cannot see.
#pragma once

#include <QList>
#include <QString>

namespace oka {

struct ReponseALire {
    QString texte;         // as shown, " (Possible !)" included
    QString verdict;       // "bonne réponse" ..., empty while none is shown
    QString commentaire;   // empty unless shown
};

struct QuestionALire {
    int numero = 1;        // from 1
    int nombre = 1;        // questions of the chapter
    QString question;
    int attendues = 1;     // answers flagged right
    QList<ReponseALire> reponses;   // the answers shown, in order
};

// "Question 2 sur 3. Que voit-il ? Réponse 1 : Un ours. Réponse 2 : …".
// Line breaks of the texts become pauses.
QString TexteQuestionALire(const QuestionALire& q);
// The end-of-chapter text, its line breaks as pauses.
QString TexteFinALire(const QString& fin);
// How many answers the question expects, said in words.
QString ReponsesAttenduesALire(int attendues);
// A text of several lines as one spoken text: each line ends as a sentence.
QString PhrasesALire(const QString& texte);

} // namespace oka

// The quiz window for a pupil who uses a screen reader or the questions
// read aloud: what each control tells, the marks and the end said as they
// appear, and "Écouter" (F2) with its voice.
#include "Interrogation.h"
#include "Interrogation_Interne.h"

#include "Annonce.h"
#include "BoutonImage.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <QTimer>

namespace oka {

using namespace quiz;

// The question says where it stands and how many answers it expects; each
// answer button says its place and the question it answers.
void Interrogation::decritQuestion()
{
    const int n = static_cast<int>(cercles_.size());
    int shown = 0;
    for (int i = 0; i < 5; ++i)
        shown += coches_[i]->isVisibleTo(this);
    saisie_[0]->setAccessibleName(PhrasesALire(saisie_[0]->text()));
    saisie_[0]->setAccessibleDescription(QStringLiteral("Question %1 sur %2. ").arg(question_ + 1).arg(n)
                                         + ReponsesAttenduesALire(attendues_));
    int k = 0;
    for (int i = 0; i < 5; ++i) {
        if (!coches_[i]->isVisibleTo(this))
            continue;
        ++k;
        coches_[i]->setAccessibleDescription(QStringLiteral("Réponse %1 sur %2. Question : ").arg(k).arg(shown)
                                             + saisie_[0]->text());
    }
}


// The mark of answer i as the window shows it: empty when it shows none.
QString Interrogation::verdict(int i) const
{
    const Marque m = marques_[static_cast<size_t>(i)];
    if (!verifiee_)
        return QString();
    if (m == Marque::Possible)
        return kPossible;
    if (!retourMontre_)
        return QString();
    switch (m) {
    case Marque::Juste:
        return kBonne;
    case Marque::Faux:
        return kMauvaise;
    case Marque::Oubli:
        return kOubliee;
    default:
        return etats_[static_cast<size_t>(i)] == Etat::Choisie ? kSelectionnee : kNonSelectionnee;
    }
}

// Once verified, Btn_Suivant (which keeps the focus) describes what the
// window now shows: the question's result as its circle shows it, and with
// feedback each answer's mark and its comment. A screen reader says the
// description as it changes.
void Interrogation::decritApresVerification()
{
    QStringList t;
    if (!resultat_.isEmpty())
        t << resultat_;
    if (retourMontre_) {
        for (int i = 0; i < 5; ++i) {
            if (!coches_[i]->isVisibleTo(this))
                continue;
            QString r = saisie_[2 * i + 1]->text();
            r.remove(QStringLiteral(" (Possible !)"));
            QString s = PhrasesALire(r);
            if (s.endsWith(QLatin1Char('.')))
                s.chop(1);
            s += QStringLiteral(" : ") + verdict(i) + QLatin1Char('.');
            if (saisie_[2 * i + 2]->isVisibleTo(this))
                s += QLatin1Char(' ') + PhrasesALire(saisie_[2 * i + 2]->text());
            t << s;
        }
    }
    t << QStringLiteral("Espace pour la suite.");
    suivant_->setAccessibleDescription(t.join(QLatin1Char(' ')));
    annonce_->annonce(t.join(QLatin1Char(' ')));
}

// ---------------------------------------------------------------- reading aloud

void Interrogation::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // The voice is looked for once the window is there: starting the speech
    // service may take a moment, and the pupil sees the question meanwhile.
    if (lectureVoix_ && !voixCherchee_)
        QTimer::singleShot(0, this, &Interrogation::prepareVoix);
}

void Interrogation::prepareVoix()
{
    if (voixCherchee_)
        return;
    voixCherchee_ = true;
    QString raison;
    voix_ = CreeVoix(raison);
    if (!voix_) {
        qInfo("Lecture à voix haute indisponible : %s", qUtf8Printable(raison));
        return;
    }
    ecouter_->show();
}

void Interrogation::arreteVoix()
{
    if (voix_)
        voix_->arrete();
}

QuestionALire Interrogation::questionALire() const
{
    QuestionALire q;
    q.numero = question_ + 1;
    q.nombre = static_cast<int>(cercles_.size());
    q.question = saisie_[0]->text();
    q.attendues = attendues_;
    for (int i = 0; i < 5; ++i) {
        if (!coches_[i]->isVisibleTo(this))
            continue;
        ReponseALire r;
        r.texte = saisie_[2 * i + 1]->text();
        if (retourMontre_)
            r.verdict = verdict(i);
        if (saisie_[2 * i + 2]->isVisibleTo(this))
            r.commentaire = saisie_[2 * i + 2]->text();
        q.reponses << r;
    }
    return q;
}

QString Interrogation::texteALire() const
{
    if (etiq_[3]->isVisibleTo(this))
        return TexteFinALire(etiq_[3]->text());
    return TexteQuestionALire(questionALire());
}

void Interrogation::ecoute()
{
    if (!voix_ || !ecouter_->isVisibleTo(this))
        return;
    voix_->dit(texteALire());
}

void Interrogation::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F2 && e->modifiers() == Qt::NoModifier) {
        ecoute();
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

} // namespace oka

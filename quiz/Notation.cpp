#include "Notation.h"

#include "Enregistrement.h"
#include "NombresVB.h"
#include "Questionnaire.h"

namespace oka {

// ---------------------------------------------------------------- progress code

int PasseDuCode(const QString& code)
{
    if (code.isEmpty() || !code[0].isDigit())
        return 0;
    return code[0].digitValue();
}

int ChapitreDuCode(const QString& code)
{
    if (code.size() < 3)
        return -1;
    const QChar d = code[1];
    const QChar u = code[2];
    if (d < QLatin1Char('0') || d > QLatin1Char('9') || u < QLatin1Char('0') || u > QLatin1Char('9'))
        return -1;
    return (d.unicode() - '0') * 10 + (u.unicode() - '0');
}

QString ArchiveDuCode(const QString& code)
{
    return nomArchiveDe(code);
}

QString CodeProgression(int passe, int chapitre, const QString& archive)
{
    return QString::number(passe) + deuxChiffres(chapitre) + archive;
}

QString CodePourLeQuiz(const QString& code, const QString& seuil)
{
    if (code.isEmpty() || seuil != QLatin1String("000"))
        return code;
    return QLatin1Char('3') + code.mid(1);
}

// ---------------------------------------------------------------- marks

bool DrapeauJuste(QChar drapeau)
{
    return drapeau == QLatin1Char('j');
}

bool DrapeauPossible(QChar drapeau)
{
    return drapeau == QLatin1Char('p') || drapeau == QLatin1Char('P');
}

Marque ClasseReponse(QChar drapeau, Etat etat)
{
    if (etat == Etat::Choisie && DrapeauJuste(drapeau))
        return Marque::Juste;
    if (etat == Etat::Bloquee && DrapeauPossible(drapeau))
        return Marque::Possible;
    if (etat == Etat::Choisie && drapeau.isNull())
        return Marque::Faux;
    if (etat == Etat::Libre && DrapeauJuste(drapeau))
        return Marque::Oubli;
    return Marque::Aucune;
}

QString LettreMarque(Marque m)
{
    switch (m) {
    case Marque::Juste:
        return QStringLiteral("j");
    case Marque::Possible:
        return QStringLiteral("p");
    case Marque::Faux:
        return QStringLiteral("f");
    case Marque::Oubli:
        return QStringLiteral("o");
    case Marque::Aucune:
        break;
    }
    return QString();
}

NoteQuestion NoteLaQuestion(const std::array<ReponseAVerifier, 5>& reponses)
{
    NoteQuestion n;
    for (int i = 0; i < 5; ++i) {
        const ReponseAVerifier& r = reponses[static_cast<size_t>(i)];
        if (DrapeauJuste(r.drapeau))
            n.maximum += 2;
        const Marque m = ClasseReponse(r.drapeau, r.etat);
        n.marques[static_cast<size_t>(i)] = m;
        switch (m) {
        case Marque::Juste:
            n.points += 2;
            break;
        case Marque::Faux:
            n.points -= 1;
            break;
        case Marque::Oubli:
            n.points -= 2;
            break;
        case Marque::Possible:
        case Marque::Aucune:
            break;
        }
        if (m != Marque::Aucune)
            n.detail += LettreMarque(m) + QString::number(i);
    }
    n.detail += QLatin1Char('-');
    return n;
}

QString ImageCercle(const NoteQuestion& n)
{
    if (n.maximum == 0 && n.points >= 0)
        return QStringLiteral("vove.gif");
    if (n.points <= 0)
        return QStringLiteral("voro.gif");
    if (n.points == 1)
        return QStringLiteral("voor.gif");
    return QStringLiteral("vove.gif");
}

void NotationChapitre::ajoute(const NoteQuestion& n)
{
    maximum += n.maximum;
    if (n.points > 0)
        total += n.points;
    detail += n.detail;
}

// ---------------------------------------------------------------- end of chapter

int Score(int total, int maximum)
{
    if (maximum <= 0)
        return 100;
    return static_cast<int>(ArrondiPair(static_cast<double>(total) * 100.0 / maximum));
}

QString MessageScore(int score)
{
    if (score >= 100)
        return QStringLiteral("Aucune erreur. C'est parfait !");
    if (score >= 81)
        return QStringLiteral("C'est bien mais on peut encore mieux faire !");
    if (score >= 50)
        return QStringLiteral("C'est assez bien mais il y a encore des erreurs !");
    return QStringLiteral("Ce n'est pas encore au point, il y a trop d'erreurs !");
}

FinChapitre FinDeChapitre(const Questionnaire& q, int passe, int chapitre, const QString& archive, int seuil,
                          const NotationChapitre& notation)
{
    FinChapitre f;
    f.score = Score(notation.total, notation.maximum);
    f.texte = StrVB(f.score) + QStringLiteral("% de réussite.\n\n") + MessageScore(f.score) + QLatin1Char('\n');
    if (passe == 1 && f.score < seuil) {
        f.suite = ApresChapitre::SecondPassage;
        f.prochainCode = CodeProgression(2, chapitre, archive);
        f.texte += QStringLiteral("Relisez attentivement car vous serez interrogé sur le même chapitre.\n");
    } else if (q.chapitreExiste(chapitre + 1)) {
        f.suite = ApresChapitre::ChapitreSuivant;
        f.prochainCode = CodeProgression(1, chapitre + 1, archive);
        f.texte += QStringLiteral("\nA lire pour la prochaine fois.\n") + q.titreChapitre(chapitre + 1)
            + QLatin1Char('\n') + q.pagesChapitre(chapitre + 1);
    } else {
        f.suite = ApresChapitre::LivreFini;
        f.texte += QStringLiteral("\nTous les questionnaires ont été faits.\n"
                                  "Vous pourrez choisir une nouvelle lecture pour la prochaine fois.");
    }
    return f;
}

QString SortieQuiz(const QString& entree, const QString& prochainCode, int score, const QString& detail)
{
    QString t = EcritCle(QStringLiteral("[FC]"), entree, prochainCode);
    t += QStringLiteral("[SC]") + QString::number(score) + CRLF;
    t += QStringLiteral("[DET]") + detail + CRLF;
    return t;
}

// ---------------------------------------------------------------- result entries

QString LigneResultat(const QDate& jour, const QString& code, const QString& detail, const QString& score)
{
    return QStringLiteral("[DT]") + DateAAAAMMJJ(jour) + QStringLiteral("|[FC]") + code + QStringLiteral("|[DET]")
        + detail + QStringLiteral("|[SC]") + score;
}

QString FicheApresTravail(const QString& fiche, const QString& nouveauCode, const QString& ligne)
{
    QString t = fiche.isEmpty() ? QStringLiteral("[_AFA]") + nouveauCode + CRLF
                                : EcritCle(QStringLiteral("[_AFA]"), fiche, nouveauCode);
    if (!ligne.isEmpty())
        t += ligne + CRLF;
    return t;
}

} // namespace oka

#include "Questionnaire.h"

#include "EncapsulationZIP.h"
#include "Enregistrement.h"
#include "Fichiers.h"
#include "ccZip.h"

#include <QByteArrayMatcher>
#include <QFileInfo>

namespace oka {

QString tagReponse(int r)
{
    return QStringLiteral("r") + QString::number(r);
}

QString tagCommentaire(int r)
{
    return QStringLiteral("c") + QString::number(r);
}

QString deuxChiffres(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

QString cleOuvrage(const QString& tagOuvrage)
{
    return QLatin1Char('[') + tagOuvrage + QLatin1Char(']');
}

QString cleChapitre(int chapitre, const QString& tagChapitre)
{
    return QLatin1Char('[') + deuxChiffres(chapitre) + tagChapitre + QLatin1Char(']');
}

QString cleQuestion(int chapitre, int question, const QString& tagQuestion)
{
    return QLatin1Char('[') + deuxChiffres(chapitre) + deuxChiffres(question) + tagQuestion + QLatin1Char(']');
}

namespace {

bool aUnDrapeau(const QString& v)
{
    return v.size() >= 2 && v[1] == QLatin1Char('|');
}

bool estJuste(QChar c)
{
    return c == QLatin1Char('j');
}

bool estPossible(QChar c)
{
    return c == QLatin1Char('p') || c == QLatin1Char('P');
}

QString sauts(QString t)
{
    t.replace(QLatin1Char('|'), QLatin1Char('\n'));
    return t;
}

} // namespace

QString texteAffiche(const QString& valeur)
{
    return sauts(aUnDrapeau(valeur) ? valeur.mid(2) : valeur);
}

ReponseLue lisReponse(const QString& valeur)
{
    ReponseLue r;
    QString reste = valeur;
    QChar premier;
    if (aUnDrapeau(reste)) {
        premier = reste[0];
        reste = reste.mid(2);
        // Both boxes ticked: the editor writes the possible flag in front of
        // the right one.
        if ((estJuste(premier) || estPossible(premier)) && aUnDrapeau(reste)) {
            const QChar second = reste[0];
            if ((estJuste(premier) && estPossible(second)) || (estPossible(premier) && estJuste(second))) {
                reste = reste.mid(2);
                r.juste = r.possible = true;
            }
        }
        if (!r.juste) {
            r.juste = estJuste(premier);
            r.possible = estPossible(premier);
        }
    }
    r.texte = sauts(reste);
    if (r.texte.isEmpty()) {
        r.juste = r.possible = false;
        return r;
    }
    r.drapeau = r.juste ? QChar(QLatin1Char('j')) : premier;
    return r;
}

Questionnaire Questionnaire::depuisFichier(const QString& chemin)
{
    return Questionnaire(ChargeFichier(chemin));
}

QString Questionnaire::valeur(const QString& cle) const
{
    return LitCle(cle, texte_);
}

Questionnaire Questionnaire::champsOuvrage() const
{
    const qsizetype p = texte_.indexOf(QLatin1String("[____"));
    return p < 0 ? Questionnaire() : Questionnaire(texte_.mid(p));
}

QString Questionnaire::ouvrageAffiche(const QString& tagOuvrage) const
{
    return sauts(ouvrage(tagOuvrage));
}

QString Questionnaire::libelleChapitre(int c) const
{
    const QString t = titreChapitre(c);
    const QString p = pagesChapitre(c);
    if (p.isEmpty())
        return t;
    if (t.isEmpty())
        return p;
    return t + QStringLiteral(" - ") + p;
}

QString Questionnaire::imageChapitre(int c) const
{
    const QString i = imageDebut(c);
    return i.isEmpty() ? image() : i;
}

bool Questionnaire::chapitreExiste(int c) const
{
    if (c < 0 || c >= NB_CHAPITRES)
        return false;
    return !titreChapitre(c).isEmpty() || !pagesChapitre(c).isEmpty();
}

int Questionnaire::nombreChapitres() const
{
    int n = 0;
    for (int c = 0; c < NB_CHAPITRES; ++c)
        n += chapitreExiste(c);
    return n;
}

int Questionnaire::chapitreSuivant(int c) const
{
    return chapitreExiste(c + 1) ? c + 1 : -1;
}

bool Questionnaire::questionExiste(int c, int q) const
{
    if (q < 0 || q >= NB_QUESTIONS)
        return false;
    return !question(c, q, tag::q).isEmpty();
}

QList<int> Questionnaire::questionsPosees(int c) const
{
    QList<int> r{0};
    for (int q = 1; q < NB_QUESTIONS && questionExiste(c, q); ++q)
        r << q;
    return r;
}

int Questionnaire::nombreQuestions(int c) const
{
    int n = 0;
    for (int q = 0; q < NB_QUESTIONS; ++q)
        n += questionExiste(c, q);
    return n;
}

int Questionnaire::nombreJustes(int c, int q) const
{
    int n = 0;
    for (int r = 1; r <= NB_REPONSES; ++r)
        n += reponse(c, q, r).juste;
    return n;
}

OuvrageBrut::OuvrageBrut(const QByteArray& octets) : octets_(octets)
{
    static const QByteArrayMatcher debut(QByteArrayLiteral("[____"));
    debut_ = debut.indexIn(octets_);
}

QString OuvrageBrut::ouvrage(const QString& tagOuvrage) const
{
    if (debut_ < 0)
        return QString();
    // A key is ASCII and holds no line end, and every byte decodes to one
    // character (an ASCII byte to that character only): the key's first
    // occurrence and its line end are where the decoded text has them.
    const QByteArray cle = cleOuvrage(tagOuvrage).toLatin1();
    const qsizetype p = QByteArrayView(octets_).indexOf(cle, debut_);
    if (p < 0)
        return QString();
    const char* c = octets_.constData();
    qsizetype d = p + cle.size();
    qsizetype f = d;
    const qsizetype n = octets_.size();
    while (f < n && c[f] != '\r' && c[f] != '\n')
        ++f;
    while (d < f && c[d] == ' ')
        ++d;
    while (f > d && c[f - 1] == ' ')
        --f;
    return depuis1252(QByteArray(c + d, f - d));
}

QString nomArchiveDe(const QString& ligne)
{
    return ligne.right(LONGUEUR_NOM_ARCHIVE);
}

QString cheminArchive(const Contexte& ctx, const QString& nomArchive)
{
    return resoutNom(ctx.dossierExercices, nomArchive);
}

bool archiveExiste(const Contexte& ctx, const QString& nomArchive)
{
    return !nomArchive.isEmpty() && QFileInfo(cheminArchive(ctx, nomArchive)).isFile();
}

QString NouveauNomArchive(const Contexte& ctx, const SourceGuid& guid)
{
    for (;;) {
        const QString g = guid().toString(QUuid::WithBraces).toUpper();
        const QString nom = QStringLiteral("oka6_") + g.mid(25, 4) + QStringLiteral(".zip");
        if (!QFileInfo::exists(resoutNom(ctx.dossierExercices, nom)))
            return nom;
    }
}

bool ExtraitQuestionnaire(const Contexte& ctx, const QString& nomArchive)
{
    if (!archiveExiste(ctx, nomArchive))
        return false;
    ExtraitArchive(ctx.dossierTampon, cheminArchive(ctx, nomArchive));
    return true;
}

Questionnaire ChargeQuestionnaire(const Contexte& ctx, const QString& nomArchive)
{
    if (!ExtraitQuestionnaire(ctx, nomArchive))
        return Questionnaire();
    return QuestionnaireDuTampon(ctx);
}

QString cheminQuestionsTampon(const Contexte& ctx)
{
    return resoutNom(ctx.dossierTampon, QStringLiteral("questions.txt"));
}

Questionnaire QuestionnaireDuTampon(const Contexte& ctx)
{
    return Questionnaire::depuisFichier(cheminQuestionsTampon(ctx));
}

QString fichierDuTampon(const Contexte& ctx, const QString& nom)
{
    // A name that would reach outside the buffer names nothing.
    const QString relatif = cheminEntreeSur(nom);
    if (relatif.isEmpty() || relatif.endsWith(QLatin1Char('/')))
        return QString();
    const QString c = resoutChemin(ctx.dossierTampon, relatif);
    return QFileInfo(c).isFile() ? c : QString();
}

} // namespace oka

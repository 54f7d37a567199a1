#include "ImportAncien.h"

#include "Enregistrement.h"
#include "Fichiers.h"
#include "NombresVB.h"
#include "Questionnaire.h"

#include <QFileInfo>
#include <QImageReader>

namespace oka {

namespace {

// A chapter file is at most a few kilobytes; anything far larger is not one.
constexpr qint64 kTailleMax = 4 * 1024 * 1024;

QStringList lignesFichier(const QString& chemin)
{
    QByteArray octets;
    if (QFileInfo(chemin).size() > kTailleMax || !litOctets(chemin, octets))
        return {};
    QStringList l = TexteEnregistrement(octets).split(CRLF);
    if (!l.isEmpty() && l.last().isEmpty())
        l.removeLast();
    return l;
}

QString sansGuillemets(QString t)
{
    t.remove(QLatin1Char('"'));
    return t;
}

class Lecteur {
public:
    explicit Lecteur(QStringList lignes) : lignes_(std::move(lignes)) {}
    bool fini() const { return i_ >= lignes_.size(); }
    QString ligne() { return fini() ? QString() : lignes_[i_++]; }

    // A quoted text: from the next line up to a line whose last character is
    // a double quote, lines joined by line breaks. A lone double quote opens
    // a text that starts on the line after it (its closing quote is then
    // removed here, since the normaliser only removes a closing quote that
    // goes with an opening one). A text that never ends takes the rest.
    QString texteCite(bool& nonTermine)
    {
        if (fini()) {
            nonTermine = true;
            return QString();
        }
        QString premiere = ligne();
        bool seul = false;
        if (premiere.trimmed() == QLatin1String("\"")) {
            seul = true;
            if (fini()) {
                nonTermine = true;
                return QString();
            }
            premiere = ligne();
        }
        QStringList parties{premiere};
        auto ferme = [](const QString& l) { return l.endsWith(QLatin1Char('"')); };
        bool termine = ferme(premiere);
        while (!termine && !fini()) {
            const QString l = ligne();
            parties << l;
            termine = ferme(l);
        }
        if (!termine)
            nonTermine = true;
        QString t = parties.join(CRLF);
        if (seul && t.endsWith(QLatin1Char('"')))
            t.chop(1);
        return t;
    }

private:
    QStringList lignes_;
    qsizetype i_ = 0;
};

ChapitreAncien litChapitre(const QString& chemin, const QString& nom)
{
    ChapitreAncien c;
    c.fichier = nom;
    Lecteur l(lignesFichier(chemin));
    c.titre = l.ligne();
    const QString cle = sansGuillemets(l.ligne());
    const QString nombre = sansGuillemets(l.ligne()).trimmed();
    const long long q = ValEntier(nombre);
    if (q <= 0) {
        c.nombreLisible = q != 0;
        return c;
    }
    for (long long j = 1; j <= q && !l.fini(); ++j) {
        QuestionAncienne question;
        question.texte = l.texteCite(c.texteNonTermine);
        const long long a = ValEntier(sansGuillemets(l.ligne()));
        for (long long k = 1; k <= a && !l.fini(); ++k) {
            const QString r = l.texteCite(c.texteNonTermine);
            if (question.reponses.size() < NB_REPONSES)
                question.reponses << r;
            else
                c.tronque = true;
        }
        const QChar d = j - 1 < cle.size() ? cle[qsizetype(j - 1)] : QChar();
        if (d.isDigit()) {
            const int v = d.digitValue();
            if (v > NB_REPONSES)
                c.tronque = true;
            else
                question.juste = v;
        }
        if (c.questions.size() < NB_QUESTIONS)
            c.questions << question;
        else
            c.tronque = true;
    }
    return c;
}

bool estImage(const QString& chemin)
{
    QImageReader r(chemin);
    return r.canRead();
}

} // namespace

int ChapitreDeImage(const QString& nomFichier)
{
    const QString cc = nomFichier.mid(6, 2);
    int n = 0;
    for (QChar ch : cc) {
        if (!ch.isDigit())
            break;
        n = n * 10 + ch.digitValue();
    }
    return n == 0 ? -1 : n - 1;
}

QuestionnaireAncien LitAncienFormat(const QString& dossier, const QString& nom)
{
    QuestionnaireAncien r;
    const QString dsc = resoutNom(dossier, nom + QStringLiteral(".dsc"));
    if (QFileInfo(dsc).isFile()) {
        r.descriptionTrouvee = true;
        const QStringList l = lignesFichier(dsc);
        if (!l.isEmpty())
            r.titre = sansGuillemets(l.first());
        QString d;
        for (qsizetype i = 1; i < l.size(); ++i)
            d += sansGuillemets(l[i]) + CRLF;
        if (d.size() > 2)
            d.chop(2);
        r.descriptif = d;
    }
    for (const QString& f : listeFichiers(dossier, QStringLiteral("*.LEC")))
        r.chapitres << litChapitre(dossier + f, f);
    QStringList images;
    for (const char* motif : {"*.bmp", "*.jpg", "*.gif"})
        images << listeFichiers(dossier, QString::fromLatin1(motif));
    trieListe(images);
    for (const QString& f : images) {
        // A file named like a picture that does not read as one is left out.
        if (!estImage(dossier + f))
            continue;
        r.images << ImageAncienne{f, ChapitreDeImage(f)};
    }
    return r;
}

} // namespace oka

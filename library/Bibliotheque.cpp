#include "Bibliotheque.h"

#include "EntreesResultats.h"

#include "Enregistrement.h"
#include "Fichiers.h"
#include "IndexQuestionnaires.h"
#include "LectureParallele.h"
#include "ccZip.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

namespace oka {

namespace {

const QString kTirets40(40, QLatin1Char('-'));

QString colonne(const QString& t, int largeur)
{
    return CadreGauche(t, largeur) + QLatin1Char('|');
}

// "|" -> CR LF, for the sheet's multi-line values.
QString lignes(QString t)
{
    t.replace(QLatin1Char('|'), CRLF);
    return t;
}

// A count in its 3-character cell, right-aligned by the program's one
// right-align rule ("###" for a count of 1000 or more, so that the columns
// never shift); "   " below 1.
QString cellule(int n)
{
    if (n < 1)
        return QStringLiteral("   |");
    return CadreDroite(QString::number(n), 3) + QLatin1Char('|');
}

// The rows of a pair of tables, kept only when a cell is not blank.
void rangees(QStringList& sortie, const TableStat& gauche, const TableStat& droite)
{
    for (int c = 0; c < NB_CHAPITRES; ++c) {
        const QString ch = deuxChiffres(c + 1) + QLatin1Char('|');
        QString g, d;
        for (int q = 0; q < NB_QUESTIONS; ++q) {
            g += cellule(gauche[q][c]);
            d += cellule(droite[q][c]);
        }
        QString reste = g + d;
        reste.remove(QLatin1Char('|'));
        if (reste.trimmed().isEmpty())
            continue;
        sortie << ch + g + QStringLiteral("        |") + ch + d;
    }
}

const QString kEnteteJustes =
    QStringLiteral("        Nombre de réponses justes                           Nombre de réponses fausses         ");
const QString kEntetePossibles =
    QStringLiteral("        Nombre de réponses possibles                       Nombre de réponses oubliees         ");
const QString kColonnes =
    QStringLiteral("Ch| Q1| Q2| Q3| Q4| Q5| Q6| Q7| Q8| Q9|Q10|        |Ch| Q1| Q2| Q3| Q4| Q5| Q6| Q7| Q8| Q9|Q10|");

} // namespace

// ------------------------------------------------------------------ list

QString ElementListe(const EntreeIndex& e, Tri tri)
{
    QString r;
    switch (tri) {
    case Tri::Titre:
        r = colonne(e.titre, LARGEUR_TITRE) + colonne(e.auteur, LARGEUR_AUTEUR)
            + colonne(e.auteurQuestionnaire, LARGEUR_REDACTEUR);
        break;
    case Tri::Auteur:
        r = colonne(e.auteur, LARGEUR_AUTEUR) + colonne(e.titre, LARGEUR_TITRE)
            + colonne(e.auteurQuestionnaire, LARGEUR_REDACTEUR);
        break;
    case Tri::Redacteur:
        r = colonne(e.auteurQuestionnaire, LARGEUR_REDACTEUR) + colonne(e.titre, LARGEUR_TITRE)
            + colonne(e.auteur, LARGEUR_AUTEUR);
        break;
    case Tri::Date:
        r = colonne(e.date, LARGEUR_DATE) + colonne(e.titre, LARGEUR_TITRE) + colonne(e.auteur, LARGEUR_AUTEUR);
        break;
    case Tri::Niveau:
        r = colonne(e.niveau, LARGEUR_NIVEAU) + colonne(e.titre, LARGEUR_TITRE) + colonne(e.auteur, LARGEUR_AUTEUR);
        break;
    }
    return r + e.archive;
}

// ------------------------------------------------------------- detail view

QString TexteFiche(const Questionnaire& q, bool prof)
{
    QString t = q.titre().toUpper() + CRLF;
    auto piece = [&t](const char* libelle, const QString& valeur, int sauts = 1) {
        if (valeur.isEmpty())
            return;
        for (int i = 0; i < sauts; ++i)
            t += CRLF;
        t += QString::fromUtf8(libelle) + valeur;
    };
    piece("Auteur : ", q.ouvrage(tag::oauteur));
    if (prof) {
        piece("Editeur : ", q.ouvrage(tag::oediteur));
        piece("ISBN - EAN : ", q.ouvrage(tag::oisbn));
    }
    piece("Nombre de pages : ", q.ouvrage(tag::opages));
    if (prof) {
        piece("Niveau conseillé : ", q.ouvrage(tag::oniveau));
        // The rule under the book's fields is always drawn; the summary
        // after it only when there is one.
        t += CRLF + kTirets40;
        piece("Résumé : ", lignes(q.ouvrage(tag::odescriptif)));
        piece("Commentaire sur l'ouvrage : ", lignes(q.ouvrage(tag::ocommentaires)), 2);
    }
    t += CRLF + CRLF + QStringLiteral("=== QUESTIONNAIRE ==============") + CRLF;
    if (prof) {
        piece("Auteur : ", q.ouvrage(tag::qauteur));
        piece("Mél de l'auteur : ", q.ouvrage(tag::qmel));
        piece("Date de réalisation : ", q.ouvrage(tag::qdate));
        piece("Corrections : ", lignes(q.ouvrage(tag::qcorrections)));
        piece("Commentaire : ", lignes(q.ouvrage(tag::qcommentaires)));
        t += CRLF;
    }
    for (int c = 0; c < NB_CHAPITRES; ++c) {
        if (!q.chapitreExiste(c))
            continue;
        t += CRLF + deuxChiffres(c + 1) + QStringLiteral(" : ") + q.titreChapitre(c) + QLatin1Char(' ')
            + q.pagesChapitre(c);
    }
    return t;
}

QString TexteQuestions(const Questionnaire& q, bool avecCorrige)
{
    QString t = q.titre().toUpper();
    if (!q.auteur().isEmpty())
        t += CRLF + QStringLiteral("Auteur : ") + q.auteur();
    const QString juste = QStringLiteral("j|");
    const QString possible = QStringLiteral("p|");
    for (int c = 0; c < NB_CHAPITRES; ++c) {
        const QString l = q.titreChapitre(c) + QStringLiteral(". ") + q.pagesChapitre(c);
        if (l != QLatin1String(". "))
            t += CRLF + kTirets40 + CRLF + l;
        for (int k = 0; k < NB_QUESTIONS; ++k) {
            const QString texte = q.question(c, k, tag::q);
            if (texte.isEmpty())
                continue;
            t += CRLF + QChar(QLatin1Char('A' + k)) + QStringLiteral(" - ") + texte;
            for (int r = 1; r <= NB_REPONSES; ++r) {
                QString rep = q.question(c, k, tagReponse(r));
                if (rep.isEmpty())
                    continue;
                if (rep.contains(juste)) {
                    // An answer ticked right and possible carries "p|j|":
                    // its possible flag goes with the right one.
                    if (rep.startsWith(possible + juste))
                        rep.remove(0, 2);
                    rep.replace(juste, avecCorrige ? QStringLiteral("*") : QString());
                } else if (rep.contains(possible)) {
                    rep.replace(possible, avecCorrige ? QStringLiteral("°") : QString());
                }
                t += CRLF + QStringLiteral("     ") + QString::number(r) + QStringLiteral(") ") + rep;
            }
        }
    }
    return t;
}

// ---------------------------------------------------------------- normaliser

QString NormaliseTexte(const QString& texte)
{
    QString t = texte;
    const QChar guillemet = QLatin1Char('"');
    if (t.startsWith(guillemet)) {
        t.remove(0, 1);
        if (t.endsWith(guillemet))
            t.chop(1);
    }
    auto blancs = [](QString& s) {
        while (s.startsWith(QLatin1Char(' ')))
            s.remove(0, 1);
        while (s.endsWith(QLatin1Char(' ')))
            s.chop(1);
    };
    blancs(t);
    // Final line breaks, written CR LF in the record or "\n" in a text box.
    for (;;) {
        if (t.endsWith(CRLF))
            t.chop(2);
        else if (t.endsWith(QLatin1Char('\n')) || t.endsWith(QLatin1Char('\r')))
            t.chop(1);
        else
            break;
    }
    static const QString minuscules = QStringLiteral("aàbcçdeéèêfghiîjklmnoôpqrstuvwxyz");
    if (!t.isEmpty() && minuscules.contains(t[0]))
        t[0] = t[0].toUpper();
    static const struct {
        const char* cherche;
        const char* remplace;
    } table[] = {
        {"<<", "«"}, {">>", "»"}, {";", " ; "}, {"?", " ? "}, {"!", " ! "}, {":", " : "}, {" .", "."}, {" ,", ","},
    };
    for (const auto& r : table)
        t.replace(QString::fromUtf8(r.cherche), QString::fromUtf8(r.remplace));
    while (t.contains(QLatin1String("  ")))
        t.replace(QLatin1String("  "), QLatin1String(" "));
    t.replace(QLatin1String("( "), QLatin1String("("));
    t.replace(QLatin1String(" )"), QLatin1String(")"));
    t.replace(QStringLiteral(" »"), QStringLiteral("»"));
    t.replace(QStringLiteral("« "), QStringLiteral("«"));
    blancs(t);
    return t;
}

// ------------------------------------------------------------------ exports

namespace {

template <class Ouvrage>
QString rangee(const Ouvrage& q)
{
    const QChar b = QLatin1Char('|');
    return q.ouvrage(tag::otitre) + b + q.ouvrage(tag::oauteur) + b + q.ouvrage(tag::oediteur) + b
        + QStringLiteral("ISBN ") + q.ouvrage(tag::oisbn) + b + q.ouvrage(tag::opages) + QStringLiteral(" pages") + b
        + q.ouvrage(tag::oniveau);
}

} // namespace

QString RangeeListe(const Questionnaire& questionnaire)
{
    return rangee(questionnaire.champsOuvrage());
}

QString RangeeListe(const OuvrageBrut& ouvrage)
{
    return rangee(ouvrage);
}

// --------------------------------------------------------------- statistics

void StatistiquesQuestionnaire::ajouteLigne(const QString& ligne)
{
    // Fields and chapter read as every reader of the entries reads them
    // (EntreesResultats.h): a blank-padded chapter number counts.
    const Resultat r = LisResultat(ligne);
    if (r.detail.isEmpty())
        return;
    const int chapitre = ChapitreResultat(r.code);
    if (chapitre < 0 || chapitre >= NB_CHAPITRES_STAT)
        return;
    const QChar passage = r.code.isEmpty() ? QChar() : r.code[0];
    const int passe = (passage == QLatin1Char('1') || passage == QLatin1Char('3')) ? 0 : 1;
    const QStringList pieces = r.detail.split(QLatin1Char('-'));
    ++lignesComptees;
    for (int q = 0; q < pieces.size() && q < NB_QUESTIONS_STAT; ++q) {
        const QString& p = pieces[q];
        justes[passe][q][chapitre] += int(p.count(QLatin1Char('j')));
        fausses[passe][q][chapitre] += int(p.count(QLatin1Char('f')));
        possibles[passe][q][chapitre] += int(p.count(QLatin1Char('p')));
        oublis[passe][q][chapitre] += int(p.count(QLatin1Char('o')));
    }
}

void StatistiquesQuestionnaire::ajouteFichier(const QString& texte, const QString& archive)
{
    if (archive.isEmpty())
        return;
    PourChaqueLigne(texte, [&](QStringView ligne) {
        if (ligne.contains(archive))
            ajouteLigne(ligne.toString());
    });
}

StatistiquesQuestionnaire CompteStatistiques(const Contexte& ctx, const QString& archive,
                                             const std::function<void(int, int)>& progression)
{
    StatistiquesQuestionnaire s;
    const QStringList fichiers = listeFichiers(ctx.dossierEtablissement, QStringLiteral("????_elv.txt"));
    const int total = int(fichiers.size());
    const QByteArray cherche = vers1252(archive);
    const QString dossier = ctx.dossierEtablissement;
    // The pupil files read and searched on several threads; only those that
    // mention the archive are decoded, and their lines are counted here, in
    // the listing's order.
    LitEnOrdre<QString>(
        total,
        [&](int i) {
            QByteArray octets;
            if (litOctets(dossier + fichiers[i], octets) && octets.contains(cherche))
                return depuis1252(octets);
            return QString();
        },
        [&](int i, QString&& texte) {
            if (!texte.isNull())
                s.ajouteFichier(texte, archive);
            if (progression)
                progression(i + 1, total);
        });
    return s;
}

QStringList LignesBilan(const StatistiquesQuestionnaire& s, const QString& archive, const QString& titre)
{
    QStringList l;
    for (int passe = 0; passe < 2; ++passe) {
        if (passe == 0) {
            l << archive + QStringLiteral(" - ") + titre + QStringLiteral("(premier passage) ")
                    + QString(10, QLatin1Char('-'));
        } else {
            l << QString();
            l << archive + QStringLiteral(" - ") + titre + QStringLiteral("(second passage) ")
                    + QString(11, QLatin1Char('-'));
        }
        l << QString();
        l << kEnteteJustes << kColonnes;
        rangees(l, s.justes[passe], s.fausses[passe]);
        l << QString();
        l << kEntetePossibles << kColonnes;
        rangees(l, s.possibles[passe], s.oublis[passe]);
    }
    return l;
}

// -------------------------------------------------------------------- count

namespace {

// The count of one text, as code units `t[0..n)`: QChar of a record text
// (lines ended by CR LF) or bytes of a questions.txt as stored (lines ended
// by CR LF, a lone CR or a lone LF, as the record reading takes them).
//
// One pass over the text instead of one search per key: at each "[", the
// text up to the next "]" is a key; its first occurrence gives its value,
// up to the line end, as LitCle reads it (a key holds no "]", so each of
// its occurrences is found this way; a key holds no line end either, so a
// text and its lines rebuilt with CR LF give the same keys in the same
// order).
template <class Unite>
void compteTexte(CompteBibliotheque& compte, const Unite* t, qsizetype n, bool finsSeules)
{
    bool vu[NB_CHAPITRES][NB_QUESTIONS + 2] = {};     // +0: title, +1: pages, +2..: questions
    bool rempli[NB_CHAPITRES][NB_QUESTIONS + 2] = {};
    auto u = [t](qsizetype k) { return char16_t(std::make_unsigned_t<Unite>(t[k])); };
    auto chiffre = [](char16_t c) { return c >= u'0' && c <= u'9'; };
    auto cherche = [&](char16_t c, qsizetype depuis) -> qsizetype {
        if (depuis >= n)
            return -1;
        if constexpr (sizeof(Unite) == 1) {
            const void* p = std::memchr(t + depuis, int(c), size_t(n - depuis));
            return p ? static_cast<const Unite*>(p) - t : -1;
        } else {
            return QStringView(t, n).indexOf(QChar(c), depuis);
        }
    };
    auto egal = [&](qsizetype debut, qsizetype fin, const char* mot) {
        const qsizetype l = qsizetype(std::strlen(mot));
        if (fin - debut != l)
            return false;
        for (qsizetype k = 0; k < l; ++k)
            if (u(debut + k) != char16_t(mot[k]))
                return false;
        return true;
    };
    for (qsizetype i = cherche(u'[', 0); i >= 0; i = cherche(u'[', i + 1)) {
        const qsizetype fin = cherche(u']', i + 1);
        if (fin < 0)
            break;
        const qsizetype cle = i + 1;   // the key is t[cle..fin)
        if (fin - cle < 5 || !chiffre(u(cle)) || !chiffre(u(cle + 1)))
            continue;
        const int c = (u(cle) - u'0') * 10 + (u(cle + 1) - u'0');
        if (c >= NB_CHAPITRES)
            continue;
        int slot = -1;
        if (egal(cle + 2, fin, "__titre"))
            slot = 0;
        else if (egal(cle + 2, fin, "__page"))
            slot = 1;
        else if (fin - cle == 5 && chiffre(u(cle + 2)) && chiffre(u(cle + 3)) && u(cle + 4) == u'q') {
            const int k = (u(cle + 2) - u'0') * 10 + (u(cle + 3) - u'0');
            if (k < NB_QUESTIONS)
                slot = 2 + k;
        }
        if (slot < 0 || vu[c][slot])
            continue;
        vu[c][slot] = true;
        // The value, up to the line end: not empty once the blanks of both
        // ends are removed.
        bool plein = false;
        for (qsizetype k = fin + 1; k < n; ++k) {
            const char16_t x = u(k);
            if (finsSeules ? (x == u'\r' || x == u'\n') : (x == u'\r' && k + 1 < n && u(k + 1) == u'\n'))
                break;
            if (x != u' ') {
                plein = true;
                break;
            }
        }
        rempli[c][slot] = plein;
    }
    for (int c = 0; c < NB_CHAPITRES; ++c) {
        if (!rempli[c][0] && !rempli[c][1])
            continue;
        ++compte.chapitres;
        for (int k = 0; k < NB_QUESTIONS; ++k)
            compte.questions += rempli[c][2 + k];
    }
}

} // namespace

void ajouteAuCompte(CompteBibliotheque& compte, const Questionnaire& q)
{
    const QString& t = q.texte();
    compteTexte(compte, reinterpret_cast<const char16_t*>(t.constData()), t.size(), false);
}

void ajouteAuCompte(CompteBibliotheque& compte, const QByteArray& questions)
{
    compteTexte(compte, questions.constData(), questions.size(), true);
}

QString TexteCompte(const CompteBibliotheque& compte)
{
    return QStringLiteral("Questionnaires : ") + QString::number(compte.chapitres) + CRLF
        + QStringLiteral("Questions : ") + QString::number(compte.questions);
}

Questionnaire LitQuestionnaireArchive(const Contexte& ctx, const QString& nomArchive)
{
    const QuestionsArchive a = LitQuestionsArchive(ctx, nomArchive);
    return a.octets.isEmpty() ? Questionnaire() : Questionnaire(TexteEnregistrement(a.octets));
}

QuestionsArchive LitQuestionsChemin(const QString& chemin)
{
    QuestionsArchive a;
    const int code = ccZip::LitEntree(chemin, QStringLiteral("questions.txt"), a.octets, &a.presente);
    if (code != 0)
        a.octets.clear();
    return a;
}

QuestionsArchive LitQuestionsArchive(const Contexte& ctx, const QString& nomArchive)
{
    if (nomArchive.isEmpty())
        return QuestionsArchive();
    return LitQuestionsChemin(cheminArchive(ctx, nomArchive));
}

} // namespace oka

#include "Bilans.h"

#include "Contexte.h"
#include "Enregistrement.h"
#include "Fichiers.h"
#include "IndexQuestionnaires.h"
#include "Interaction.h"
#include "LectureParallele.h"
#include "LigneCSV.h"
#include "NombresVB.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <cstdio>
#include <QSet>

#include <algorithm>
#include <mutex>
#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace oka {

namespace {

const QString kFC = QStringLiteral("[FC]");

QStringView sansBlancs(QStringView v)
{
    qsizetype d = 0, f = v.size();
    while (d < f && v[d] == QLatin1Char(' '))
        ++d;
    while (f > d && v[f - 1] == QLatin1Char(' '))
        --f;
    return v.mid(d, f - d);
}

// A positive quotient rounded half away from zero, exactly.
long long quotientArrondi(long long num, long long den)
{
    if (den <= 0)
        return 0;
    return (2 * num + den) / (2 * den);
}

// A + score/10 rounded halves to the even neighbour, in whole numbers.
long long ajoutePoints(long long a, int score)
{
    const long long dixiemes = a * 10 + score;
    long long q = dixiemes / 10;
    const long long r = dixiemes % 10;
    if (r > 5 || (r == 5 && (q % 2) != 0))
        ++q;
    return q;
}

QString numero2(int n)
{
    return Chiffres(n, 2);
}

} // namespace

// ------------------------------------------------------------ result entries

int ScoreFeuille(const QString& sc)
{
    if (sc.isEmpty() || sc.size() > 3)
        return -1;
    int v = 0;
    for (QChar c : sc) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return -1;
        v = v * 10 + (c.unicode() - '0');
    }
    return v <= 100 ? v : -1;
}

bool PremierPassage(const QString& code)
{
    return !code.startsWith(QLatin1Char('2'));
}

bool ToutJuste(const QString& detail)
{
    return !detail.contains(QLatin1Char('f')) && !detail.contains(QLatin1Char('o'));
}

QString ArchiveDeCode(const QString& code)
{
    return code.mid(3);
}

QString NumeroQuestionnaire(const QString& code)
{
    return code.size() >= 12 ? code.mid(8, 4) : QString();
}

int ChapitreAffiche(const QString& code)
{
    return ChapitreResultat(code) + 1;
}

QString PassageAffiche(const QString& code)
{
    const QString p = code.left(1);
    return p == QLatin1String("3") ? QStringLiteral("unique") : p;
}

QString DateAffichee(const QString& dt)
{
    if (dt.size() != 8)
        return dt;
    for (QChar c : dt)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return dt;
    return dt.mid(6, 2) + QLatin1Char('/') + dt.mid(4, 2) + QLatin1Char('/') + dt.left(4);
}

// ----------------------------------------------------------------------- titles

Titres Titres::charge(const Contexte& ctx)
{
    Titres t;
    for (const EntreeIndex& e : LitIndex(ctx))
        t.ajoute(e.archive, e.titre);
    return t;
}

void Titres::ajoute(const QString& archive, const QString& titre)
{
    const QString cle = archive.toLower();
    if (!titres_.contains(cle))
        titres_.insert(cle, titre);
}

QString Titres::titre(const QString& archive) const
{
    return titres_.value(archive.toLower());
}

// ------------------------------------------------------------------ pupil files

QString CheminFiche(const Contexte& ctx, const QString& groupe, int eleve)
{
    return resoutNom(ctx.dossierEtablissement, groupe + numero2(eleve) + QStringLiteral("_elv.txt"));
}

QString NomGroupeBilan(const Contexte& ctx, const QString& groupe)
{
    const QString chemin = resoutNom(ctx.dossierEtablissement, groupe + QStringLiteral("___grp.txt"));
    QString nom = LitCleFichier(QStringLiteral("[NOM]"), chemin);
    nom.replace(QLatin1Char('|'), QLatin1Char(' '));
    return nom;
}

FicheBilan LisFiche(const QString& chemin)
{
    FicheBilan f;
    QByteArray octets;
    if (!litOctets(chemin, octets))
        return f;
    f.existe = true;
    const QString texte = depuis1252(octets);
    bool nom = false;
    PourChaqueLigne(texte, [&](QStringView l) {
        if (EstResultat(l))
            f.resultats << l.toString();
        else if (!nom && l.startsWith(QLatin1String("[_NOM]"))) {
            f.nom = sansBlancs(l.mid(6)).toString();
            nom = true;
        }
    });
    return f;
}

GroupeBilan LisGroupeBilan(const Contexte& ctx, const QString& groupe)
{
    GroupeBilan g;
    g.code = groupe;
    // The folder is listed once for the group record and its 36 pupil
    // files, each then found by its name without regard to case and read
    // with one open; a free slot costs nothing.
    OperationDossiers operation;
    g.nom = NomGroupeBilan(ctx, groupe);
    for (int i = 0; i < ELEVES_PAR_GROUPE; ++i) {
        const QString attendu = groupe + numero2(i) + QStringLiteral("_elv.txt");
        if (presentDansDossier(ctx.dossierEtablissement, attendu))
            g.eleves[i] = LisFiche(resoutNom(ctx.dossierEtablissement, attendu));
    }
    return g;
}

// -------------------------------------------------------------------- title list

QString ElementTitre(const QString& titre, const QString& cle)
{
    return CadreGauche(titre, LARGEUR_TITRE_BILAN) + QLatin1Char('|') + cle;
}

QString CleElementTitre(const QString& element)
{
    return element.mid(LARGEUR_TITRE_BILAN + 1);
}

QStringList ListeTitres(const QList<const QStringList*>& resultats, const Titres& titres)
{
    QStringList archives;
    QSet<QString> vus;
    for (const QStringList* liste : resultats) {
        for (const QString& l : *liste) {
            const QString code = ChampResultat(l, kFC);
            if (code.isEmpty())
                continue;
            // A code of three characters or fewer names no archive: its
            // empty name is one name of the set like any other.
            const QString archive = ArchiveDeCode(code);
            if (vus.contains(archive.toLower()))
                continue;
            vus.insert(archive.toLower());
            archives << archive;
        }
    }
    QStringList items;
    for (const QString& a : archives)
        items << ElementTitre(titres.titre(a), a);
    trieListe(items);
    // "<Tous les titres>" stays first even before a title that sorts lower
    // (one beginning with a digit or a blank).
    items.prepend(ElementTitre(TOUS_LES_TITRES, CLE_TOUT));
    return items;
}

// -------------------------------------------------------------- group statistics

QString LibelleStatistique(int n)
{
    static const char* const libelles[NOMBRE_STATISTIQUES] = {
        "Moyennes générales",
        "Moyennes au premier passage",
        "Moyennes au second passage",
        "% de tout juste au premier passage",
        "% de tout juste au second passage",
        "Nombre de romans (lus ou en cours)",
        "Nombre de chapitres lus",
    };
    if (n < 0 || n >= NOMBRE_STATISTIQUES)
        return QString();
    return QString::fromUtf8(libelles[n]);
}

QString ExplicationStatistique(int n)
{
    static const char* const textes[NOMBRE_STATISTIQUES] = {
        "On calcule la moyenne des notes obtenues en ne différenciant pas les passages.",
        "On calcule la moyenne des notes obtenues au premier passage.",
        "On calcule la moyenne des notes obtenues au second passage lorsque l'élève doit refaire le "
        "questionnaire en cas d'erreur. Normalement, cette moyenne doit être meilleure qu'au premier passage.",
        "On comptabilise le nombre de premiers passages (ou d'uniques passages si on ne demande pas à l'élève "
        "de recommencer en cas d'erreur), qui se sont terminés sans erreur. Le calcul est le suivant : "
        "n_p1_sans_erreur / n_tot_p1 x 100",
        "On comptabilise le nombre de seconds passages (si on demande  à l'élève de recommencer en cas "
        "d'erreur), qui se sont terminés sans erreur. Le calcul est le suivant : n_p2_sans_erreur / n_tot_p2 x 100",
        "On totalise le nombre de romans lus (entièrement ou partiellement) pour chaque élève. Le pourcentage "
        "est calculé en comparaison de celui qui en a lu le plus dans le groupe.",
        "On totalise le nombre de questionnaires réalisés par chaque élève. Un questionnaire réalisé deux fois "
        "(second passage) n'est comptabilisé qu'une fois.  Le pourcentage est calculé en comparaison de celui "
        "qui en a réalisé le plus dans le groupe.",
    };
    if (n < 0 || n >= NOMBRE_STATISTIQUES)
        return QString();
    return QString::fromUtf8(textes[n]);
}

QStringList ListeTravail(const GroupeBilan& groupe, const QString& cle)
{
    QStringList travail;
    const bool tout = cle == CLE_TOUT;
    for (int i = 0; i < ELEVES_PAR_GROUPE; ++i) {
        const FicheBilan& f = groupe.eleves[i];
        if (!f.existe)
            continue;
        const QString prefixe = QStringLiteral("[ELV]") + groupe.code + numero2(i) + QLatin1Char('|');
        for (const QString& l : f.resultats)
            if (tout || l.contains(cle))
                travail << prefixe + l;
    }
    trieListe(travail);
    return travail;
}

int ResultatsAbimes(const QStringList& travail)
{
    int n = 0;
    for (const QString& l : travail)
        if (ScoreFeuille(ChampResultat(l, u"[SC]")) < 0)
            ++n;
    return n;
}

QString TexteResultatsAbimes(int nombre)
{
    if (nombre <= 0)
        return QString();
    if (nombre == 1)
        return QStringLiteral("1 résultat abîmé n'est pas compté : sa note n'est pas un nombre entier de 0 à 100.");
    return QString::number(nombre)
        + QStringLiteral(" résultats abîmés ne sont pas comptés : leur note n'est pas un nombre entier de 0 à 100.");
}

QString Pourcentage3(double p)
{
    return CadreDroite(QString::number(ArrondiLoinDeZero(p)), 3);
}

QStringList CalculeStatistique(const QStringList& travail, int n,
                               const std::array<QString, ELEVES_PAR_GROUPE>& noms, QList<int>* eleves)
{
    std::array<long long, ELEVES_PAR_GROUPE> A{};
    std::array<long long, ELEVES_PAR_GROUPE> B{};
    std::array<QSet<QString>, ELEVES_PAR_GROUPE> romans;
    for (const QString& l : travail) {
        const qsizetype barre = l.indexOf(QLatin1Char('|'));
        if (barre < 2 || !l.startsWith(QLatin1String("[ELV]")))
            continue;
        const int e = int(ValEntier(l.mid(barre - 2, 2)));
        if (e < 0 || e >= ELEVES_PAR_GROUPE)
            continue;
        const Resultat r = LisResultat(QStringView(l).mid(barre + 1));
        const int score = ScoreFeuille(r.score);
        if (score < 0)
            continue;   // a damaged entry is not a sheet
        const bool premier = PremierPassage(r.code);
        switch (n) {
        case 0:
        case 1:
        case 2:
            if ((n == 1 && !premier) || (n == 2 && premier))
                break;
            A[e] = ajoutePoints(A[e], score);
            ++B[e];
            break;
        case 3:
        case 4:
            if ((n == 3 && !premier) || (n == 4 && premier))
                break;
            ++A[e];
            if (ToutJuste(r.detail))
                ++B[e];
            break;
        case 5: {
            const QString numero = NumeroQuestionnaire(r.code);
            if (!numero.isEmpty()) {
                romans[e].insert(numero);
                A[e] = romans[e].size();
            }
            break;
        }
        case 6:
            if (premier)
                ++A[e];
            break;
        default:
            break;
        }
    }
    long long M = 0;
    for (long long a : A)
        M = std::max(M, a);
    QList<QPair<QString, int>> lignes;
    for (int e = 0; e < ELEVES_PAR_GROUPE; ++e) {
        if (A[e] <= 0)
            continue;
        const QString a = QString::number(A[e]);
        const QString m = QString::number(M);
        QString ligne;
        switch (n) {
        case 0:
        case 1:
        case 2:
            ligne = Pourcentage3(double(quotientArrondi(A[e] * 10, B[e]))) + QStringLiteral("/100 - soit ") + a
                + QStringLiteral(" points sur ") + QString::number(B[e] * 10) + QStringLiteral(" possibles - ");
            break;
        case 3:
        case 4:
            ligne = Pourcentage3(double(quotientArrondi(B[e] * 100, A[e]))) + QStringLiteral("/100 - soit ")
                + QString::number(B[e]) + QStringLiteral(" juste(s) du premier coup pour ") + a
                + QStringLiteral(" réalisé(s) - ");
            break;
        case 5:
            ligne = Pourcentage3(double(quotientArrondi(A[e] * 100, M))) + QStringLiteral("/100 - (soit ") + a
                + QStringLiteral(" roman(s) contre ") + m
                + QStringLiteral(" pour celui qui en a lu le plus) - ");
            break;
        case 6:
            ligne = Pourcentage3(double(quotientArrondi(A[e] * 100, M))) + QStringLiteral("/100 - (soit ") + a
                + QStringLiteral(" quest. contre ") + m + QStringLiteral(" pour celui qui en a fait le plus) - ");
            break;
        default:
            continue;
        }
        lignes.append({ligne + noms[e], e});
    }
    std::stable_sort(lignes.begin(), lignes.end(),
                     [](const auto& a, const auto& b) { return compareListe(a.first, b.first) < 0; });
    QStringList items;
    if (eleves)
        eleves->clear();
    for (const auto& [texte, e] : lignes) {
        items << texte;
        if (eleves)
            *eleves << e;
    }
    return items;
}

int ValeurClassement(const QString& ligne)
{
    const qsizetype barre = ligne.indexOf(QLatin1Char('/'));
    return int(std::clamp<long long>(ValEntier(barre >= 0 ? ligne.left(barre) : ligne), -100000, 100000));
}

// --------------------------------------------------------------- paging and bars

void Pagination::commence(int nombre)
{
    nombre_ = std::max(0, nombre);
    position_ = nombre_ - 1;
    derniereRangee_ = -1;
}

QList<int> Pagination::page()
{
    QList<int> r;
    for (int i = 0; i < BARRES_PAR_PAGE && position_ >= 0; ++i)
        r << position_--;
    derniereRangee_ = int(r.size()) - 1;
    return r;
}

QList<int> Pagination::pageAuDessus()
{
    position_ = std::min(position_ + std::max(derniereRangee_, 0) + 21, nombre_ - 1);
    return page();
}

QColor CouleurBarre(int v)
{
    // Colours as stored 0xBBGGRR.
    unsigned c = 0xFFFF80;
    if (v >= 0 && v <= 19)
        c = 0x8080FF;
    else if (v >= 20 && v <= 39)
        c = 0x80C0FF;
    else if (v >= 40 && v <= 59)
        c = 0x80FFFF;
    else if (v >= 60 && v <= 79)
        c = 0x80FF80;
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

QRect GeometrieBarre(const QRect& etiquette, int v)
{
    const int valeur = std::clamp(v, 0, 100);
    const int largeur = int((long long)etiquette.width() * valeur / 100);
    const int hauteur = std::max(2, int(etiquette.height() * 100.0 / 255.0 + 0.5));
    const int haut = etiquette.top() + (2 * (etiquette.height() - hauteur)) / 3;
    return QRect(etiquette.left(), haut, largeur, hauteur);
}

// ---------------------------------------------------------------------------- CSV

QString BarreLettres(double v)
{
    const long long n = std::clamp<long long>(ArrondiPair(v / 10.0), 0, 1000);
    return QString(qsizetype(n), QLatin1Char('o'));
}

QStringList RangeesBilanCSV(const QStringList& items, int n)
{
    QStringList r;
    r << QStringLiteral("%|") + LibelleStatistique(n);
    for (qsizetype i = items.size() - 1; i >= 0; --i) {
        const int v = ValeurClassement(items[i]);
        QString t = items[i];
        t.remove(QStringLiteral("/100"));
        t.replace(QStringLiteral(" - "), QStringLiteral("|"));
        t += QLatin1Char('|') + BarreLettres(v);
        r << t.trimmed();
    }
    return r;
}

QString EnTeteGeneral(const QString& sep)
{
    QStringList champs{QStringLiteral("Groupe"),  QStringLiteral("Elève"),   QStringLiteral("Date"),
                       QStringLiteral("Roman"),   QStringLiteral("Chapitre"), QStringLiteral("Passage"),
                       QStringLiteral("% réussite")};
    for (int i = 1; i <= 10; ++i)
        champs << QStringLiteral("Question ") + QString::number(i);
    return champs.join(sep);
}

namespace {
// The answer detail of the general export: one column per question, each
// mark written out.
template <typename Sortie>
void developpeDetail(QStringView det, Sortie& s)
{
    for (QChar c : det) {
        switch (c.unicode()) {
        case '-': s.append(QLatin1Char('|')); break;
        case 'o': s.append(QLatin1String(" Oubli ")); break;
        case 'f': s.append(QLatin1String(" Faux ")); break;
        case 'j': s.append(QLatin1String(" Juste ")); break;
        case 'p': s.append(QLatin1String(" Possible ")); break;
        default: s.append(c); break;
        }
    }
}
} // namespace

QString RangeeGenerale(const QString& groupe, const QString& eleve, const QString& ligne, const Titres& titres)
{
    const Resultat r = LisResultat(ligne);
    QString s = groupe + QLatin1Char('|') + eleve + QLatin1Char('|') + DateAffichee(r.date) + QLatin1Char('|')
        + titres.titre(ArchiveDeCode(r.code)) + QLatin1Char('|') + QString::number(ChapitreAffiche(r.code))
        + QLatin1Char('|') + PassageAffiche(r.code) + QLatin1Char('|') + r.score + QLatin1Char('|');
    developpeDetail(QStringView(r.detail), s);
    return s;
}

bool EcritCSV(const QString& chemin, const QStringList& rangees)
{
    QString texte;
    for (const QString& r : rangees)
        texte += r + CRLF;
    return ecritOctetsAtomique(chemin, vers1252(texte));
}

QString QuestionOuvrirCSV(const QString& nomFichier, const QString& dossier)
{
    return nomFichier + QStringLiteral(" a été créé dans le dossier \n") + dossier
        + QStringLiteral("\nVoulez-vous maintenant l'ouvrir (il faut qu'un tableur ouvre les fichiers CSV sur cet "
                         "ordinateur) ?\n\n(Si rien n'apparaît, appuyez sur [ALT][TAB]\npour faire passer le "
                         "tableur au premier plan.)");
}

QString EchecLectureEtablissement()
{
    return QStringLiteral("Les bilans n'ont pas pu être lus en entier : le dossier de l'établissement n'est plus "
                          "accessible.\nL'export n'a pas été fait. Vérifiez que le dossier de l'établissement est "
                          "accessible, puis recommencez.");
}

QString EchecEcriture(const QString& nomFichier, const QString& dossier)
{
    return QStringLiteral("Le fichier ") + nomFichier + QStringLiteral(" n'a pas pu être écrit dans le dossier\n")
        + dossier
        + QStringLiteral("\nIl est peut-être ouvert dans un autre logiciel, protégé en écriture, ou le dossier "
                         "n'est pas accessible. Fermez-le ou choisissez un autre dossier des documents, puis "
                         "recommencez.");
}

// ------------------------------------------------------------- pupil histogram

QString LibelleOptionEleve(int n)
{
    static const char* const libelles[NOMBRE_OPTIONS_ELEVE] = {
        "Moyenne générale",
        "Moyenne au premier passage",
        "Moyenne au second passage",
        "% de tout juste au premier passage",
        "% de tout juste au second passage",
    };
    if (n < 0 || n >= NOMBRE_OPTIONS_ELEVE)
        return QString();
    return QString::fromUtf8(libelles[n]);
}

QString PrefixeTotal(int n)
{
    static const char* const prefixes[NOMBRE_OPTIONS_ELEVE] = {
        "Moyenne générale : ",
        "Moyenne au premier passage : ",
        "Moyenne au second passage : ",
        "Pourcentage de scores à 100% au premier passage : ",
        "Pourcentage de scores à 100% au second passage : ",
    };
    if (n < 0 || n >= NOMBRE_OPTIONS_ELEVE)
        return QString();
    return QString::fromUtf8(prefixes[n]);
}

QString LigneHistogramme(const QString& ligne, const Titres& titres)
{
    const Resultat r = LisResultat(ligne);
    return DateAffichee(r.date) + QLatin1Char('|') + titres.titre(ArchiveDeCode(r.code)) + QStringLiteral("|Ch : ")
        + QString::number(ChapitreAffiche(r.code)) + QStringLiteral("|Passage : ") + PassageAffiche(r.code)
        + QStringLiteral("|Score : ") + r.score + QLatin1Char('|') + r.detail;
}

QString FormatDiese(double v)
{
    const long long r = ArrondiLoinDeZero(v);
    return r == 0 ? QString() : QString::number(r);
}

QStringList ListeEleve(const QStringList& resultats, const QString& cle)
{
    if (cle == CLE_TOUT)
        return resultats;
    QStringList r;
    for (const QString& l : resultats) {
        const QString code = ChampResultat(l, kFC);
        if (!code.isEmpty() && ArchiveDeCode(code) == cle)
            r << l;
    }
    return r;
}

Histogramme CalculeHistogramme(const QStringList& resultats, const QString& cle, int n, const Titres& titres)
{
    Histogramme h;
    long long somme = 0, nombre = 0, parfaits = 0;
    for (const QString& l : ListeEleve(resultats, cle)) {
        const Resultat r = LisResultat(l);
        const int score = ScoreFeuille(r.score);
        if (score < 0)
            continue;   // a damaged entry is not a sheet
        const bool premier = PremierPassage(r.code);
        switch (n) {
        case 0:
        case 1:
        case 2:
            if ((n == 1 && !premier) || (n == 2 && premier))
                continue;
            somme += score;
            ++nombre;
            h.items << LigneHistogramme(l, titres);
            break;
        case 3:
        case 4:
            if ((n == 3 && !premier) || (n == 4 && premier))
                continue;
            ++nombre;
            if (score == 100) {
                ++parfaits;
                h.items << LigneHistogramme(l, titres);
            }
            break;
        default:
            break;
        }
    }
    if (h.items.isEmpty())
        return h;
    const double valeur = n <= 2 ? double(somme) / double(nombre) : double(parfaits) / double(nombre) * 100.0;
    h.total = PrefixeTotal(n) + FormatDiese(valeur) + QLatin1Char('%');
    return h;
}

QString LegendeHistogramme(const QString& item)
{
    const qsizetype barre = item.lastIndexOf(QLatin1Char('|'));
    QString t = barre >= 0 ? item.left(barre) : item;
    t.replace(QLatin1Char('|'), QStringLiteral(" - "));
    return t + QLatin1Char('%');
}

QString DetailHistogramme(const QString& item)
{
    const qsizetype barre = item.lastIndexOf(QLatin1Char('|'));
    return barre >= 0 ? item.mid(barre + 1) : QString();
}

int ScoreHistogramme(const QString& item)
{
    const qsizetype p = item.lastIndexOf(QLatin1String("|Score :"));
    if (p < 0)
        return 0;
    return int(std::clamp<long long>(ValEntier(item.mid(p + 8)), -100000, 100000));
}

QStringList RangeesHistogrammeCSV(const QStringList& items, const QString& nomEleve, const QString& total)
{
    QStringList r;
    r << nomEleve + QStringLiteral("|Roman|Chapitre|Passage|% réussite|Histogramme");
    for (const QString& item : items) {
        const qsizetype barre = item.lastIndexOf(QLatin1Char('|'));
        QString t = barre >= 0 ? item.left(barre) : item;
        const int s = ScoreHistogramme(t);
        t += QLatin1Char('|') + BarreLettres(s);
        t.remove(QStringLiteral("Score : "));
        t.remove(QStringLiteral("Passage : "));
        t.remove(QStringLiteral("Ch : "));
        r << t;
    }
    r << QStringLiteral("||||") + total;
    return r;
}

// ---------------------------------------------------------------- general export
//
// The general export reads and writes Windows-1252 bytes directly: the row
// conversion only replaces ASCII characters, so applying it to each field's
// bytes and joining the fields with the separator gives exactly the bytes
// of LigneCSV applied to the whole row and encoded (no replacement reaches
// across the "|" between two fields). Rows are built into one buffer that is
// written out by blocks, so memory stays small whatever the establishment.

namespace {

// The rows of one pupil file, built straight into a growing buffer.
class Lignes {
public:
    // Room for at most `borne` more bytes; the caller then says where it
    // stopped with avance().
    char* place(size_t borne)
    {
        if (n_ + borne > capacite_) {
            const size_t c = std::max(n_ + borne, std::max<size_t>(capacite_ * 2, 64 * 1024));
            std::unique_ptr<char[]> d(new char[c]);
            if (n_)
                std::memcpy(d.get(), d_.get(), n_);
            d_ = std::move(d);
            capacite_ = c;
        }
        return d_.get() + n_;
    }
    void avance(const char* fin) { n_ = size_t(fin - d_.get()); }
    const char* data() const { return d_.get(); }
    size_t size() const { return n_; }
    void vide() { n_ = 0; }

private:
    std::unique_ptr<char[]> d_;
    size_t n_ = 0;
    size_t capacite_ = 0;
};

// The row conversion on bytes, for one separator.
class Conversion {
public:
    explicit Conversion(const QString& s) : sep(vers1252(s))
    {
        special_[uchar('|')] = true;
        if (s == QLatin1String(",")) {
            genre_ = Virgule;
            special_[uchar(',')] = true;
        } else if (s == QLatin1String(";")) {
            genre_ = PointVirgule;
            special_[uchar(' ')] = true;
        } else if (s == QLatin1String("\t")) {
            genre_ = Tabulation;
            special_[uchar('\t')] = true;
        }
    }

    template <typename S>
    void ajoute(S& s, const char* d, size_t n) const
    {
        if (n == 0)
            return;
        size_t debut = 0;
        for (size_t i = 0; i < n; ++i) {
            const char c = d[i];
            if (!special_[uchar(c)])
                continue;
            if (c == ' ' && !(i + 1 < n && d[i + 1] == ';'))
                continue;   // a blank not followed by ";" stays
            s.ajoute(d + debut, i - debut);
            if (c == '|')
                s.ajoute(sep);
            else if (genre_ == Virgule)
                s.ajoute(" ;", 2);
            else if (genre_ == Tabulation)
                s.ajoute(" ; ", 3);
            else {   // " ;" with a semicolon
                s.ajoute(',');
                ++i;
            }
            debut = i + 1;
        }
        s.ajoute(d + debut, n - debut);
    }
    bool pointVirgule() const { return genre_ == PointVirgule; }
    // The longest a converted byte can become.
    size_t facteur() const { return std::max<size_t>(3, size_t(sep.size())); }

    // Converts straight into a buffer with room enough (facteur() a byte).
    char* ecrit(char* p, const char* d, size_t n) const
    {
        for (size_t i = 0; i < n; ++i) {
            const char c = d[i];
            if (!special_[uchar(c)]) {
                *p++ = c;
                continue;
            }
            if (c == ' ' && !(i + 1 < n && d[i + 1] == ';')) {
                *p++ = c;
                continue;
            }
            if (c == '|') {
                p = copie(p, sep);
            } else if (genre_ == Virgule) {
                *p++ = ' ';
                *p++ = ';';
            } else if (genre_ == Tabulation) {
                *p++ = ' ';
                *p++ = ';';
                *p++ = ' ';
            } else {
                *p++ = ',';
                ++i;
            }
        }
        return p;
    }
    static char* copie(char* p, const QByteArray& b)
    {
        if (b.size() == 1) {
            *p = b[0];
            return p + 1;
        }
        std::memcpy(p, b.constData(), size_t(b.size()));
        return p + b.size();
    }
    QByteArray converti(const QByteArray& b) const
    {
        Octets o;
        ajoute(o, b.constData(), size_t(b.size()));
        return o.b;
    }

    const QByteArray sep;

    // A growing byte string with the same interface as Sortie.
    struct Octets {
        QByteArray b;
        void ajoute(const char* d, size_t n) { b.append(d, qsizetype(n)); }
        void ajoute(char c) { b.append(c); }
        void ajoute(const QByteArray& x) { b.append(x); }
    };

private:
    enum { Autre, Virgule, PointVirgule, Tabulation } genre_ = Autre;
    bool special_[256] = {};
};

struct Morceau {
    const char* d = nullptr;
    size_t n = 0;
};

Morceau sansBlancs(const char* d, size_t n)
{
    size_t a = 0, b = n;
    while (a < b && d[a] == ' ')
        ++a;
    while (b > a && d[b - 1] == ' ')
        --b;
    return {d + a, b - a};
}

// The fields of a "[DT]" line, read on bytes (the first of each key).
struct ChampsOctets {
    Morceau dt, fc, det, sc;
};
ChampsOctets champsOctets(const char* d, size_t n)
{
    ChampsOctets c;
    bool dt = false, fc = false, det = false, sc = false;
    size_t debut = 0;
    while (debut <= n) {
        const void* p = std::memchr(d + debut, '|', n - debut);
        const size_t fin = p ? size_t(static_cast<const char*>(p) - d) : n;
        const char* q = d + debut;
        const size_t l = fin - debut;
        if (l >= 4 && q[0] == '[') {
            if (!dt && std::memcmp(q, "[DT]", 4) == 0) {
                c.dt = sansBlancs(q + 4, l - 4);
                dt = true;
            } else if (!fc && std::memcmp(q, "[FC]", 4) == 0) {
                c.fc = sansBlancs(q + 4, l - 4);
                fc = true;
            } else if (!sc && std::memcmp(q, "[SC]", 4) == 0) {
                c.sc = sansBlancs(q + 4, l - 4);
                sc = true;
            } else if (!det && l >= 5 && std::memcmp(q, "[DET]", 5) == 0) {
                c.det = sansBlancs(q + 5, l - 5);
                det = true;
            }
        }
        debut = fin + 1;
    }
    return c;
}

bool chiffre(char c)
{
    return c >= '0' && c <= '9';
}

// What each letter of the answer detail becomes.
struct Developpement {
    const char* texte[256] = {};
    uchar longueur[256] = {};
    Developpement()
    {
        auto pose = [this](char c, const char* t) {
            texte[uchar(c)] = t;
            longueur[uchar(c)] = uchar(std::strlen(t));
        };
        pose('-', "|");
        pose('o', " Oubli ");
        pose('f', " Faux ");
        pose('j', " Juste ");
        pose('p', " Possible ");
    }
};

// For a detail without ";": each byte as written out and converted, when
// every such text fits in 16 bytes (a separator of 16 bytes or less).
struct TableDetail {
    char octets[256][16] = {};
    uchar longueur[256] = {};
    bool complete = true;
    TableDetail(const Developpement& dev, const Conversion& conv)
    {
        for (int b = 0; b < 256; ++b) {
            QByteArray t;
            if (b == '-')
                t = conv.sep;
            else if (dev.texte[b])
                t = dev.texte[b];
            else
                t = conv.converti(QByteArray(1, char(b)));
            if (t.size() > 16) {
                complete = false;
                return;
            }
            std::memcpy(octets[b], t.constData(), size_t(t.size()));
            longueur[b] = uchar(t.size());
        }
    }
};

// What stays the same for every pupil file of one export.
struct Regles {
    const Conversion& conv;
    const Developpement& developpement;
    const TableDetail& table;
    const Titres& titres;
};

// What one converting thread keeps from file to file.
struct Memoire {
    QHash<QByteArray, QByteArray> romans;    // archive bytes -> converted title
    QByteArray dernierRoman, dernierTitre;   // consecutive lines mostly name the same novel
    QByteArray eleve;                        // the converted "[_NOM]" of the file
    std::string detail;
    QByteArray octets;                       // the file being read
    Lignes lignes;                           // the rows of the lot
};

// The export's rows of one pupil file (its bytes), appended to `s`.
void lignesFiche(const Regles& r, Memoire& m, const QByteArray& groupe, const QByteArray& octets, Lignes& s)
{
    m.eleve.clear();
    const char* d = octets.constData();
    const size_t n = size_t(octets.size());
    size_t debut = 0;
    while (debut < n) {
        // The line ends at CR LF, a lone CR or a lone LF.
        const void* cr = std::memchr(d + debut, '\r', n - debut);
        size_t fin = cr ? size_t(static_cast<const char*>(cr) - d) : n;
        if (const void* lf = std::memchr(d + debut, '\n', fin - debut))
            fin = size_t(static_cast<const char*>(lf) - d);
        const char* l = d + debut;
        const size_t lon = fin - debut;
        debut = (fin < n && d[fin] == '\r' && fin + 1 < n && d[fin + 1] == '\n') ? fin + 2 : fin + 1;
        if (lon == 0)
            continue;
        if (lon >= 6 && std::memcmp(l, "[_NOM]", 6) == 0) {
            Conversion::Octets nom;
            r.conv.ajoute(nom, l + 6, lon - 6);
            m.eleve = nom.b;
            continue;
        }
        if (lon < 4 || std::memcmp(l, "[DT]", 4) != 0)
            continue;
        const ChampsOctets c = champsOctets(l, lon);
        const Morceau& dt = c.dt;
        const Morceau& fc = c.fc;
        const Morceau& det = c.det;
        // The title of the archive named from the fourth character.
        const QByteArray* titre = nullptr;
        if (fc.n > 3) {
            const QByteArray archive = QByteArray::fromRawData(fc.d + 3, qsizetype(fc.n - 3));
            if (archive != m.dernierRoman) {
                auto t = m.romans.constFind(archive);
                if (t == m.romans.constEnd()) {
                    const QByteArray copie(fc.d + 3, qsizetype(fc.n - 3));
                    t = m.romans.insert(copie, r.conv.converti(vers1252(r.titres.titre(depuis1252(copie)))));
                }
                m.dernierRoman = t.key();
                m.dernierTitre = t.value();
            }
            titre = &m.dernierTitre;
        }
        // A detail holding ";" with a semicolon separator is written out
        // first, then converted as a whole (a mark's trailing blank before
        // it makes " ;"); any other goes straight out, written-out marks
        // holding nothing the conversion changes.
        const bool entier = r.conv.pointVirgule() && det.n > 0 && std::memchr(det.d, ';', det.n);
        if (entier) {
            m.detail.clear();
            for (size_t i = 0; i < det.n; ++i) {
                const uchar b = uchar(det.d[i]);
                if (r.developpement.texte[b])
                    m.detail.append(r.developpement.texte[b], r.developpement.longueur[b]);
                else
                    m.detail.push_back(char(b));
            }
        }
        const size_t f = r.conv.facteur();
        const size_t borne = size_t(groupe.size() + m.eleve.size()) + (titre ? size_t(titre->size()) : 0)
            + (dt.n + c.sc.n + 1 + 16) * f + (entier ? m.detail.size() * f : det.n * std::max<size_t>(10, f))
            + 8 * size_t(r.conv.sep.size()) + 2 + 16;
        char* p = s.place(borne);
        p = Conversion::copie(p, groupe);
        p = Conversion::copie(p, r.conv.sep);
        p = Conversion::copie(p, m.eleve);
        p = Conversion::copie(p, r.conv.sep);
        // Date dd/mm/yyyy.
        if (dt.n == 8 && std::all_of(dt.d, dt.d + 8, chiffre)) {
            const char date[10] = {dt.d[6], dt.d[7], '/', dt.d[4], dt.d[5], '/', dt.d[0], dt.d[1], dt.d[2], dt.d[3]};
            std::memcpy(p, date, 10);
            p += 10;
        } else {
            p = r.conv.ecrit(p, dt.d, dt.n);
        }
        p = Conversion::copie(p, r.conv.sep);
        if (titre)
            p = Conversion::copie(p, *titre);
        p = Conversion::copie(p, r.conv.sep);
        // Chapter: characters 2-3 as a number, plus 1.
        if (fc.n >= 3 && chiffre(fc.d[1]) && chiffre(fc.d[2])) {
            const int ch = (fc.d[1] - '0') * 10 + (fc.d[2] - '0') + 1;
            if (ch >= 100)
                *p++ = '1';
            if (ch >= 10)
                *p++ = char('0' + (ch / 10) % 10);
            *p++ = char('0' + ch % 10);
        } else {
            const QByteArray ch = QByteArray::number(
                ChapitreAffiche(depuis1252(QByteArray(fc.d, qsizetype(std::min<size_t>(fc.n, 3))))));
            p = Conversion::copie(p, ch);
        }
        p = Conversion::copie(p, r.conv.sep);
        // Pass: character 1, "unique" for 3.
        if (fc.n >= 1) {
            if (fc.d[0] == '3') {
                std::memcpy(p, "unique", 6);
                p += 6;
            } else {
                p = r.conv.ecrit(p, fc.d, 1);
            }
        }
        p = Conversion::copie(p, r.conv.sep);
        p = r.conv.ecrit(p, c.sc.d, c.sc.n);
        p = Conversion::copie(p, r.conv.sep);
        if (entier) {
            p = r.conv.ecrit(p, m.detail.data(), m.detail.size());
        } else if (r.table.complete) {
            // One table step a byte: what the byte becomes once written out
            // and converted (16 bytes copied, its own length kept).
            for (size_t i = 0; i < det.n; ++i) {
                const uchar b = uchar(det.d[i]);
                std::memcpy(p, r.table.octets[b], 16);
                p += r.table.longueur[b];
            }
        } else {
            for (size_t i = 0; i < det.n; ++i) {
                const uchar b = uchar(det.d[i]);
                if (r.developpement.texte[b]) {
                    if (b == '-')
                        p = Conversion::copie(p, r.conv.sep);
                    else {
                        std::memcpy(p, r.developpement.texte[b], r.developpement.longueur[b]);
                        p += r.developpement.longueur[b];
                    }
                } else {
                    p = r.conv.ecrit(p, det.d + i, 1);
                }
            }
        }
        *p++ = '\r';
        *p++ = '\n';
        s.avance(p);
    }
}

} // namespace


ResultatExport ExportGeneral(const Contexte& ctx, const QString& sep, const QString& chemin)
{
    if (!DossierExiste(ctx.dossierEtablissement))
        return ResultatExport::Illisible;
    // One operation: the group records are found in one listing of the
    // folder instead of two looks each.
    OperationDossiers operation;
    const QStringList fichiers = listeFichiers(ctx.dossierEtablissement, QStringLiteral("*elv.txt"));
    if (fichiers.isEmpty())
        return ResultatExport::AucunBilan;
    const Conversion conv(sep);
    const Titres titres = Titres::charge(ctx);
    static const Developpement developpement;
    const TableDetail table(developpement, conv);
    const Regles regles{conv, developpement, table, titres};

    // The group names, read once each here (the threads below only read
    // what they are given).
    std::vector<QByteArray> groupeDe(size_t(fichiers.size()));
    {
        QHash<QString, QByteArray> groupes;   // "GG" -> converted name
        for (qsizetype i = 0; i < fichiers.size(); ++i) {
            const QString gg = fichiers[i].left(2);
            auto g = groupes.find(gg);
            if (g == groupes.end())
                g = groupes.insert(gg, conv.converti(vers1252(NomGroupeBilan(ctx, gg))));
            groupeDe[size_t(i)] = g.value();
        }
    }

    EcritureAtomique fichier(chemin, Durabilite::Copie);
    if (!fichier.ouverte())
        return ResultatExport::Echec;
    fichier.ecrit(vers1252(EnTeteGeneral(sep)) + QByteArrayLiteral("\r\n"));

    // The files are read and converted by lots of consecutive files on the
    // library's readers, and the lots are written out here in file order;
    // pending window events run every 256 files and while a lot is late.
    // Each lot is converted with a memory (titles met, row buffer) taken
    // from a small pool, so that buffers are reused from lot to lot.
    constexpr int kLot = 16;
    const int total = int(fichiers.size());
    const int lots = (total + kLot - 1) / kLot;
    struct Lot {
        bool illisible = false;
        std::unique_ptr<Memoire> memoire;
    };
    std::mutex verrouReserve;
    std::vector<std::unique_ptr<Memoire>> reserve;
    std::atomic<bool> arret{false};
    bool ok = true;
    bool illisible = false;
    LitEnOrdre<Lot>(
        lots,
        [&](int lot) {
            Lot r;
            {
                const std::lock_guard<std::mutex> v(verrouReserve);
                if (!reserve.empty()) {
                    r.memoire = std::move(reserve.back());
                    reserve.pop_back();
                }
            }
            if (!r.memoire)
                r.memoire = std::make_unique<Memoire>();
            Memoire& m = *r.memoire;
            m.lignes.vide();
            for (int i = lot * kLot; i < std::min(total, (lot + 1) * kLot) && !arret; ++i) {
                const QString nom = ctx.dossierEtablissement + fichiers[i];
                if (litOctets(nom, m.octets)) {
                    lignesFiche(regles, m, groupeDe[size_t(i)], m.octets, m.lignes);
                } else if (!DossierExiste(ctx.dossierEtablissement) || QFileInfo::exists(nom)) {
                    // A folder that stopped answering makes an export
                    // without some pupils: none is made. A pupil deleted
                    // meanwhile is left out.
                    r.illisible = true;
                    break;
                }
            }
            return r;
        },
        [&](int lot, Lot&& r) {
            if (ok && !arret) {
                if (r.illisible) {
                    illisible = true;
                    ok = false;
                    arret = true;
                } else {
                    ok = fichier.ecrit(r.memoire->lignes.data(), qint64(r.memoire->lignes.size()));
                    arret = !ok;
                }
                if (((lot + 1) * kLot) % 256 == 0)
                    ui().evenements();
            }
            const std::lock_guard<std::mutex> v(verrouReserve);
            reserve.push_back(std::move(r.memoire));
        },
        [] { ui().evenements(); });

    if (illisible) {
        fichier.abandonne();
        return ResultatExport::Illisible;
    }
    if (!ok || !fichier.termine())
        return ResultatExport::Echec;
    return ResultatExport::Ecrit;
}

} // namespace oka

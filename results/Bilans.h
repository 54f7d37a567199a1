// The rules of the results windows, without any widget: reading the result
// entries of the pupil files, the title list, the group's working list, the
// seven statistics and their ranking lines, the pupil's chart lines and
// average, the paging by twenty, the bars, and the CSV exports.
//
// Damaged entries. An entry is a sheet only when its "[SC]" is a whole number
// from 0 to 100 (digits only, blanks around allowed): a line whose score is
// missing, not a number or above 100 cannot be counted or charted honestly,
// so it is left out of the statistics, the chart, the ranking and the
// reports. The general export copies every "[DT]" line as it is stored.
// Nothing here ever writes into a pupil file.
#pragma once

#include "EntreesResultats.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <array>

namespace oka {

class Contexte;

inline constexpr int ELEVES_PAR_GROUPE = 36;
inline constexpr int BARRES_PAR_PAGE = 20;
inline constexpr int LARGEUR_TITRE_BILAN = 30;
inline const QString CLE_TOUT = QStringLiteral("tout");
inline const QString TOUS_LES_TITRES = QStringLiteral("<Tous les titres>");

// --- Result entries ------------------------------------------------------------

// The lines and fields of the result entries are read by the program's one
// reader (EntreesResultats.h): EstResultat, LisResultat, ChampResultat.

// The score of a sheet, 0-100; -1 when "[SC]" is not such a whole number.
int ScoreFeuille(const QString& sc);
// First pass: "[FC]" does not begin with "2" (first and single passes).
bool PremierPassage(const QString& code);
// All right: the detail holds neither "f" nor "o".
bool ToutJuste(const QString& detail);
// The archive name of a progress code: from its fourth character.
QString ArchiveDeCode(const QString& code);
// Characters 9-12 of the code (the questionnaire's number), empty when the
// code is too short to hold them.
QString NumeroQuestionnaire(const QString& code);
// Characters 2-3 as a number plus 1 (a code too short counts as chapter 1).
int ChapitreAffiche(const QString& code);
// Character 1, or "unique" when it is "3".
QString PassageAffiche(const QString& code);
// "yyyymmdd" as "dd/mm/yyyy"; a date of another shape is given back as it is.
QString DateAffichee(const QString& dt);

// --- Titles ------------------------------------------------------------------------

// The titles of the questionnaire index, looked up by archive name (the last
// 13 characters of the index line, without regard to case; the first line
// of an archive wins). A missing index gives empty titles.
class Titres {
public:
    static Titres charge(const Contexte& ctx);
    void ajoute(const QString& archive, const QString& titre);
    QString titre(const QString& archive) const;

private:
    QHash<QString, QString> titres_;
};

// --- Pupil files -----------------------------------------------------------------------

// The pupil file of slot `eleve` (0-35) of group "GG", resolved without regard to case.
QString CheminFiche(const Contexte& ctx, const QString& groupe, int eleve);
// The group's name: "[NOM]" of GG___grp.txt with every "|" as a space; empty
// when the record is missing.
QString NomGroupeBilan(const Contexte& ctx, const QString& groupe);

// One pupil as the results windows read it.
struct FicheBilan {
    bool existe = false;
    QString nom;            // "[_NOM]"
    QStringList resultats;  // the "[DT]" lines in file order
};
// Reads one pupil file (missing: existe false). Lines end at CR LF, a lone
// CR or a lone LF.
FicheBilan LisFiche(const QString& chemin);

// The 36 pupil files of a group.
struct GroupeBilan {
    QString code;   // "GG"
    QString nom;
    std::array<FicheBilan, ELEVES_PAR_GROUPE> eleves;
};
GroupeBilan LisGroupeBilan(const Contexte& ctx, const QString& groupe);

// --- Title list ------------------------------------------------------------------------

// An item of Liste_Romans: the title cut or padded to 30 characters, "|", key.
// An archive whose title is not in the index has an empty title (30 blanks).
QString ElementTitre(const QString& titre, const QString& cle);
// The key of an item: the text from its 32nd character.
QString CleElementTitre(const QString& element);
// The items for these result lines: "<Tous les titres>" first, then one item
// per archive name found (case-insensitively distinct), in list order. A
// non-empty "[FC]" of three characters or fewer gives the empty name, whose
// item (empty title, empty key) selects every entry, since every line
// contains the empty key.
QStringList ListeTitres(const QList<const QStringList*>& resultats, const Titres& titres);

// --- Group statistics --------------------------------------------------------------------

inline constexpr int NOMBRE_STATISTIQUES = 7;
QString LibelleStatistique(int n);      // Etiq(n)
QString ExplicationStatistique(int n);  // Etiq_Complet
inline const QString PAS_DE_RESULTAT = QStringLiteral("Pas de résultat.");

// The working list: every result line of the group's pupils that contains
// `cle` (exact, case-sensitive) or every one when `cle` is "tout", each as
// "[ELV]GGSS|" + line, sorted in list order.
QStringList ListeTravail(const GroupeBilan& groupe, const QString& cle);

// How many lines of a working list are damaged entries, left out of every
// count: their "[SC]" is not a whole number from 0 to 100.
int ResultatsAbimes(const QStringList& travail);
// What the results window says of them ("" when there are none).
QString TexteResultatsAbimes(int nombre);

// A percentage rounded half away from zero, right-aligned on three characters
// ("###" when longer).
QString Pourcentage3(double p);

// Liste_Items for statistic `n` (0-6): one line per pupil whose first
// counter is positive, sorted ascending in list order. `noms` are the names
// by pupil number. Counters are 64-bit: no number of entries overflows them.
// `eleves`, when given, receives the pupil number of each line.
QStringList CalculeStatistique(const QStringList& travail, int n,
                               const std::array<QString, ELEVES_PAR_GROUPE>& noms, QList<int>* eleves = nullptr);

// The whole number before the first "/" of a ranking line (Val-style).
int ValeurClassement(const QString& ligne);

// --- Paging and bars ---------------------------------------------------------------

// The page position over Liste_Items: the index of the next line to show
// going down, -1 when nothing is left below the current page.
class Pagination {
public:
    // After a computation: the position at the last line.
    void commence(int nombre);
    // The indexes of the lines of the next page (at most twenty), from the
    // page position downwards; the position moves past them.
    QList<int> page();
    // Btn_Suivante: back to the page above the one shown, whose last row was
    // row k. Returns the indexes of that page.
    QList<int> pageAuDessus();
    bool precedenteVisible() const { return position_ >= 0; }
    bool suivanteVisible() const { return position_ < nombre_ - 21; }
    int position() const { return position_; }
    int nombre() const { return nombre_; }
    void fixePosition(int p) { position_ = p; }

private:
    int nombre_ = 0;
    int position_ = -1;
    int derniereRangee_ = -1;   // k, the last row drawn
};

// The fill colour of a bar of value v.
QColor CouleurBarre(int v);
// The bar of row `etiquette` (the label's geometry) for value v: from the
// label's left edge, v % of its width (0-100 kept), its height the label's
// height times 100/255 (100 twips on a label of 255), at least 2 pixels, its
// top two thirds of the way down the free height. Any size, any scale.
QRect GeometrieBarre(const QRect& etiquette, int v);

// --- CSV -------------------------------------------------------------------------------

// The rows of the ranking export, before the row conversion: the header
// and one row per Liste_Items line, from the last to the first.
QStringList RangeesBilanCSV(const QStringList& items, int n);
// A bar of v/10 letters "o" (rounded halves to even).
QString BarreLettres(double v);

// The header of the general export, joined with the separator.
QString EnTeteGeneral(const QString& sep);
// One row of the general export before the row conversion.
QString RangeeGenerale(const QString& groupe, const QString& eleve, const QString& ligne, const Titres& titres);

// Writes rows (each one already converted) as a Windows-1252 file with CR
// LF line ends, atomically. False when the file could not be written.
bool EcritCSV(const QString& chemin, const QStringList& rangees);

// Illisible: the establishment folder could not be read whole (a share that
// went away); nothing is written and the previous export stays.
enum class ResultatExport { AucunBilan, Ecrit, Echec, Illisible };
// The general export of every pupil file of the establishment folder into
// `chemin` with separator `sep`. Streams the file: memory stays small
// whatever the number of entries. Pending window events run every 256 files.
// A pupil file deleted meanwhile is left out.
ResultatExport ExportGeneral(const Contexte& ctx, const QString& sep, const QString& chemin);
// The message when the establishment folder could not be read whole.
QString EchecLectureEtablissement();

// The question asked after an export.
QString QuestionOuvrirCSV(const QString& nomFichier, const QString& dossier);
// The message when an export could not be written.
QString EchecEcriture(const QString& nomFichier, const QString& dossier);

// --- Pupil histogram -------------------------------------------------------------------

inline constexpr int NOMBRE_OPTIONS_ELEVE = 5;
QString LibelleOptionEleve(int n);   // Etiq(n) of the histogram
QString PrefixeTotal(int n);         // Etiq_Total prefix

// A chart line: "dd/mm/yyyy|TITLE|Ch : C|Passage : P|Score : S|DET".
QString LigneHistogramme(const QString& ligne, const Titres& titres);

// Liste: the result lines of key `cle` ("tout", or an archive name compared
// exactly with "[FC]" from its fourth character), in file order.
QStringList ListeEleve(const QStringList& resultats, const QString& cle);

struct Histogramme {
    QStringList items;   // Liste_Items, oldest first
    QString total;       // Etiq_Total, empty when nothing is charted
};
// The chart of one pupil's result lines for key `cle` ("tout" or an archive
// name, compared exactly with "[FC]" from its fourth character) and option n.
// The sum is 64-bit.
Histogramme CalculeHistogramme(const QStringList& resultats, const QString& cle, int n, const Titres& titres);
// "###" formatting: rounded half away from zero, no leading zero, so that
// zero gives no digit.
QString FormatDiese(double v);

// A chart line without its detail, "|" as " - ", "%" appended: the caption.
QString LegendeHistogramme(const QString& item);
// The detail kept with a row: the text after the last "|".
QString DetailHistogramme(const QString& item);
// The score of a chart line: the whole number after "|Score :" (from its
// ninth character).
int ScoreHistogramme(const QString& item);
// The rows of the pupil's CSV export before conversion: header, the items
// oldest first, the average line.
QStringList RangeesHistogrammeCSV(const QStringList& items, const QString& nomEleve, const QString& total);

} // namespace oka

// The PDF writer: writes PDF 1.5 files by itself, with the standard Type 1
// fonts (metrics read from AFM files, Windows ANSI encoding), text cells that
// wrap, lines and shapes, JPEG pictures, web links and outlines.
//
// One instance writes one document at a time: set the file name and the
// document's properties, PDFBeginDoc, draw, PDFEndPage + PDFNewPage for each
// further page, PDFEndDoc. Coordinates are in user units (PDFSetUnit) from the
// top-left corner of the page. Objects are written as soon as they are
// complete; only the current page's content is held in memory.
//
// Setters given an unknown code show an error box through the interaction
// seam and fall back to a default; nothing stops the document.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <optional>
#include <vector>

class QSaveFile;

namespace oka {

namespace pdf {
class MetriquesAfm;
struct ImageJpeg;
}

class wsPDF {
public:
    // `dossierApplication` is the default metrics folder (the application's
    // folder when empty).
    explicit wsPDF(const QString& dossierApplication = QString());
    ~wsPDF();
    wsPDF(const wsPDF&) = delete;
    wsPDF& operator=(const wsPDF&) = delete;

    // --- Document, page formats, units -----------------------------------
    void PDFPathConfiguration(const QString& dossier);   // metrics folder, not read
    void PDFSetZoomMode(int zoom);             // 0 page, 1 width, 2 actual size, n: n %
    std::optional<int> PDFGetZoomMode() const; // empty when never set
    void PDFUseThumbs(bool oui);
    void PDFUseOutlines(bool oui);
    void PDFSetLayoutMode(int mode);           // 0 single, 1 column, 2 two columns, 3 default
    std::optional<int> PDFGetLayoutMode() const;
    void PDFSetUnit(int code);                 // 0 pt, 1 mm, 2 cm
    QString PDFGetUnit() const;
    void PDFOrientation(int code);             // 0 landscape, 1 portrait
    // A number 0-4 (A4, A3, A5, Letter, Legal) or a list of two numbers
    // (width, height in points).
    void PDFFormatPage(const QVariant& format);
    int PDFPageNumber() const;
    int PDFNbPage() const;
    void PDFProducer(const QString& texte);
    void PDFSubject(const QString& texte);
    void PDFKeywords(const QString& texte);
    void PDFCreator(const QString& texte);
    void PDFAuthor(const QString& texte);
    void PDFTitle(const QString& texte);
    // Names and creates the output file at once ('/' or '\\' separate the
    // folders). False when the file could not be created; the document is
    // then written nowhere and PDFEndDoc returns false.
    bool PDFFileName(const QString& nom);
    QString PDFGetFileName() const;
    void PDFConfirm(bool oui);
    void PDFView(bool oui);                    // opens the file through the document launcher
    void PDFPageHeight(double points);
    void PDFPageWidth(double points);
    double PDFGetPageHeight() const;
    double PDFGetPageWidth() const;
    void PDFSetLeftMargin(double v);
    void PDFSetRightMargin(double v);
    void PDFSetTopMargin(double v);
    void PDFSetBottomMargin(double v);
    double PDFGetLeftMargin() const;
    double PDFGetRightMargin() const;
    double PDFGetTopMargin() const;
    double PDFGetBottomMargin() const;
    void PDFSetCellMargin(double v);
    double PDFGetCellMargin() const;
    // A right margin of -1 takes the left one, a bottom margin of -1 the top one.
    void PDFSetMargins(int gauche, int haut, int droite, int bas);
    int PDFGetX() const;
    int PDFGetY() const;

    // --- Lines, shapes, colours --------------------------------------------
    void PDFSetLineStyle(int code);            // 0 solid, 1 dashes, 2 dash-dot, 3 dash-dot-dot
    void PDFSetLineWidth(double largeur);      // user units
    void PDFSetDrawMode(int code);             // 0 outline, 1 filled, 2 filled and outlined
    void PDFDrawEllipse(double x, double y, double rx, double ry, const QString& lien = QString());
    void PDFDrawPolygon(const QList<double>& coordonnees);   // x1, y1, x2, y2, ...
    void PDFDrawLineHor(double x, double y, double w);
    void PDFDrawLineVer(double x, double y, double h);
    void PDFDrawLine(double x1, double y1, double x2, double y2);
    void PDFDrawRectangle(double x, double y, double w, double h, const QString& lien = QString());
    // A colour: a packed value R + 256 G + 65536 B, a list R, G, B, or a text "#RRGGBB".
    void PDFSetTextColor(double valeur);
    void PDFSetTextColor(const QList<double>& rgb);
    void PDFSetTextColor(const QString& html);
    void PDFSetLineColor(double valeur);
    void PDFSetLineColor(const QList<double>& rgb);
    void PDFSetLineColor(const QString& html);
    void PDFSetDrawColor(double valeur);
    void PDFSetDrawColor(const QList<double>& rgb);
    void PDFSetDrawColor(const QString& html);
    QString PDFGetTextColor() const;
    QString PDFGetLineColor() const;
    QString PDFGetDrawColor() const;

    // --- Fonts and text ------------------------------------------------------
    // Font 0 Helvetica, 1 Courier, 2 Times, 3 Symbol, 4 ZapfDingbats; style
    // digits: 1 italic, 2 bold, 3 underline the next text.
    void PDFSetFont(int police, int taille, int style);
    void PDFSetAlignement(int code);           // 0 centre, 1 left, 2 right, 3 justified
    QString PDFGetAlignement() const;
    double PDFTextHeight() const;
    void PDFSetRotation(double degres);        // next PDFTextOut only
    void PDFTextOut(const QString& texte, double x = 0, double y = 0);
    void PDFCell(const QString& texte, double x, double y, double w, double h,
                 const QString& lien = QString());
    void PDFSetBorder(int code);               // 0 none, 1 frame, 2 T, 3 B, 4 L, 5 R, digits combine
    void PDFSetFill(bool oui);
    // Width in points of `texte` in the font `police` (empty: the current
    // font, whose name is then given back) at `taille` points.
    double PDFGetStringWidth(const QString& texte, QString& police, int taille);
    double PDFGetStringWidth(const QString& texte, const QString& police, int taille);
    void PDFLoadAfm(const QString& dossier);

    // --- Pictures, links, bookmarks ------------------------------------------
    double PDFImageWidth(const QString& fichier);
    double PDFImageHeight(const QString& fichier);
    void PDFImage(const QString& fichier, double x, double y, double w, double h,
                  const QString& lien = QString());
    // `lien` (or `texte` when `lien` is empty) is a web address, or
    // "#page=N" for page N of this document.
    void PDFLink(double x, double y, const QString& texte, const QString& lien);
    void PDFSetBookmark(const QString& titre, int niveau = 0, double y = -1);

    // --- Lifecycle -------------------------------------------------------------
    void PDFBeginDoc();
    // True when the whole file was written and closed.
    bool PDFEndDoc();
    void PDFEndPage();
    void PDFNewPage();
    void PDFInit();

private:
    struct Format {
        double largeur = 595.28;
        double hauteur = 841.89;
        QChar orientation = QLatin1Char('p');
    };
    struct Lien {
        double x = 0, y = 0, largeur = 0, hauteur = 0;
        QString uri;
    };
    struct Signet {
        QString titre;
        int niveau = 0;
        double y = 0;
        int page = 1;
        int parent = -1, precedent = -1, suivant = -1, premier = -1, dernier = -1;
    };
    enum class Role { Premier, Suivant, Dernier };

    // Output.
    void ecritEnTete();
    void ecritBloc(const QByteArray& bloc);
    void ecritOctets(const QByteArray& octets);
    void ouvreContenu(int numero);
    void fermeContenu();
    void ecritInfo();
    void ecritPolices();
    void ecritArbrePages(int P);
    void ecritRessources();
    void ecritImages();
    void ecritPages(int P);
    void ecritSignets(int premier);
    void ecritCatalogue(int P, int racineSignets);
    void ecritXref();
    void ligne(const QByteArray& texte);     // one line of page content
    void erreur(const QString& sujet, const QString& texte);

    // Geometry.
    Format& formatCourant();
    const Format& formatCourant() const;
    double hauteurPage() const;
    Format formatDePage(int page) const;
    QByteArray point(double x, double y) const;

    // Text.
    int numeroPolice() const;
    const std::vector<int>& largeurs(const QString& police);
    double largeur1252(const QByteArray& texte, const QString& police, int taille);
    QByteArray soulignement(const QByteArray& texte, double X, double Y, bool cellule, double h);
    void ligneCellule(const QByteArray& texte, double x, double y, double w, double h,
                      const QString& bord);
    QString partieBord(const QString& bord, Role role, bool seule) const;

    // Colours and shapes.
    static QString operateurCouleur(int r, int g, int b, const char* suffixe);
    QString couleurPackee(double valeur, const char* suffixe) const;
    QString couleurListe(const QList<double>& rgb, const char* suffixe) const;
    QString couleurHtml(const QString& html, const char* suffixe);
    void lignesModeCouleur();
    QByteArray operateurForme(bool rectangle) const;
    void trace(const char* debut, const char* fin, double x1, double y1, double x2, double y2);

    // Pictures and links.
    bool litImage(const QString& fichier, pdf::ImageJpeg& image);
    void enregistreLien(double x, double y, double largeur, double hauteur, const QString& uri);

    // Document.
    std::unique_ptr<QSaveFile> sortie_;
    bool sortieEnErreur_ = false;
    bool commence_ = false;
    QString nomFichier_;
    QString dossierApplication_;
    QString cheminConfiguration_;
    QString dossierPolicesDemande_;     // the last folder PDFLoadAfm was given
    QStringList listePolices_;
    QString titre_, auteur_, createur_, motsCles_, sujet_, producteur_;
    bool confirme_ = false, voir_ = false, vignettes_ = false, signetsVisibles_ = false;
    std::optional<int> zoom_, disposition_;
    double echelle_ = 28.346456692913385;
    std::vector<Format> formats_;
    int formatActuel_ = 1;
    int margeGauche_ = 1, margeHaut_ = 1, margeDroite_ = 1, margeBas_ = 1, margeCellule_ = 3;
    double x_ = 1, y_ = 1;
    double epaisseur_ = 0.567;
    int numeroPage_ = 1;
    int nombreObjets_ = 0;
    qint64 octets_ = 0;
    std::vector<qint64> decalages_;
    QByteArray texteObjet_;
    QByteArray contenuPage_;
    std::vector<int> objetsContenu_;
    std::vector<int> formatsPages_;      // format slot of each page
    std::vector<std::vector<Lien>> liens_;   // links of each page
    int nombreLiens_ = 0;

    // Fonts and text.
    QString nomPolice_;
    int taillePolice_ = 0;
    bool italique_ = false, gras_ = false, souligne_ = false;
    double rotation_ = 0;
    QString alignement_;
    QString bord_;
    bool remplissage_ = false;
    double espacementMots_ = 0;
    std::unique_ptr<pdf::MetriquesAfm> metriques_;

    // Colours and lines.
    QString couleurTexte_ = QStringLiteral("0 g");
    QString couleurLigne_ = QStringLiteral("0 G");
    QString couleurRemplissage_ = QStringLiteral("0 g");
    QString tirets_;
    QString modeTrace_;

    // Pictures, links, bookmarks.
    std::vector<pdf::ImageJpeg> images_;
    QString formeLien_;
    QString libelleLien_;
    int largeurFormeLien_ = 0;
    bool lienImage_ = false;
    double largeurDerniereImage_ = 0, hauteurDerniereImage_ = 0;
    std::vector<Signet> signets_;
};

} // namespace oka

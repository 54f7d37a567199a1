// Reading back the files the PDF writer produced: the structure is checked
// byte by byte (header, cross-reference offsets, stream lengths, line ends,
// trailer), then the file goes through qpdf --check and is rendered with
// pdftoppm.
#pragma once

#include "InteractionTest.h"
#include "wsPDF.h"

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QList>
#include <QString>
#include <QTemporaryDir>

#include <map>
#include <memory>

namespace oka::test {

// The metrics folder delivered with the program.
QString dossierPolices();

class FichierPDF {
public:
    // Reads the file and checks its structure; every fault is reported as
    // a test failure.
    explicit FichierPDF(const QString& chemin);

    const QByteArray& octets() const { return octets_; }
    int taille() const { return static_cast<int>(octets_.size()); }   // objects + 1 (the /Size)
    int nombreObjets() const { return static_cast<int>(decalages_.size()); }
    qint64 decalage(int numero) const { return decalages_.at(numero - 1); }
    // Object `numero`, from "n 0 obj" to its "endobj" line included.
    QByteArray objet(int numero) const;
    // The lines of an object outside its stream (CR LF removed).
    QList<QByteArray> lignes(int numero) const;
    // The stream of an object, as written.
    QByteArray flux(int numero) const;
    // The content lines of page k (content object 2k).
    QList<QByteArray> contenu(int page) const;
    int catalogue() const { return racine_; }
    // The value of a "/Key value" line of an object ("" when absent).
    QByteArray valeur(int numero, const QByteArray& cle) const;

    // The "/Annots [...]" entry of a page object, its inner CR LF included
    // ("" when absent).
    QByteArray annotations(int numero) const;

private:
    void verifie(const QString& chemin);

    QByteArray octets_;
    std::vector<qint64> decalages_;
    qint64 xref_ = 0;
    int racine_ = 0;
};

// qpdf --check: true when it found nothing to say; `sortie` gets its text.
bool qpdfAccepte(const QString& chemin, QString* sortie = nullptr);
// Renders page `page` at `dpi` with pdftoppm; an empty image when it failed
// or said anything on its error output (`messages`).
QImage rendu(const QString& chemin, int page = 1, int dpi = 36, QString* messages = nullptr);

// Renders every page with pdftoppm: the number of pages rendered, 0 when it
// failed or said anything on its error output.
int renduComplet(const QString& chemin, int dpi = 20, QString* messages = nullptr);
// The text of the document as pdftotext extracts it (UTF-8).
QString texteExtrait(const QString& chemin);

// A JPEG picture made by Qt's image writer (JFIF), plain colour.
QByteArray jpeg(int largeur, int hauteur, const QColor& couleur, bool gris = false, int qualite = 90);
// Writes bytes into a file (its folder must exist).
void ecritFichier(const QString& chemin, const QByteArray& octets);

// A writer ready for a document in a temporary folder, with the delivered
// metrics, and a seam double for its message boxes.
class EcriturePDF : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    QString chemin(const QString& nom) const { return dossier_.path() + QLatin1Char('/') + nom; }
    // New writer: PDFLoadAfm of the delivered fonts, PDFFileName(nom), unit pt.
    wsPDF& nouveau(const QString& nom = QStringLiteral("essai.pdf"));
    // PDFEndDoc, then the checks of FichierPDF, qpdf and pdftoppm (page 1).
    FichierPDF& termine();
    // The content lines of page k of the finished file.
    QList<QByteArray> contenu(int page = 1) { return termine().contenu(page); }

    std::unique_ptr<InteractionTest> ui_;
    std::unique_ptr<wsPDF> pdf_;
    std::unique_ptr<FichierPDF> fichier_;
    QString nom_;
    QTemporaryDir dossier_;
};

// Index of the first line equal to `ligne` from `depuis`, -1 when none.
int indexLigne(const QList<QByteArray>& lignes, const QByteArray& ligne, int depuis = 0);
// The lines between two marker comments (excluded), first occurrence from `depuis`.
QList<QByteArray> entre(const QList<QByteArray>& lignes, const QByteArray& debut, const QByteArray& fin,
                        int depuis = 0);

} // namespace oka::test

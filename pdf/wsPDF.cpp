// The document model and the file: units, page formats, lifecycle, object
// layouts, cross-reference table and trailer.
#include "wsPDF.h"

#include "Fichiers.h"
#include "FormatPDF.h"
#include "Interaction.h"
#include "Lanceur.h"
#include "LectureJpeg.h"
#include "MetriquesAfm.h"
#include "NombresVB.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QSaveFile>
#include <QThread>

#include <algorithm>
#include <cmath>

namespace oka {

using pdf::court;
using pdf::entier;
using pdf::fixe;

namespace {
// Appended to message titles, which is why the subjects passed to erreur end with " - ".
const QString kVersion = QStringLiteral("wsPDF 4.0");
const QByteArray kCRLF = QByteArrayLiteral("\r\n");

// Points per user unit: 72 / 2.54 for the centimetre, a tenth of that for the millimetre.
// PDFGetUnit recognises the unit by comparing with these very constants.
constexpr double kCentimetre = 28.346456692913385;
constexpr double kMillimetre = 2.834645669291339;

// Clamps after rounding, so a value out of the 16-bit range stops at its end: 40000 gives 32767.
int entier16(double v)
{
    return static_cast<int>(std::clamp<long long>(ArrondiPair(v), -32768, 32767));
}

// One line of an object: the text and CR LF.
void ajouteLigne(QByteArray& bloc, const QByteArray& texte)
{
    bloc.append(texte);
    bloc.append(kCRLF);
}

// The generation is always 0 because an object is written once and never revised: ref(5) gives "5
// 0 R".
QByteArray ref(long long numero)
{
    return entier(numero) + QByteArrayLiteral(" 0 R");
}

QByteArray debutObjet(long long numero)
{
    return entier(numero) + QByteArrayLiteral(" 0 obj");
}
} // namespace

// PDFInit runs here, so a metrics folder is already read at construction; PDFLoadAfm can be called
// afterwards with another one.
wsPDF::wsPDF(const QString& dossierApplication)
    : dossierApplication_(dossierApplication), metriques_(std::make_unique<pdf::MetriquesAfm>())
{
    // The slash is added to the application's folder; a folder given by the caller is used as it
    // stands.
    if (dossierApplication_.isEmpty())
        dossierApplication_ = QCoreApplication::applicationDirPath() + QLatin1Char('/');
    PDFInit();
}

wsPDF::~wsPDF()
{
    // A document never finished leaves any earlier file of that name as it was.
    if (sortie_)
        sortie_->cancelWriting();
}

// --- Messages -----------------------------------------------------------------

void wsPDF::erreur(const QString& sujet, const QString& texte)
{
    ui().message(nullptr, sujet + kVersion, texte, Icone::Erreur, Boutons::Ok);
}

// --- Initialisation -------------------------------------------------------------

void wsPDF::PDFInit()
{
    // A folder set by PDFPathConfiguration is kept, and is the one loaded when PDFInit is called
    // again.
    if (cheminConfiguration_.isEmpty())
        cheminConfiguration_ = dossierApplication_;
    PDFLoadAfm(cheminConfiguration_);

    decalages_.clear();
    objetsContenu_.clear();
    formatsPages_.clear();
    liens_.clear();
    images_.clear();
    signets_.clear();
    nombreLiens_ = 0;
    formatActuel_ = 1;
    souligne_ = false;
    gras_ = false;
    italique_ = false;

    echelle_ = kCentimetre;
    // 28.346 / 28.35 rounds to 1, and a tenth of 28.346 to 3 on the next line. Both come from the
    // constant and not from echelle_, so the unit chosen earlier does not change them.
    margeGauche_ = margeHaut_ = margeDroite_ = margeBas_ = entier16(kCentimetre / 28.35);
    margeCellule_ = entier16(kCentimetre * 1 / 10);
    epaisseur_ = 0.567;
    x_ = margeGauche_;
    y_ = margeHaut_;

    texteObjet_.clear();
    contenuPage_.clear();

    couleurLigne_ = QStringLiteral("0 G");
    couleurRemplissage_ = QStringLiteral("0 g");
    couleurTexte_ = QStringLiteral("0 g");
    tirets_.clear();
    modeTrace_.clear();

    // Format slots count from 1, so slot 1 is formats_[0]. This single A4 portrait entry goes with
    // formatActuel_ being set to 1 above.
    formats_.assign(1, Format{});

    producteur_.clear();
    auteur_.clear();
    createur_.clear();
    motsCles_.clear();
    sujet_.clear();
}

// --- Simple properties ---------------------------------------------------------------

void wsPDF::PDFPathConfiguration(const QString& dossier) { cheminConfiguration_ = dossier; }
void wsPDF::PDFSetZoomMode(int zoom) { zoom_ = zoom; }
std::optional<int> wsPDF::PDFGetZoomMode() const { return zoom_; }
void wsPDF::PDFUseThumbs(bool oui) { vignettes_ = oui; }
void wsPDF::PDFUseOutlines(bool oui) { signetsVisibles_ = oui; }

// The stored mode is read when PDFEndDoc writes the catalogue, so it can be set at any time before
// that.
void wsPDF::PDFSetLayoutMode(int mode)
{
    if (mode < 0 || mode > 3) {
        erreur(QStringLiteral("Layout Mode - "),
               QStringLiteral("Layout incorrect : ") + QString::number(mode) + QStringLiteral(".\r\n")
                   + QStringLiteral("Le Layout utilisé sera le layout simple."));
        mode = 0;
    }
    disposition_ = mode;
}

std::optional<int> wsPDF::PDFGetLayoutMode() const { return disposition_; }

// echelle_ is the number of points in one user unit. An unknown code shows the message and then
// takes the centimetre.
void wsPDF::PDFSetUnit(int code)
{
    switch (code) {
    case 0: echelle_ = 1.0; break;
    case 1: echelle_ = kMillimetre; break;
    case 2: echelle_ = kCentimetre; break;
    default:
        erreur(QStringLiteral("Code Unité de Mesure - "),
               QStringLiteral("Code unité de mesure incorrect : ") + QString::number(code)
                   + QStringLiteral(".\r\n") + QStringLiteral("L'Unité de Mesure utilisée sera le centimètre."));
        echelle_ = kCentimetre;
        break;
    }
}

QString wsPDF::PDFGetUnit() const
{
    // Exact comparison of doubles works here because PDFSetUnit assigns the same constants without
    // any arithmetic.
    if (echelle_ == 1.0)
        return QStringLiteral("pt");
    if (echelle_ == kMillimetre)
        return QStringLiteral("mm");
    return QStringLiteral("cm");
}

// Repairs the slot number and the table before use, so the index below is in range. Missing slots
// are filled with the last known format. The reference returned stops being valid once formats_
// grows, for instance in PDFEndPage.
wsPDF::Format& wsPDF::formatCourant()
{
    if (formatActuel_ < 1)
        formatActuel_ = 1;
    if (static_cast<int>(formats_.size()) < formatActuel_)
        formats_.resize(formatActuel_, formats_.empty() ? Format{} : formats_.back());
    return formats_[formatActuel_ - 1];
}

const wsPDF::Format& wsPDF::formatCourant() const
{
    // Shares the repair above, so even a const getter may add slots to formats_.
    return const_cast<wsPDF*>(this)->formatCourant();
}

double wsPDF::hauteurPage() const { return formatCourant().hauteur; }

// The format of a page: the slot that was current when the page began.
wsPDF::Format wsPDF::formatDePage(int page) const
{
    // Pages and slots both count from 1. A page outside the table falls back to the current slot,
    // and a slot outside formats_ to the current format.
    const int slot = page >= 1 && page <= static_cast<int>(formatsPages_.size()) ? formatsPages_[page - 1] : formatActuel_;
    return slot >= 1 && slot <= static_cast<int>(formats_.size()) ? formats_[slot - 1] : formatCourant();
}

// Rounds the sizes, then swaps them for landscape: A4 at 595.28 x 841.89 becomes 842 x 595. Call
// it after PDFFormatPage, which writes its sizes unswapped.
void wsPDF::PDFOrientation(int code)
{
    Format& f = formatCourant();
    f.largeur = static_cast<double>(ArrondiPair(f.largeur));
    f.hauteur = static_cast<double>(ArrondiPair(f.hauteur));
    if (code != 0 && code != 1) {
        erreur(QStringLiteral("Type d'Orientation de Page - "),
               QStringLiteral("Code orientation de page incorrect : ") + QString::number(code)
                   + QStringLiteral(".\r\n") + QStringLiteral("L'Orientation de la page sera le mode portrait."));
        code = 1;
    }
    if (code == 1) {
        f.orientation = QLatin1Char('p');
    } else {
        f.orientation = QLatin1Char('l');
        std::swap(f.largeur, f.hauteur);
    }
}

void wsPDF::PDFFormatPage(const QVariant& format)
{
    Format& f = formatCourant();
    const QString titre = QStringLiteral("Format de Page - ");
    const QString libelle = QStringLiteral("Code format de page incorrect : ");
    // Tests the stored type rather than whether it can be converted: a text such as "3" converts
    // to a number too, but here it counts as an incorrect code.
    const auto estNombre = [](const QVariant& v) {
        switch (v.typeId()) {
        case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
        case QMetaType::Double: case QMetaType::Float: case QMetaType::Short: case QMetaType::UShort:
        case QMetaType::Long: case QMetaType::ULong: case QMetaType::Char: case QMetaType::SChar:
        case QMetaType::UChar:
            return true;
        default:
            return false;
        }
    };

    if (estNombre(format)) {
        const double code = format.toDouble();
        static const double tailles[5][2] = {
            {595.28, 841.89}, {841.89, 1190.55}, {420.94, 595.28}, {612, 792}, {612, 1008}};
        for (int i = 0; i < 5; ++i) {
            // Compared as doubles, so 1.5 matches no row and ends in the message and A4.
            if (code == i) {
                f.largeur = tailles[i][0];
                f.hauteur = tailles[i][1];
                return;
            }
        }
        erreur(titre, libelle + format.toString() + QStringLiteral(".\r\n")
                          + QStringLiteral("Le Format de page utilisé sera le format A4."));
    } else {
        const QVariantList liste = format.toList();
        if (format.canConvert<QVariantList>() && liste.size() == 2 && estNombre(liste[0]) && estNombre(liste[1])) {
            f.largeur = liste[0].toDouble();
            f.hauteur = liste[1].toDouble();
            return;
        }
        QString valeur = format.toString();
        // A list has no text of its own, so its items are joined for the message: the list 1, 2, 3
        // is shown as "1 2 3".
        if (valeur.isEmpty() && !liste.isEmpty()) {
            QStringList morceaux;
            for (const QVariant& v : liste)
                morceaux << v.toString();
            valeur = morceaux.join(QLatin1Char(' '));
        }
        erreur(titre, libelle + valeur + QStringLiteral(".\r\n")
                          + QStringLiteral("Le Format de page utilisé sera le format A4"));
    }
    // Reached after a rejected format: both branches above return as soon as they have accepted
    // one.
    f.largeur = 595.28;
    f.hauteur = 841.89;
}

int wsPDF::PDFPageNumber() const { return numeroPage_; }

int wsPDF::PDFNbPage() const
{
    // -1 means that no document was begun since PDFInit emptied the table.
    return objetsContenu_.empty() ? -1 : static_cast<int>(objetsContenu_.size());
}

void wsPDF::PDFProducer(const QString& texte) { producteur_ = texte; }
void wsPDF::PDFSubject(const QString& texte) { sujet_ = texte; }
void wsPDF::PDFKeywords(const QString& texte) { motsCles_ = texte; }
void wsPDF::PDFCreator(const QString& texte) { createur_ = texte; }
void wsPDF::PDFAuthor(const QString& texte) { auteur_ = texte; }
void wsPDF::PDFTitle(const QString& texte) { titre_ = texte; }
QString wsPDF::PDFGetFileName() const { return nomFichier_; }
void wsPDF::PDFConfirm(bool oui) { confirme_ = oui; }
void wsPDF::PDFView(bool oui) { voir_ = oui; }
void wsPDF::PDFPageHeight(double points) { formatCourant().hauteur = points; }
void wsPDF::PDFPageWidth(double points) { formatCourant().largeur = points; }
double wsPDF::PDFGetPageHeight() const { return formatCourant().hauteur; }
double wsPDF::PDFGetPageWidth() const { return formatCourant().largeur; }
void wsPDF::PDFSetLeftMargin(double v) { margeGauche_ = entier16(v); }
void wsPDF::PDFSetRightMargin(double v) { margeDroite_ = entier16(v); }
void wsPDF::PDFSetTopMargin(double v) { margeHaut_ = entier16(v); }
void wsPDF::PDFSetBottomMargin(double v) { margeBas_ = entier16(v); }
double wsPDF::PDFGetLeftMargin() const { return margeGauche_; }
double wsPDF::PDFGetRightMargin() const { return margeDroite_; }
double wsPDF::PDFGetTopMargin() const { return margeHaut_; }
double wsPDF::PDFGetBottomMargin() const { return margeBas_; }
void wsPDF::PDFSetCellMargin(double v) { margeCellule_ = entier16(v); }
double wsPDF::PDFGetCellMargin() const { return margeCellule_; }

void wsPDF::PDFSetMargins(int gauche, int haut, int droite, int bas)
{
    margeGauche_ = gauche;
    margeHaut_ = haut;
    margeDroite_ = droite == -1 ? gauche : droite;
    margeBas_ = bas == -1 ? haut : bas;
}

int wsPDF::PDFGetX() const { return entier16(x_); }
int wsPDF::PDFGetY() const { return entier16(y_); }

// --- Output file -------------------------------------------------------------------

bool wsPDF::PDFFileName(const QString& nom)
{
    nomFichier_ = nom;
    const QString chemin = normaliseSeparateurs(nom);
    if (chemin.isEmpty())
        return false;
    // Without a slash lastIndexOf gives -1, so the folder is empty and the whole text is the file
    // name; "a/b.pdf" splits into "a/" and "b.pdf".
    const qsizetype coupure = chemin.lastIndexOf(QLatin1Char('/'));
    const QString dossier = chemin.left(coupure + 1);
    const QString fichier = chemin.mid(coupure + 1);

    // An output still open is given up, and the file it was meant to replace stays as it was.
    if (sortie_) {
        sortie_->cancelWriting();
        sortie_.reset();
    }
    sortieEnErreur_ = false;
    // Naming a file also drops a document under way: PDFEndDoc returns false until PDFBeginDoc is
    // called again.
    commence_ = false;
    if (fichier.isEmpty())
        return false;

    // Written beside and put in place by PDFEndDoc, so that an unfinished
    // document never replaces a good file.
    auto f = std::make_unique<QSaveFile>(dossier + fichier);
    // Without the fallback, open fails where no temporary file can be created beside the target,
    // instead of writing straight over the target.
    f->setDirectWriteFallback(false);
    if (!f->open(QIODevice::WriteOnly)) {
        // The file may be held for a moment by another program: one retry.
        QThread::msleep(17);
        f = std::make_unique<QSaveFile>(dossier + fichier);
        f->setDirectWriteFallback(false);
        if (!f->open(QIODevice::WriteOnly))
            return false;
    }
    sortie_ = std::move(f);
    return true;
}

// After one short write nothing more is sent to the file, and PDFEndDoc reports the failure. Bytes
// are counted even then, or without any file, so the offsets stay coherent and the callers need
// not check.
void wsPDF::ecritOctets(const QByteArray& octets)
{
    if (sortie_ && !sortieEnErreur_) {
        if (sortie_->write(octets) != octets.size())
            sortieEnErreur_ = true;
    }
    octets_ += octets.size();
}

void wsPDF::ecritEnTete()
{
    const QByteArray entete = QByteArrayLiteral("%PDF-") + QByteArrayLiteral("1.5") + kCRLF;
    ecritOctets(entete);
    // The header is 8 characters and CR LF, so object 1 starts at byte 10, the first entry of the
    // table.
    decalages_.assign(1, octets_);
}

// Writes an object's block followed by one more CR LF, and records where the
// next object starts.
void wsPDF::ecritBloc(const QByteArray& bloc)
{
    ecritOctets(bloc);
    ecritOctets(kCRLF);
    // Entry k - 1 is the offset of object k, which holds only while blocks are written in the
    // order of their numbers. The last entry is where the next block will start; ecritXref relies
    // on it for its own position.
    decalages_.push_back(octets_);
}

// --- Lifecycle ---------------------------------------------------------------------

void wsPDF::PDFBeginDoc()
{
    // A document already begun is not begun again: a second header in the
    // same file would make it unreadable. The call is refused.
    if (commence_)
        return;
    // Without any metrics file the text would name a font the document does
    // not declare, and show nothing: the user is told, and the document is
    // not begun (PDFEndDoc then writes nothing and returns false).
    if (listePolices_.isEmpty()) {
        // Names the folder last asked for, or the configured one when none was, so that the user
        // sees which place was searched.
        const QString dossier = dossierPolicesDemande_.isEmpty() ? cheminConfiguration_ : dossierPolicesDemande_;
        erreur(QStringLiteral("Polices - "),
               QStringLiteral("Aucune police n'a été trouvée : le dossier des polices\r\n") + dossier
                   + QStringLiteral("\r\nne contient aucun fichier de métriques (.afm).\r\n"
                                    "Le document ne peut pas être créé."));
        return;
    }
    numeroPage_ = 1;
    images_.clear();
    nombreObjets_ = 0;
    octets_ = 0;
    decalages_.clear();
    // Object 1 is the document information, object 2 the content of page 1, object 3 the length of
    // that content.
    objetsContenu_.assign(1, 2);
    // Records the slot and not the sizes: a change to this slot while page 1 is being drawn still
    // counts when the page object is written at the end.
    formatsPages_.assign(1, formatActuel_);
    liens_.assign(1, {});
    nombreLiens_ = 0;
    signets_.clear();
    texteObjet_.clear();
    commence_ = true;

    // The order gives the objects their numbers and offsets: header, object 1, then content object
    // 2 opened in memory.
    ecritEnTete();
    ecritInfo();
    ouvreContenu(2);
    // Drops anything drawn before the document began.
    contenuPage_.clear();
}

// Runs inside PDFBeginDoc, so title, author and the other properties have to be set before that
// call to appear in the file.
void wsPDF::ecritInfo()
{
    nombreObjets_ = 1;
    const auto texte = [](const QString& s) { return pdf::echappe(pdf::en1252(s)); };
    QByteArray b;
    ajouteLigne(b, debutObjet(1));
    ajouteLigne(b, "<<");
    ajouteLigne(b, "/Producer (" + texte(producteur_) + ")");
    ajouteLigne(b, "/Author (" + texte(auteur_) + ")");
    ajouteLigne(b, "/CreationDate (D:"
                       + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1() + ")");
    ajouteLigne(b, "/Creator (" + texte(createur_) + ")");
    ajouteLigne(b, "/Keywords (" + texte(motsCles_) + ")");
    ajouteLigne(b, "/Subject (" + texte(sujet_) + ")");
    ajouteLigne(b, "/Title (" + texte(titre_) + ")");
    ajouteLigne(b, "/ModDate ()");
    ajouteLigne(b, ">>");
    ajouteLigne(b, "endobj");
    ecritBloc(b);
}

// Starts the content object `numero` in memory; its stream length is the
// next object.
void wsPDF::ouvreContenu(int numero)
{
    // The counter is set to the content's own number, and fermeContenu adds one for the length.
    // Page k therefore owns objects 2k and 2k + 1.
    nombreObjets_ = numero;
    texteObjet_.clear();
    ajouteLigne(texteObjet_, debutObjet(numero));
    // The length is not known until the page is closed, hence a reference to an object that comes
    // later.
    ajouteLigne(texteObjet_, "<< /Length " + ref(numero + 1));
    ajouteLigne(texteObjet_, " >>");
    ajouteLigne(texteObjet_, "stream");
}

void wsPDF::fermeContenu()
{
    // Taken before the content is cleared, and without the object's opening lines, since /Length
    // counts just the bytes between "stream" and "endstream".
    const qsizetype longueur = contenuPage_.size();
    texteObjet_.append(contenuPage_);
    contenuPage_.clear();
    ajouteLigne(texteObjet_, "endstream");
    ajouteLigne(texteObjet_, "endobj");
    ecritBloc(texteObjet_);
    texteObjet_.clear();

    // The length object follows its content at once, which keeps numbers and offsets in step.
    const int numero = nombreObjets_ + 1;
    nombreObjets_ = numero;
    QByteArray b;
    ajouteLigne(b, debutObjet(numero));
    ajouteLigne(b, entier(longueur));
    ajouteLigne(b, "endobj");
    ecritBloc(b);
}

// Writes nothing: it opens a new format slot that starts as a copy of the current one. A format
// changed between this call and PDFNewPage applies to the next page and leaves the finished one
// alone.
void wsPDF::PDFEndPage()
{
    // A copy and not a reference, because the resize below may move the table.
    const Format precedent = formatCourant();
    ++formatActuel_;
    formats_.resize(formatActuel_);
    formats_[formatActuel_ - 1] = precedent;
}

void wsPDF::PDFNewPage()
{
    x_ = margeGauche_;
    y_ = margeHaut_;
    ++numeroPage_;
    nombreLiens_ = 0;
    // The old page must be closed first: that raises the counter to its length object, 3 after
    // page 1, and the new content becomes object 4.
    fermeContenu();
    ouvreContenu(nombreObjets_ + 1);
    // If PDFEndPage was not called, the new page shares the slot of the page before, and a later
    // format change touches both.
    formatsPages_.push_back(formatActuel_);
    liens_.emplace_back();
    // A percent sign starts a comment in a content stream, so these four lines draw nothing.
    ligne("%FIN_OBJ/%");
    ligne("%DEBUT_OBJ/%");
    ligne("%FIN_OBJ/%");
    ligne("%DEBUT_OBJ/%");
}

void wsPDF::ligne(const QByteArray& texte)
{
    contenuPage_.append(texte);
    contenuPage_.append(kCRLF);
}

bool wsPDF::PDFEndDoc()
{
    // Also the way out when PDFBeginDoc refused to start for want of fonts.
    if (!commence_)
        return false;
    commence_ = false;

    fermeContenu();
    const int N = numeroPage_;
    const int F = static_cast<int>(listePolices_.size());
    const int I = static_cast<int>(images_.size());
    const int B = static_cast<int>(signets_.size());
    // Number of the page tree: the information object, two objects for each of the N pages and F
    // fonts come before it. With N = 2, F = 3 and I = 1, P is 9, the resources 10, the picture 11,
    // the pages 12 and 13, and the first bookmark 14.
    const int P = 2 * N + F + 2;

    // The calls below must keep this order: references are computed from P ahead of the objects
    // they name, and each function takes the next free number.
    ecritPolices();
    ecritArbrePages(P);
    ecritRessources();
    ecritImages();
    ecritPages(P);
    const int premierSignet = P + 1 + I + N + 1;
    if (B > 0)
        ecritSignets(premierSignet);
    // The outline root is numbered after the B bookmarks; 0 tells the catalogue that there is
    // none.
    ecritCatalogue(P, B > 0 ? premierSignet + B : 0);
    ecritXref();
    ecritOctets(QByteArrayLiteral("%%EOF") + kCRLF);

    bool ecrit = false;
    if (sortie_) {
        // commit puts the finished file in place of the target. After a write error it is skipped,
        // and destroying the QSaveFile discards the temporary file.
        ecrit = !sortieEnErreur_ && sortie_->commit();
        sortie_.reset();
    }

    if (confirme_ && ecrit)
        ui().message(nullptr, QStringLiteral("Génération du Fichier PDF - ") + kVersion,
                     QStringLiteral("Fichier PDF généré."), Icone::Aucune, Boutons::Ok);
    // Comes after the commit, since the file does not exist under its final name before.
    if (voir_ && ecrit)
        LanceDocument(normaliseSeparateurs(nomFichier_));
    return ecrit;
}

void wsPDF::ecritPolices()
{
    // Font i becomes object 2N + 1 + i, the number that ecritRessources computes for it, and its
    // name /Fi follows its place in the list.
    for (int i = 1; i <= static_cast<int>(listePolices_.size()); ++i) {
        const int numero = ++nombreObjets_;
        QByteArray b;
        ajouteLigne(b, debutObjet(numero));
        ajouteLigne(b, "<< /Type /Font");
        ajouteLigne(b, QByteArrayLiteral("/Subtype /") + "Type1");
        ajouteLigne(b, "/Name /F" + entier(i));
        ajouteLigne(b, "/BaseFont /" + pdf::en1252(listePolices_[i - 1]));
        ajouteLigne(b, QByteArrayLiteral("/Encoding /") + "WinAnsiEncoding");
        ajouteLigne(b, ">>");
        ajouteLigne(b, "endobj");
        ecritBloc(b);
    }
}

void wsPDF::ecritArbrePages(int P)
{
    const int N = numeroPage_;
    const int I = static_cast<int>(images_.size());
    const int numero = ++nombreObjets_;
    Q_ASSERT(numero == P);
    // Gives the table one entry for each page, so PDFNbPage returns N from here on.
    objetsContenu_.resize(N);
    for (int k = 1; k <= N; ++k)
        objetsContenu_[k - 1] = 2 * k;
    QByteArray b;
    ajouteLigne(b, debutObjet(numero));
    ajouteLigne(b, "<< /Type /Pages");
    ajouteLigne(b, "/Kids [");
    for (int k = 1; k <= N; ++k)
        ajouteLigne(b, ref(P + 1 + I + k));
    ajouteLigne(b, "]");
    ajouteLigne(b, "/Count " + entier(N));
    ajouteLigne(b, ">>");
    ajouteLigne(b, "endobj");
    ecritBloc(b);
}

// One dictionary serves all the pages, which refer to it as P + 1, so a font or picture is
// declared once however many pages use it.
void wsPDF::ecritRessources()
{
    const int numero = ++nombreObjets_;
    const int F = static_cast<int>(listePolices_.size());
    QByteArray b;
    ajouteLigne(b, debutObjet(numero));
    ajouteLigne(b, "<< /ProcSet [ /PDF /Text /ImageC]");
    ajouteLigne(b, "/XObject << ");
    // The pictures are written right after this object, so picture i is numero + i.
    for (int i = 1; i <= static_cast<int>(images_.size()); ++i)
        ajouteLigne(b, "/ImgJPEG" + entier(i) + " " + ref(numero + i));
    ajouteLigne(b, ">>");
    ajouteLigne(b, "/Font << ");
    // Fonts were written after the information object and the 2N page objects: with two pages,
    // font 1 is object 6.
    for (int i = 1; i <= F; ++i)
        ajouteLigne(b, "/F" + entier(i) + " " + ref(2 * numeroPage_ + 1 + i) + " ");
    ajouteLigne(b, ">>");
    ajouteLigne(b, ">>");
    ajouteLigne(b, "endobj");
    ecritBloc(b);
}

void wsPDF::ecritImages()
{
    for (int n = 1; n <= static_cast<int>(images_.size()); ++n) {
        const pdf::ImageJpeg& image = images_[n - 1];
        const int numero = ++nombreObjets_;
        QByteArray b;
        // The 300 extra bytes leave room for the dictionary, so the block need not grow while the
        // picture is appended.
        b.reserve(image.donnees.size() + 300);
        ajouteLigne(b, debutObjet(numero));
        ajouteLigne(b, "<</Type /XObject");
        ajouteLigne(b, "/Subtype /Image");
        ajouteLigne(b, "/Filter [/DCTDecode ]");
        ajouteLigne(b, "/Width " + entier(image.largeur));
        ajouteLigne(b, "/Height " + entier(image.hauteur));
        ajouteLigne(b, "/ColorSpace /" + image.espaceCouleur.toLatin1());
        ajouteLigne(b, "/BitsPerComponent " + entier(image.bitsParComposante));
        // An Adobe CMYK picture holds its inks inverted: the decode array
        // turns them back, or the colours show as a negative.
        if (image.adobe && image.espaceCouleur == QLatin1String("DeviceCMYK"))
            ajouteLigne(b, "/Decode [1 0 1 0 1 0 1 0]");
        // The size of the data alone: the CR LF added after them stands before "endstream" and is
        // not counted.
        ajouteLigne(b, "/Length " + entier(image.donnees.size()));
        ajouteLigne(b, "/Name /ImgJPEG" + entier(n) + ">>");
        ajouteLigne(b, "stream");
        ajouteLigne(b, image.donnees);
        ajouteLigne(b, "endstream");
        ajouteLigne(b, "endobj");
        ecritBloc(b);
    }
    // The pictures' data are no longer needed.
    for (pdf::ImageJpeg& image : images_)
        image.donnees.clear();
}

// Page objects come last among the page's parts, when links, formats and picture count are final.
void wsPDF::ecritPages(int P)
{
    const int N = numeroPage_;
    for (int k = 1; k <= N; ++k) {
        const int numero = ++nombreObjets_;
        const Format f = formatDePage(k);
        QByteArray b;
        ajouteLigne(b, debutObjet(numero));
        ajouteLigne(b, "<< /Type /Page");
        ajouteLigne(b, "/Parent " + ref(P));
        ajouteLigne(b, "/MediaBox [ 0 0 " + court(f.largeur) + " " + court(f.hauteur) + "]");
        ajouteLigne(b, "/Resources " + ref(P + 1));
        // Pages without links get no /Annots entry at all.
        if (k - 1 < static_cast<int>(liens_.size()) && !liens_[k - 1].empty()) {
            QByteArray annotations = "/Annots [";
            for (const Lien& l : liens_[k - 1]) {
                // A target "#page=N" (N a page of this document) is a link
                // inside the document; anything else a web address. Pages
                // are written in order, so page N is object numero - k + N.
                QByteArray action = "/A <</S /URI /URI (" + pdf::echappe(pdf::en1252(l.uri)) + ")>>";
                if (l.uri.startsWith(QLatin1String("#page="))) {
                    bool ok = false;
                    // Skips the six characters of "#page=". From page 1 as object 12, "#page=3"
                    // points to 12 - 1 + 3 = 14. A target that is no number or out of range keeps
                    // the web address action.
                    const int cible = l.uri.mid(6).toInt(&ok);
                    if (ok && cible >= 1 && cible <= N)
                        action = "/Dest [" + ref(numero - k + cible) + " /Fit]";
                }
                // PDF heights grow upwards, so l.y is the top edge and l.y - l.hauteur the bottom
                // one.
                annotations += "<</Type /Annot /Subtype /Link /Rect [" + court(l.x) + " " + court(l.y) + " "
                    + court(l.x + l.largeur) + " " + court(l.y - l.hauteur) + "] /Border [0 0 0] "
                    + action + ">>" + kCRLF;
            }
            annotations += "]";
            ajouteLigne(b, annotations);
        }
        // Page k's content is object 2k, as numbered by ouvreContenu.
        ajouteLigne(b, "/Contents " + ref(2 * k));
        ajouteLigne(b, ">>");
        ajouteLigne(b, "endobj");
        ecritBloc(b);
    }
}

// Has to be the last object written, because the trailer takes the highest number as its root.
void wsPDF::ecritCatalogue(int P, int racineSignets)
{
    const int numero = ++nombreObjets_;
    const int premierePage = P + 2 + static_cast<int>(images_.size());
    QByteArray b;
    ajouteLigne(b, debutObjet(numero));
    ajouteLigne(b, "<<");
    ajouteLigne(b, "/Type /Catalog");
    ajouteLigne(b, "/Pages " + ref(P));

    // A zoom never set counts as 0, the whole page.
    const int zoom = zoom_.value_or(0);
    QByteArray action = "/OpenAction [" + ref(premierePage);
    switch (zoom) {
    case 0: action += " /Fit]"; break;
    case 1: action += " /FitH null]"; break;
    case 2: action += " /XYZ null null 1]"; break;
    // Other values are percentages, while PDF wants a factor: 150 gives 1.50.
    default: action += " /XYZ null null " + fixe(zoom / 100.0, 2) + "]"; break;
    }
    ajouteLigne(b, action);

    switch (disposition_.value_or(0)) {
    case 1: ajouteLigne(b, "/PageLayout /OneColumn"); break;
    case 2: ajouteLigne(b, "/PageLayout /TwoColumnLeft"); break;
    // Writes no layout entry, which leaves the choice to the viewer.
    case 3: break;
    default: ajouteLigne(b, "/PageLayout /SinglePage"); break;
    }
    // A dictionary holds each key once: shown outlines take the place of thumbnails.
    if (vignettes_ && !signetsVisibles_)
        ajouteLigne(b, "/PageMode /UseThumbs");
    if (signetsVisibles_) {
        // Without bookmarks there is no root object to refer to, yet the outline panel is still
        // asked for below.
        if (racineSignets > 0)
            ajouteLigne(b, "/Outlines " + ref(racineSignets));
        ajouteLigne(b, "/PageMode /UseOutlines");
    }
    ajouteLigne(b, ">>");
    ajouteLigne(b, "endobj");
    ecritBloc(b);
}

void wsPDF::ecritXref()
{
    // One more than the highest object number, as the table also has an entry 0.
    const int S = nombreObjets_ + 1;
    QByteArray b;
    b.reserve(64 + 20 * S);
    ajouteLigne(b, "xref");
    ajouteLigne(b, "0 " + entier(S));
    // Entry 0 is the head of the list of free objects and never names a real one.
    ajouteLigne(b, "0000000000 65535 f");
    for (int k = 1; k <= S - 1; ++k) {
        const qint64 decalage = k - 1 < static_cast<int>(decalages_.size()) ? decalages_[k - 1] : 0;
        // An entry must be exactly 20 bytes: ten digits, a space, five digits, a space, the letter
        // and CR LF. Offset 10 becomes 0000000010. Readers find an object by multiplying, so a
        // different line end would break the table.
        ajouteLigne(b, entier(decalage).rightJustified(10, '0') + " 00000 n");
    }
    ajouteLigne(b, "trailer");
    ajouteLigne(b, "<< /Size " + entier(S));
    ajouteLigne(b, "/Root " + ref(S - 1));
    ajouteLigne(b, "/Info 1 0 R");
    ajouteLigne(b, ">>");
    ajouteLigne(b, "startxref");
    // This block is not written yet, so the last recorded offset is where its "xref" line will
    // begin.
    ajouteLigne(b, entier(decalages_.empty() ? 0 : decalages_.back()));
    ecritBloc(b);
}

} // namespace oka

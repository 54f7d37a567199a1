#include "RapportsPDF.h"

#include "Contexte.h"
#include "Interaction.h"
#include "NombresVB.h"
#include "wsPDF.h"

#include <algorithm>
#include <cmath>

namespace oka {

namespace {

constexpr int kRangeesMax = 70;
constexpr double kPas = 10;

// The settings shared by both reports, in their order.
void prepare(wsPDF& pdf, const Contexte& ctx, const QString& chemin, const QString& titre, const QString& createur,
             const QString& sujet, bool& ouvert)
{
    pdf.PDFTitle(titre);
    pdf.PDFAuthor(ctx.config.auteurNom);
    pdf.PDFCreator(createur);
    pdf.PDFSubject(sujet);
    ouvert = pdf.PDFFileName(chemin);
    pdf.PDFProducer(ctx.config.pdfProducteur);
    pdf.PDFLoadAfm(ctx.dossierRessources + QStringLiteral("Fonts"));
    pdf.PDFConfirm(false);
    pdf.PDFView(false);
}

void commence(wsPDF& pdf)
{
    pdf.PDFFormatPage(0);
    pdf.PDFOrientation(1);
    pdf.PDFSetUnit(0);
    pdf.PDFSetZoomMode(1);
    pdf.PDFSetLayoutMode(3);
    pdf.PDFUseOutlines(false);
    pdf.PDFUseThumbs(false);
    pdf.PDFBeginDoc();
}

// One row: its text at (130, y), its bar ending at x = 122.
void rangee(wsPDF& pdf, const QString& texte, int v, double y)
{
    pdf.PDFSetFont(0, 8, 0);
    pdf.PDFTextOut(texte, 130, y);
    pdf.PDFSetBorder(1);
    pdf.PDFSetFill(true);
    pdf.PDFSetDrawColor(CouleurBandePDF(v));
    pdf.PDFSetFont(0, 3, 0);
    pdf.PDFCell(QStringLiteral(" "), 125 - v, y - 4, v, 4, QString());
}

bool termine(wsPDF& pdf, bool ouvert)
{
    const bool ecrit = pdf.PDFEndDoc();
    ui().evenements();
    return ouvert && ecrit;
}

} // namespace

double CouleurBandePDF(int v)
{
    if (v >= 0 && v <= 19)
        return 255;        // red
    if (v >= 20 && v <= 39)
        return 16711935;   // magenta
    if (v >= 40 && v <= 59)
        return 65535;      // yellow
    if (v >= 60 && v <= 79)
        return 65280;      // green
    return 16776960;       // cyan
}

int EntierProche(const QString& texte)
{
    const double v = Val(texte);
    if (!(v == v))
        return 0;
    return int(std::clamp<long long>(ArrondiPair(std::clamp(v, -1e6, 1e6)), -1000000, 1000000));
}

bool EcritBilanGroupePDF(const Contexte& ctx, const QString& chemin, const QString& legende,
                         const QString& statistique, const QStringList& items)
{
    wsPDF pdf(ctx.dossierApplication);
    bool ouvert = false;
    prepare(pdf, ctx, chemin, QStringLiteral("Rallye Lecture"), QStringLiteral("Créé par le logiciel OKA6"),
            QStringLiteral("OKA6 - Rallye lecture Bilan de groupe"), ouvert);
    Sablier sablier;
    commence(pdf);
    pdf.PDFSetFont(0, 16, 2);
    pdf.PDFTextOut(legende, 20, 45);
    // The selected statistic's name under the caption, so that the printed
    // ranking says what it ranks.
    pdf.PDFSetFont(0, 14, 0);
    pdf.PDFTextOut(statistique, 160, 65);
    pdf.PDFSetAlignement(1);
    double y = 115;
    double derniere = y - kPas;
    int faites = 0;
    for (qsizetype i = items.size() - 1; i >= 0 && faites < kRangeesMax; --i, ++faites) {
        const QString& ligne = items[i];
        const qsizetype barre = ligne.indexOf(QLatin1Char('/'));
        const int v = EntierProche(barre >= 0 ? ligne.left(barre) : ligne);
        rangee(pdf, ligne, v, y);
        derniere = y;
        y += kPas;
    }
    const double pied = derniere + kPas;
    pdf.PDFSetFont(0, 10, 1);
    pdf.PDFTextOut(ctx.config.auteurWeb, 20, pied + 15);
    return termine(pdf, ouvert);
}

bool EcritBilanElevePDF(const Contexte& ctx, const QString& chemin, const QString& nomEleve,
                        const QString& legende, const QStringList& items, int position, const QString& total)
{
    wsPDF pdf(ctx.dossierApplication);
    bool ouvert = false;
    prepare(pdf, ctx, chemin, QStringLiteral("Bilan"), QStringLiteral("Créé par le logiciel OKA"),
            QStringLiteral("Bilan travaux d'élève sous OKA"), ouvert);
    Sablier sablier;
    commence(pdf);
    pdf.PDFSetFont(0, 16, 2);
    pdf.PDFTextOut(nomEleve, 20, 45);
    pdf.PDFSetFont(0, 12, 0);
    pdf.PDFTextOut(legende, 160, 61);
    pdf.PDFSetAlignement(1);
    const qsizetype depart = std::min<qsizetype>(qsizetype(position) + 20, items.size() - 1);
    double y = 105;
    double derniere = y - kPas;
    int faites = 0;
    for (qsizetype i = depart; i >= 0 && faites < kRangeesMax; --i, ++faites) {
        QString reste = items[i];
        const qsizetype barre = reste.lastIndexOf(QLatin1Char('|'));
        if (barre >= 0)
            reste.truncate(barre);
        const qsizetype score = reste.lastIndexOf(QLatin1String("|Score :"));
        const int v = score >= 0 ? EntierProche(reste.mid(score + 9)) : 0;
        QString texte = reste;
        texte.replace(QLatin1Char('|'), QStringLiteral(" - "));
        texte += QLatin1Char('%');
        rangee(pdf, texte, v, y);
        derniere = y;
        y += kPas;
    }
    const double pied = derniere + kPas;
    pdf.PDFSetFont(0, 8, 0);
    pdf.PDFTextOut(total, 176, pied);
    pdf.PDFSetFont(0, 10, 1);
    pdf.PDFTextOut(ctx.config.auteurWeb, 20, pied + 5);
    return termine(pdf, ouvert);
}

QString QuestionOuvrirPDF(const QString& dossier)
{
    return NOM_BILAN_PDF + QStringLiteral(" a été créé dans le dossier \n") + dossier
        + QStringLiteral("\nVoulez-vous l'ouvrir (il faut un lecteur de PDF sur cet ordinateur) ?");
}

} // namespace oka

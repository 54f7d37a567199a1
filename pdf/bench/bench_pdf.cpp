// Writing speed of the PDF writer beside Qt's QPdfWriter, on the same
// machine in the same run: a 100-page document of wrapped text cells, the
// same paragraphs on each page for both writers.
//
//   bench_pdf [metrics folder] [pages]
//
// Prints the best of three runs of each writer; the exit status is 1 when
// wsPDF was the slower.
#include "wsPDF.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

// Text i starts at phrase i and takes seven in a row, the modulo wrapping past the sixth: text 4
// runs 4, 5, 0, 1, 2, 3, 4. The texts thus open differently, and a text ends with the phrase it
// began with.
QStringList paragraphes()
{
    const QStringList phrases{
        QStringLiteral("Les élèves de la classe ont lu le roman pendant les vacances et répondu aux questions."),
        QStringLiteral("Le héros traverse la forêt à la tombée de la nuit, inquiet mais décidé à retrouver son frère."),
        QStringLiteral("« Où es-tu ? » crie-t-il, et seul l'écho lui répond depuis les rochers de la falaise."),
        QStringLiteral("Au chapitre suivant, la maîtresse demande pourquoi le garçon a choisi de partir seul."),
        QStringLiteral("Chacun note sa réponse ; la plupart ont compris que la peur ne l'a pas arrêté."),
        QStringLiteral("Ce n'est qu'à la fin du livre que l'on découvre la lettre cachée dans la boîte en fer."),
    };
    QStringList p;
    for (int i = 0; i < 6; ++i) {
        QString texte;
        for (int j = 0; j < 7; ++j)
            texte += phrases[(i + j) % phrases.size()] + QLatin1Char(' ');
        p << texte.trimmed();
    }
    return p;
}

// 6 paragraphs a page, each in a cell 500 points wide: about 54 lines.
constexpr double kGauche = 40;
constexpr double kLargeur = 500;
constexpr double kInterligne = 12;
constexpr double kHaut = 50;
// Six steps from 50 put the last paragraph at 675 and its end at 800, inside the 842 points of an
// A4 page.
constexpr double kPas = 125;

// The clock covers construction, reading the metrics, and putting the file in place in PDFEndDoc.
qint64 avecWsPdf(const QString& fichier, const QString& polices, int pages, const QStringList& textes)
{
    QElapsedTimer t;
    t.start();
    oka::wsPDF pdf;
    pdf.PDFLoadAfm(polices);
    pdf.PDFFileName(fichier);
    // Unit 0 is the point, so the constants above mean the same length here and in the 72 dpi Qt
    // run.
    pdf.PDFSetUnit(0);
    pdf.PDFFormatPage(0);
    // Must follow PDFFormatPage, which would write its own sizes over the ones rounded here.
    pdf.PDFOrientation(1);
    pdf.PDFBeginDoc();
    pdf.PDFSetFont(0, 10, 0);
    pdf.PDFSetAlignement(1);
    for (int page = 1; page <= pages; ++page) {
        // PDFBeginDoc has already opened page 1, so the pair of calls is made from page 2 on.
        if (page > 1) {
            pdf.PDFEndPage();
            pdf.PDFNewPage();
        }
        double y = kHaut;
        for (const QString& texte : textes) {
            pdf.PDFCell(texte, kGauche, y, kLargeur, kInterligne, QString());
            y += kPas;
        }
    }
    pdf.PDFEndDoc();
    return t.nsecsElapsed();
}

// Mirrors avecWsPdf: same texts, same positions, and a clock that also starts before the writer
// exists.
qint64 avecQPdfWriter(const QString& fichier, int pages, const QStringList& textes)
{
    QElapsedTimer t;
    t.start();
    QPdfWriter writer(fichier);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    // At 72 dots per inch one painter unit is one point; the painter is opened after this so that
    // it takes the resolution.
    writer.setResolution(72);
    QPainter painter(&writer);
    QFont police(QStringLiteral("Helvetica"));
    // Ten pixels at 72 dpi are ten points, the size given to PDFSetFont.
    police.setPixelSize(10);
    painter.setFont(police);
    for (int page = 1; page <= pages; ++page) {
        if (page > 1)
            writer.newPage();
        double y = kHaut;
        for (const QString& texte : textes) {
            painter.drawText(QRectF(kGauche, y, kLargeur, kPas), Qt::TextWordWrap | Qt::AlignLeft, texte);
            y += kPas;
        }
    }
    // Ending the painter finishes the document, so it must come before the clock is read.
    painter.end();
    return t.nsecsElapsed();
}

} // namespace

int main(int argc, char** argv)
{
    // Has to be set before QGuiApplication is built, which is when Qt picks its platform plugin. A
    // value already in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString polices = args.size() > 1 ? args[1] : QStringLiteral(OKA_SOURCE_DIR "/data/ressources/Fonts");
    const int pages = args.size() > 2 ? args[2].toInt() : 100;
    QTemporaryDir dossier;
    const QString f1 = dossier.path() + QStringLiteral("/wspdf.pdf");
    const QString f2 = dossier.path() + QStringLiteral("/qpdfwriter.pdf");
    const QStringList textes = paragraphes();

    // -1 stands for no run yet, so the first time is taken as it is.
    qint64 meilleurWs = -1, meilleurQt = -1;
    // The writers take turns, so a slow moment of the machine is less likely to fall on one of
    // them alone.
    for (int essai = 0; essai < 3; ++essai) {
        const qint64 a = avecWsPdf(f1, polices, pages, textes);
        const qint64 b = avecQPdfWriter(f2, pages, textes);
        meilleurWs = meilleurWs < 0 ? a : std::min(meilleurWs, a);
        meilleurQt = meilleurQt < 0 ? b : std::min(meilleurQt, b);
    }
    std::printf("%d pages de cellules (%lld caractères par page)\n", pages,
                static_cast<long long>(textes.join(QString()).size()));
    std::printf("wsPDF      : %8.2f ms  (%lld octets)\n", meilleurWs / 1e6,
                static_cast<long long>(QFileInfo(f1).size()));
    std::printf("QPdfWriter : %8.2f ms  (%lld octets)\n", meilleurQt / 1e6,
                static_cast<long long>(QFileInfo(f2).size()));
    // Above 1 means wsPDF was faster: 30 ms against 10 ms prints 3.00.
    std::printf("rapport QPdfWriter / wsPDF : %.2f\n", double(meilleurQt) / double(meilleurWs));
    return meilleurWs <= meilleurQt ? 0 : 1;
}

// The document model and the file: object order and numbering, object
// layouts, cross-reference table, page formats, units, viewer preferences,
// setter errors, the output file.
#include "OutilsPDF.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <clocale>
#include <cstdio>

using namespace oka;
using namespace oka::test;

namespace {
// Common end of the message box titles; ReglagesRefusesEtLeurRepli puts the subject in front of
// it.
const QString kErreurTitreSuffixe = QStringLiteral("wsPDF 4.0");

// The order matters: the font at index i is expected as /F(i + 1) in the file. It is the order of
// the .afm file names, where "Courier-Bold.afm" comes before "Courier.afm" because '-' sorts
// before '.'.
QStringList policesLivrees()
{
    return {"Courier-Bold", "Courier-BoldOblique", "Courier-Oblique", "Courier", "Helvetica-Bold",
            "Helvetica-BoldOblique", "Helvetica-Oblique", "Helvetica", "Symbol", "Times-Bold",
            "Times-BoldItalic", "Times-Italic", "Times-Roman", "ZapfDingbats"};
}
} // namespace

// Fixture for the tests that read the finished file back. A test sets up a wsPDF from nouveau(),
// opens the document, fills it and calls termine(), which gives a FichierPDF to query by object
// number: its lines, its stream or the value of a key. Settings that concern the first page or the
// viewer are made before PDFBeginDoc, and expected messages are announced before the call that
// raises them. The two helpers prepare inputs in the test's temporary folder.
class Document : public EcriturePDF {
protected:
    // A metrics folder holding the first `n` delivered fonts of `noms`.
    QString dossierAvec(const QStringList& noms)
    {
        // A new folder for each call: fonts from an earlier case would change the number of
        // metrics files, and QFile::copy refuses to replace an existing file.
        const QString d = chemin(QStringLiteral("polices%1").arg(++dossiers_));
        QDir().mkpath(d);
        for (const QString& n : noms)
            EXPECT_TRUE(QFile::copy(dossierPolices() + '/' + n + ".afm", d + '/' + n + ".afm"));
        return d;
    }
    // The picture is written on the first call and its path reused afterwards, so a test can place
    // the same file several times.
    QString image()
    {
        const QString f = chemin(QStringLiteral("image.jpg"));
        if (!QFile::exists(f))
            ecritFichier(f, jpeg(30, 20, Qt::red));
        return f;
    }
    // Number of metrics folders made so far, used to name the next one.
    int dossiers_ = 0;
};

TEST_F(Document, UnePageVideDonneSesObjetsDansLOrdre)
{
    wsPDF& p = nouveau();
    p.PDFTitle(QStringLiteral("Titre"));
    p.PDFAuthor(QStringLiteral("Auteur"));
    p.PDFProducer(QStringLiteral("Producteur"));
    p.PDFCreator(QStringLiteral("Créé par"));
    p.PDFKeywords(QStringLiteral("mots"));
    p.PDFSubject(QStringLiteral("Sujet"));
    // The date in the file has whole seconds, so it can lie up to a second before the real moment.
    // The margins on both sides keep the comparison from depending on when within a second the
    // test runs.
    const QDateTime avant = QDateTime::currentDateTime().addSecs(-1);
    p.PDFBeginDoc();
    FichierPDF& f = termine();
    const QDateTime apres = QDateTime::currentDateTime().addSecs(1);

    // Info, content, length, 14 fonts, page tree, resources, page, catalog.
    ASSERT_EQ(f.nombreObjets(), 21);
    // A header of the form %PDF-n.m takes eight bytes and its line end two, so the first object
    // begins at byte 10.
    EXPECT_EQ(f.decalage(1), 10);

    QList<QByteArray> info = f.lignes(1);
    ASSERT_EQ(info.size(), 12);
    const QRegularExpression date(QStringLiteral("^/CreationDate \\(D:(\\d{14})\\)$"));
    // The creation date is checked by its shape and its time window, then taken out, so that the
    // remaining eleven lines can be compared exactly.
    const auto m = date.match(QString::fromLatin1(info[4]));
    ASSERT_TRUE(m.hasMatch()) << info[4].constData();
    const QDateTime d = QDateTime::fromString(m.captured(1), QStringLiteral("yyyyMMddHHmmss"));
    EXPECT_TRUE(d >= avant.addSecs(-1) && d <= apres) << m.captured(1).toStdString();
    info.removeAt(4);
    // Text is written with one byte per character: é is the single byte E9. The modification date
    // is present but empty.
    EXPECT_EQ(info, (QList<QByteArray>{"1 0 obj", "<<", "/Producer (Producteur)", "/Author (Auteur)",
                                       "/Creator (Cr\xe9\xe9 par)", "/Keywords (mots)", "/Subject (Sujet)",
                                       "/Title (Titre)", "/ModDate ()", ">>", "endobj"}));

    // The length of a content stream stands in the object that follows it, not in the stream's own
    // dictionary, so each page takes two objects here. With nothing drawn the length is 0.
    EXPECT_EQ(f.lignes(2), (QList<QByteArray>{"2 0 obj", "<< /Length 3 0 R", " >>"}));
    EXPECT_EQ(f.flux(2), QByteArray()) << "page 1 begins empty";
    EXPECT_EQ(f.lignes(3), (QList<QByteArray>{"3 0 obj", "0", "endobj"}));

    const QStringList polices = policesLivrees();
    // Object 3 + i holds font i: 1 is the Info dictionary, 2 and 3 belong to the page, so the
    // fonts run from 4 to 17.
    for (int i = 1; i <= 14; ++i) {
        EXPECT_EQ(f.lignes(3 + i),
                  (QList<QByteArray>{QByteArray::number(3 + i) + " 0 obj", "<< /Type /Font", "/Subtype /Type1",
                                     "/Name /F" + QByteArray::number(i), "/BaseFont /" + polices[i - 1].toLatin1(),
                                     "/Encoding /WinAnsiEncoding", ">>", "endobj"}));
    }
    EXPECT_EQ(f.lignes(18), (QList<QByteArray>{"18 0 obj", "<< /Type /Pages", "/Kids [", "20 0 R", "]", "/Count 1",
                                               ">>", "endobj"}));
    QList<QByteArray> ressources{"19 0 obj", "<< /ProcSet [ /PDF /Text /ImageC]", "/XObject << ", ">>", "/Font << "};
    for (int i = 1; i <= 14; ++i)
        ressources << "/F" + QByteArray::number(i) + " " + QByteArray::number(3 + i) + " 0 R ";
    ressources << ">>" << ">>" << "endobj";
    EXPECT_EQ(f.lignes(19), ressources);
    // Without a call to PDFOrientation the format keeps its decimals in the media box.
    EXPECT_EQ(f.lignes(20), (QList<QByteArray>{"20 0 obj", "<< /Type /Page", "/Parent 18 0 R",
                                               "/MediaBox [ 0 0 595.28 841.89]", "/Resources 19 0 R",
                                               "/Contents 2 0 R", ">>", "endobj"}));
    EXPECT_EQ(f.lignes(21), (QList<QByteArray>{"21 0 obj", "<<", "/Type /Catalog", "/Pages 18 0 R",
                                               "/OpenAction [20 0 R /Fit]", "/PageLayout /SinglePage", ">>",
                                               "endobj"}));
}

// Parentheses delimit a PDF string and the backslash escapes. An unescaped "(" would leave the
// title open, and the backslash ending the subject would swallow the closing parenthesis and run
// into the next key.
TEST_F(Document, InfoEtTitresEchappesGardentUnFichierValide)
{
    wsPDF& p = nouveau();
    p.PDFTitle(QStringLiteral("Bilan (groupe 3"));
    p.PDFSubject(QStringLiteral("C:\\dossier\\"));
    p.PDFAuthor(QStringLiteral("a) b"));
    p.PDFBeginDoc();
    FichierPDF& f = termine();
    EXPECT_EQ(f.valeur(1, "/Title"), QByteArray("(Bilan \\(groupe 3)"));
    EXPECT_EQ(f.valeur(1, "/Subject"), QByteArray("(C:\\\\dossier\\\\)"));
    EXPECT_EQ(f.valeur(1, "/Author"), QByteArray("(a\\) b)"));
}

// Objects numbered from the counts of pages N, metrics files F, pictures I
// and bookmarks B.
TEST_F(Document, NumerotationDesObjets)
{
    struct Cas {
        int N, F, I, B;
    };
    const QStringList toutes = policesLivrees();
    // The cases vary one count against the others, with and without bookmarks, because bookmarks
    // add an outline root as well as their own objects.
    for (const Cas c : {Cas{1, 14, 0, 0}, Cas{3, 3, 2, 0}, Cas{2, 3, 1, 3}, Cas{5, 1, 0, 2}, Cas{1, 2, 3, 1}}) {
        SCOPED_TRACE(testing::Message() << "N=" << c.N << " F=" << c.F << " I=" << c.I << " B=" << c.B);
        fichier_.reset();
        wsPDF& p = nouveau(QStringLiteral("num%1%2%3%4.pdf").arg(c.N).arg(c.F).arg(c.I).arg(c.B));
        // Smaller font sets start at Helvetica-Bold, index 4 of the list. /F1 is then the first
        // file of the folder in use, not a fixed font.
        p.PDFLoadAfm(c.F == 14 ? dossierPolices() : dossierAvec(toutes.mid(4, c.F)));
        p.PDFUseOutlines(c.B > 0);
        p.PDFBeginDoc();
        for (int k = 1; k <= c.N; ++k) {
            // PDFBeginDoc has already opened page 1, so the page change starts with the second
            // turn.
            if (k > 1) {
                p.PDFEndPage();
                p.PDFNewPage();
            }
            p.PDFSetFont(0, 10, 0);
            p.PDFTextOut(QStringLiteral("page %1").arg(k), 50, 50);
        }
        // Pictures and bookmarks are added after the loop and so belong to the last page. The same
        // JPEG placed three times still counts as three picture objects.
        for (int i = 0; i < c.I; ++i)
            p.PDFImage(image(), 10 + 40 * i, 100, 0, 0);
        for (int j = 0; j < c.B; ++j)
            p.PDFSetBookmark(QStringLiteral("signet %1").arg(j), 0, 10 * j);
        FichierPDF& f = termine();

        // P is the page tree: one Info object, two per page and F fonts come before it. For N=3,
        // F=3, I=2, B=0: contents and lengths are 2 to 7, fonts 8 to 10, P = 11, resources 12,
        // pictures 13 and 14, pages 15 to 17, and the catalog C = 11 + 2 + 2 + 3 = 18.
        const int P = 2 * c.N + c.F + 2;
        // Bookmarks sit between the pages and the catalog, followed by their root. For N=2, F=3,
        // I=1, B=3: P = 9, pages are 12 and 13, bookmarks 14 to 16, the root 17 and C = 9 + 3 + 1
        // + 2 + 3 = 18.
        const int C = c.B == 0 ? P + 2 + c.I + c.N : P + 3 + c.I + c.N + c.B;
        EXPECT_EQ(f.nombreObjets(), C);
        EXPECT_EQ(f.catalogue(), C);
        EXPECT_EQ(f.lignes(1)[1], QByteArray("<<"));
        for (int k = 1; k <= c.N; ++k) {
            EXPECT_EQ(f.lignes(2 * k)[1], "<< /Length " + QByteArray::number(2 * k + 1) + " 0 R");
            const int page = P + 1 + c.I + k;
            EXPECT_EQ(f.lignes(page)[1], QByteArray("<< /Type /Page"));
            EXPECT_EQ(f.valeur(page, "/Contents"), QByteArray::number(2 * k) + " 0 R");
            EXPECT_EQ(f.valeur(page, "/Parent"), QByteArray::number(P) + " 0 R");
            EXPECT_EQ(f.valeur(page, "/Resources"), QByteArray::number(P + 1) + " 0 R");
            EXPECT_EQ(f.lignes(P)[3 + k - 1], QByteArray::number(page) + " 0 R");
        }
        for (int i = 1; i <= c.F; ++i) {
            EXPECT_EQ(f.valeur(2 * c.N + 1 + i, "/Name"), "/F" + QByteArray::number(i));
            EXPECT_NE(f.lignes(P + 1).indexOf("/F" + QByteArray::number(i) + " " + QByteArray::number(2 * c.N + 1 + i)
                                              + " 0 R "),
                      -1);
        }
        EXPECT_EQ(f.lignes(P)[1], QByteArray("<< /Type /Pages"));
        EXPECT_EQ(f.valeur(P, "/Count"), QByteArray::number(c.N));
        EXPECT_EQ(f.lignes(P + 1)[1], QByteArray("<< /ProcSet [ /PDF /Text /ImageC]"));
        for (int i = 1; i <= c.I; ++i) {
            EXPECT_EQ(f.lignes(P + 1 + i)[1], QByteArray("<</Type /XObject"));
            EXPECT_EQ(f.lignes(P + 1)[2 + i], "/ImgJPEG" + QByteArray::number(i) + " " + QByteArray::number(P + 1 + i)
                                                  + " 0 R");
        }
        for (int j = 1; j <= c.B; ++j) {
            const int o = P + 1 + c.I + c.N + j;
            EXPECT_TRUE(f.lignes(o)[1].startsWith("<</Title (signet ")) << o;
            // The destination names the last page's object, P + 1 + I + N, whereas /OpenAction
            // further down points to the first, P + 2 + I.
            EXPECT_TRUE(f.valeur(o, "/Dest").startsWith("[" + QByteArray::number(P + 1 + c.I + c.N) + " 0 R /XYZ 0 "))
                << "bookmarks set on the last page";
        }
        if (c.B > 0) {
            const int racine = P + 2 + c.I + c.N + c.B;
            EXPECT_TRUE(f.lignes(racine)[1].startsWith("<</Type /Outlines /First "));
            EXPECT_EQ(f.valeur(C, "/Outlines"), QByteArray::number(racine) + " 0 R");
        }
        EXPECT_EQ(f.valeur(C, "/OpenAction"), "[" + QByteArray::number(P + 2 + c.I) + " 0 R /Fit]");
        EXPECT_EQ(p.PDFNbPage(), c.N);
    }
}

TEST_F(Document, LesPagesSuivantesCommencentParQuatreMarques)
{
    wsPDF& p = nouveau();
    p.PDFBeginDoc();
    p.PDFSetFont(0, 10, 0);
    p.PDFTextOut(QStringLiteral("un"), 20, 20);
    p.PDFEndPage();
    // Page 2 is closed straight away, so what its stream holds comes from the page change alone.
    p.PDFNewPage();
    p.PDFEndPage();
    p.PDFNewPage();
    p.PDFTextOut(QStringLiteral("trois"), 20, 20);
    FichierPDF& f = termine();
    const QList<QByteArray> marques{"%FIN_OBJ/%", "%DEBUT_OBJ/%", "%FIN_OBJ/%", "%DEBUT_OBJ/%"};
    EXPECT_EQ(f.contenu(1).first(), QByteArray("q 0 g "));
    EXPECT_EQ(f.contenu(2), marques) << "an empty second page holds only the markers";
    EXPECT_EQ(f.contenu(3).mid(0, 4), marques);
    // Page k has its stream in object 2k and its length in 2k + 1, hence 4 and 5 for page 2.
    EXPECT_EQ(f.lignes(5)[1], QByteArray::number(f.flux(4).size())) << "length of page 2";
    // Four line ends of two bytes, plus markers of 10 and 12 characters twice each: 52 bytes.
    EXPECT_EQ(f.flux(4).size(), 4 * 2 + 10 + 12 + 10 + 12);
}

TEST_F(Document, FormatsEtOrientations)
{
    struct Cas {
        std::function<void(wsPDF&)> regle;
        QByteArray boite;
    };
    // PDFOrientation rounds the sides to whole points, so A4 goes from 595.28 x 841.89 to 595 x
    // 842; code 1 is upright and 0 lays the page on its side. A format code alone keeps the
    // decimals. A pair of numbers is accepted as a QVariantList or as a QList<double>, and
    // trailing zeros are left out of the box.
    const QList<Cas> cas{
        {[](wsPDF&) {}, "595.28 841.89"},
        {[](wsPDF& p) { p.PDFOrientation(1); }, "595 842"},
        {[](wsPDF& p) { p.PDFOrientation(0); }, "842 595"},
        {[](wsPDF& p) { p.PDFFormatPage(1); }, "841.89 1190.55"},
        {[](wsPDF& p) { p.PDFFormatPage(2); }, "420.94 595.28"},
        {[](wsPDF& p) { p.PDFFormatPage(3); }, "612 792"},
        {[](wsPDF& p) { p.PDFFormatPage(4); p.PDFOrientation(0); }, "1008 612"},
        {[](wsPDF& p) { p.PDFFormatPage(2); p.PDFOrientation(1); }, "421 595"},
        {[](wsPDF& p) { p.PDFFormatPage(QVariantList{300.5, 400}); }, "300.5 400"},
        {[](wsPDF& p) { p.PDFFormatPage(QVariant::fromValue(QList<double>{100, 200.75})); }, "100 200.75"},
        {[](wsPDF& p) { p.PDFPageWidth(200.25); p.PDFPageHeight(300); }, "200.25 300"},
    };
    int n = 0;
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.boite.constData());
        fichier_.reset();
        wsPDF& p = nouveau(QStringLiteral("format%1.pdf").arg(++n));
        c.regle(p);
        p.PDFBeginDoc();
        FichierPDF& f = termine();
        // With one page and no bookmark, the page object comes just before the catalog, which is
        // last.
        EXPECT_EQ(f.valeur(f.nombreObjets() - 1, "/MediaBox"), "[ 0 0 " + c.boite + "]");
    }
}

TEST_F(Document, ChaquePageGardeSonFormat)
{
    wsPDF& p = nouveau();
    p.PDFFormatPage(2);   // A5 for every page
    p.PDFBeginDoc();
    p.PDFEndPage();
    p.PDFNewPage();
    p.PDFEndPage();
    p.PDFNewPage();
    EXPECT_EQ(p.PDFGetPageWidth(), 420.94);
    FichierPDF& f = termine();
    // The three page objects are the ones just before the catalog, at the count minus 3, 2 and 1.
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(f.valeur(f.nombreObjets() - 3 + k, "/MediaBox"), QByteArray("[ 0 0 420.94 595.28]"));

    // A later page in another format: its own y values and media box.
    fichier_.reset();
    wsPDF& q = nouveau(QStringLiteral("mixte.pdf"));
    q.PDFOrientation(1);
    q.PDFBeginDoc();
    q.PDFSetFont(0, 10, 0);
    q.PDFTextOut(QStringLiteral("A4"), 10, 100);
    q.PDFEndPage();
    // The format is changed between the end of a page and the start of the next, so that the
    // closed page keeps its own box.
    q.PDFFormatPage(3);
    q.PDFNewPage();
    q.PDFTextOut(QStringLiteral("Letter"), 10, 100);
    EXPECT_EQ(q.PDFGetPageHeight(), 792);
    FichierPDF& g = termine();
    const int pages = g.nombreObjets() - 2;
    EXPECT_EQ(g.valeur(pages, "/MediaBox"), QByteArray("[ 0 0 595 842]"));
    EXPECT_EQ(g.valeur(pages + 1, "/MediaBox"), QByteArray("[ 0 0 612 792]"));
    // The same call at y = 100 gives 842 - 100 = 742 on the first page and 792 - 100 = 692 on the
    // second. The x is 11 because the default left margin of 1 is added to 10.
    EXPECT_NE(g.contenu(1).indexOf("11.00 742.00 Td"), -1);
    EXPECT_NE(g.contenu(2).indexOf("11.00 692.00 Td"), -1);

    // A page started without PDFEndPage shares the slot of the page before.
    fichier_.reset();
    wsPDF& r = nouveau(QStringLiteral("partage.pdf"));
    r.PDFBeginDoc();
    // Pages 1 and 2 have no PDFEndPage between them, so the Letter format in force when the slot
    // is closed applies to both. Page 3 then starts in that format, which gives three equal boxes.
    r.PDFNewPage();
    r.PDFFormatPage(3);
    r.PDFEndPage();
    r.PDFNewPage();
    FichierPDF& h = termine();
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(h.valeur(h.nombreObjets() - 3 + k, "/MediaBox"), QByteArray("[ 0 0 612 792]"));
}

TEST_F(Document, PreferencesDuLecteur)
{
    struct Cas {
        std::function<void(wsPDF&)> regle;
        QList<QByteArray> lignes;   // catalog lines after "/Pages"
        int signets = 0;
    };
    // With one page and 14 fonts the page is object 20; one bookmark takes 21 and its root 22.
    // Zoom codes 0, 1 and 2 mean whole page, page width and actual size; another number is a
    // percentage, so 150 gives 1.50 and 3 gives 0.03. Layout code 3 writes no /PageLayout line,
    // which keeps the later expected lists short.
    const QList<Cas> cas{
        {[](wsPDF&) {}, {"/OpenAction [20 0 R /Fit]", "/PageLayout /SinglePage"}},
        {[](wsPDF& p) { p.PDFSetZoomMode(0); p.PDFSetLayoutMode(0); },
         {"/OpenAction [20 0 R /Fit]", "/PageLayout /SinglePage"}},
        {[](wsPDF& p) { p.PDFSetZoomMode(1); p.PDFSetLayoutMode(1); },
         {"/OpenAction [20 0 R /FitH null]", "/PageLayout /OneColumn"}},
        {[](wsPDF& p) { p.PDFSetZoomMode(2); p.PDFSetLayoutMode(2); },
         {"/OpenAction [20 0 R /XYZ null null 1]", "/PageLayout /TwoColumnLeft"}},
        {[](wsPDF& p) { p.PDFSetZoomMode(150); p.PDFSetLayoutMode(3); }, {"/OpenAction [20 0 R /XYZ null null 1.50]"}},
        {[](wsPDF& p) { p.PDFSetZoomMode(3); p.PDFSetLayoutMode(3); p.PDFUseThumbs(true); },
         {"/OpenAction [20 0 R /XYZ null null 0.03]", "/PageMode /UseThumbs"}},
        {[](wsPDF& p) { p.PDFSetLayoutMode(3); p.PDFUseOutlines(true); },
         {"/OpenAction [20 0 R /Fit]", "/Outlines 22 0 R", "/PageMode /UseOutlines"}, 1},
        // Outlines shown without any bookmark: no root to name.
        {[](wsPDF& p) { p.PDFSetLayoutMode(3); p.PDFUseOutlines(true); },
         {"/OpenAction [20 0 R /Fit]", "/PageMode /UseOutlines"}},
        // Thumbnails and outlines: the dictionary holds one page mode.
        {[](wsPDF& p) { p.PDFSetLayoutMode(3); p.PDFUseThumbs(true); p.PDFUseOutlines(true); },
         {"/OpenAction [20 0 R /Fit]", "/Outlines 22 0 R", "/PageMode /UseOutlines"}, 1},
        // Bookmarks without PDFUseOutlines: written, not named.
        {[](wsPDF& p) { p.PDFSetLayoutMode(3); }, {"/OpenAction [20 0 R /Fit]"}, 1},
    };
    int n = 0;
    for (const Cas& c : cas) {
        SCOPED_TRACE(n);
        fichier_.reset();
        wsPDF& p = nouveau(QStringLiteral("prefs%1.pdf").arg(++n));
        c.regle(p);
        p.PDFBeginDoc();
        for (int j = 0; j < c.signets; ++j)
            p.PDFSetBookmark(QStringLiteral("S"), 0, 20);
        FichierPDF& f = termine();
        const QList<QByteArray> l = f.lignes(f.catalogue());
        // Four lines come before the preferences (object header, "<<", type, page tree) and two
        // after them (">>", "endobj"), hence the start at 4 and the length minus 6.
        EXPECT_EQ(l.mid(4, l.size() - 6), c.lignes);
    }
}

TEST_F(Document, ReglagesRefusesEtLeurRepli)
{
    wsPDF& p = nouveau();
    // Announces one error box, title and text compared as given. It must run before the setter
    // that raises the message.
    const auto attend = [&](const QString& sujet, const QString& texte) {
        ui_->attendMessage(sujet + kErreurTitreSuffixe, texte, Icone::Erreur, Boutons::Ok, Reponse::Ok);
    };

    attend(QStringLiteral("Code Unité de Mesure - "),
           QStringLiteral("Code unité de mesure incorrect : 7.\r\nL'Unité de Mesure utilisée sera le centimètre."));
    // Points are set first, so that "cm" shows the fallback at work and not a unit left from
    // before. The formats below are prepared the same way with code 3.
    p.PDFSetUnit(0);
    p.PDFSetUnit(7);
    EXPECT_EQ(p.PDFGetUnit(), QStringLiteral("cm"));

    attend(QStringLiteral("Layout Mode - "),
           QStringLiteral("Layout incorrect : 9.\r\nLe Layout utilisé sera le layout simple."));
    p.PDFSetLayoutMode(9);
    EXPECT_EQ(p.PDFGetLayoutMode(), 0);

    attend(QStringLiteral("Type d'Orientation de Page - "),
           QStringLiteral("Code orientation de page incorrect : 5.\r\nL'Orientation de la page sera le mode portrait."));
    p.PDFOrientation(5);
    EXPECT_EQ(p.PDFGetPageWidth(), 595);
    EXPECT_EQ(p.PDFGetPageHeight(), 842);

    attend(QStringLiteral("Format de Page - "),
           QStringLiteral("Code format de page incorrect : 9.\r\nLe Format de page utilisé sera le format A4."));
    p.PDFFormatPage(3);
    p.PDFFormatPage(9);
    // Falling back to A4 by format brings back the decimals, although the orientation fallback
    // above had left a rounded 595.
    EXPECT_EQ(p.PDFGetPageWidth(), 595.28);

    attend(QStringLiteral("Format de Page - "),
           QStringLiteral("Code format de page incorrect : A3.\r\nLe Format de page utilisé sera le format A4"));
    p.PDFFormatPage(3);
    // A value that is not a number takes another path, whose message ends without a full stop; the
    // comparison is exact, so the two texts must stay distinct.
    p.PDFFormatPage(QStringLiteral("A3"));
    EXPECT_EQ(p.PDFGetPageHeight(), 841.89);

    attend(QStringLiteral("Format de Page - "),
           QStringLiteral("Code format de page incorrect : 1 2 3.\r\nLe Format de page utilisé sera le format A4"));
    // A list must hold exactly two sides. The message shows the refused items joined by spaces.
    p.PDFFormatPage(QVariantList{1, 2, 3});

    p.PDFSetZoomMode(-40);   // any number, no message
    EXPECT_EQ(p.PDFGetZoomMode(), -40);
    p.PDFBeginDoc();
    termine();
    // Six refusals, six messages: the zoom and the generation of the file add none.
    EXPECT_EQ(ui_->messages().size(), 6);
}

TEST_F(Document, UnitesEtMarges)
{
    wsPDF& p = nouveau();
    EXPECT_EQ(p.PDFGetLeftMargin(), 1);
    EXPECT_EQ(p.PDFGetCellMargin(), 3);
    EXPECT_EQ(p.PDFGetX(), 1);
    EXPECT_EQ(p.PDFGetY(), 1);

    // A negative right or bottom margin copies its opposite: the right takes the left's 10 and the
    // bottom takes the top's 20.
    p.PDFSetMargins(10, 20, -1, -1);
    EXPECT_EQ(p.PDFGetRightMargin(), 10);
    EXPECT_EQ(p.PDFGetBottomMargin(), 20);
    p.PDFSetMargins(10, 20, 30, 40);
    EXPECT_EQ(p.PDFGetRightMargin(), 30);
    EXPECT_EQ(p.PDFGetBottomMargin(), 40);

    // Stored rounded, halves to even.
    p.PDFSetLeftMargin(2.5);
    EXPECT_EQ(p.PDFGetLeftMargin(), 2);
    p.PDFSetTopMargin(3.5);
    EXPECT_EQ(p.PDFGetTopMargin(), 4);
    p.PDFSetRightMargin(7.4);
    EXPECT_EQ(p.PDFGetRightMargin(), 7);
    p.PDFSetBottomMargin(7.6);
    EXPECT_EQ(p.PDFGetBottomMargin(), 8);
    p.PDFSetCellMargin(2.6);
    EXPECT_EQ(p.PDFGetCellMargin(), 3);

    for (const auto& [code, texte] : {std::pair{0, "pt"}, std::pair{1, "mm"}, std::pair{2, "cm"}}) {
        p.PDFSetUnit(code);
        EXPECT_EQ(p.PDFGetUnit(), QString::fromLatin1(texte));
    }

    // The scale applies to coordinates; the margin keeps its number.
    p.PDFSetLeftMargin(0);
    p.PDFOrientation(1);
    p.PDFBeginDoc();
    p.PDFSetFont(0, 10, 0);
    p.PDFSetUnit(1);
    p.PDFTextOut(QStringLiteral("mm"), 10, 10);
    p.PDFSetUnit(2);
    p.PDFTextOut(QStringLiteral("cm"), 1, 1);
    EXPECT_EQ(p.PDFGetLeftMargin(), 0);
    p.PDFSetUnit(0);
    p.PDFTextOut(QStringLiteral("pt"), 10.5, 20.25);
    p.PDFEndPage();
    // New margins are given while no page is open; the next page then starts at them, as the
    // position (30, 40) shows.
    p.PDFSetMargins(30, 40, -1, -1);
    p.PDFNewPage();
    EXPECT_EQ(p.PDFGetX(), 30);
    EXPECT_EQ(p.PDFGetY(), 40);
    const QList<QByteArray> c = contenu(1);
    // 10 mm is 10 x 72 / 25.4 = 28.35 points, and 842 - 28.35 = 813.65. One centimetre must land
    // on the same spot, hence the count of 2 on the next line.
    EXPECT_NE(c.indexOf("28.35 813.65 Td"), -1);
    EXPECT_EQ(c.count("28.35 813.65 Td"), 2) << "10 mm and 1 cm";
    EXPECT_NE(c.indexOf("10.50 821.75 Td"), -1);
}

TEST_F(Document, NombresDePages)
{
    wsPDF& p = nouveau();
    // -1 stands for no document yet. During writing PDFNbPage stays at 1 while PDFPageNumber
    // follows the current page; the total of 4 is known after the document has ended, and PDFInit
    // goes back to -1.
    EXPECT_EQ(p.PDFNbPage(), -1);
    p.PDFBeginDoc();
    EXPECT_EQ(p.PDFNbPage(), 1);
    EXPECT_EQ(p.PDFPageNumber(), 1);
    for (int i = 0; i < 3; ++i) {
        p.PDFEndPage();
        p.PDFNewPage();
    }
    EXPECT_EQ(p.PDFNbPage(), 1);
    EXPECT_EQ(p.PDFPageNumber(), 4);
    termine();
    EXPECT_EQ(p.PDFNbPage(), 4);
    p.PDFInit();
    EXPECT_EQ(p.PDFNbPage(), -1);
}

// Regional settings with a decimal comma change nothing in the file.
TEST_F(Document, NombresAvecPointSousReglagesFrancais)
{
    // The C locale of the process is French for the length of the test.
    struct Regional {
        // Passing a null pointer asks for the current locale without changing it. The answer is
        // copied into a std::string because a later setlocale call may overwrite the buffer.
        std::string ancien = std::setlocale(LC_ALL, nullptr);
        QByteArray locpath = qgetenv("LOCPATH");
        bool avaitLocpath = qEnvironmentVariableIsSet("LOCPATH");
        ~Regional()
        {
            std::setlocale(LC_ALL, ancien.c_str());
            // An unset variable is not the same as an empty one, so it is removed again instead of
            // being set to nothing.
            if (avaitLocpath)
                qputenv("LOCPATH", locpath);
            else
                qunsetenv("LOCPATH");
        }
    } regional;
    bool francais = false;
    // Tries the usual spellings of the name and stops at the first one the system knows.
    for (const char* n : {"fr_FR.UTF-8", "fr_FR.utf8", "fr_FR"})
        if (std::setlocale(LC_ALL, n)) {
            francais = true;
            break;
        }
    if (!francais) {
        // Build the French locale into a temporary folder.
        QProcess l;
        l.start(QStringLiteral("localedef"),
                {QStringLiteral("-i"), QStringLiteral("fr_FR"), QStringLiteral("-f"), QStringLiteral("UTF-8"),
                 chemin(QStringLiteral("fr_FR.UTF-8"))});
        l.waitForFinished(60000);
        // The C library looks for compiled locales in LOCPATH, so it must point to the folder
        // above fr_FR.UTF-8 before setlocale is called again.
        qputenv("LOCPATH", chemin(QString()).toLocal8Bit());
        francais = std::setlocale(LC_ALL, "fr_FR.UTF-8") != nullptr;
    }
    if (!francais)
        GTEST_SKIP() << "no French locale can be made here";
    char essai[32];
    // Without this check the test could pass under a locale that still uses the decimal point and
    // would prove nothing.
    std::snprintf(essai, sizeof essai, "%.2f", 1.5);
    EXPECT_STREQ(essai, "1,50") << "the French locale is in force";

    wsPDF& p = nouveau();
    p.PDFOrientation(1);
    // The calls that follow each send decimal numbers to a different part of the file: zoom,
    // colour, rotation matrix, cell, ellipse, link and bookmark.
    p.PDFSetZoomMode(125);
    p.PDFBeginDoc();
    p.PDFSetFont(0, 10, 0);
    p.PDFSetTextColor(QList<double>{10, 20, 30});
    p.PDFSetRotation(12.5);
    p.PDFTextOut(QStringLiteral("1,5"), 20.25, 45.75);
    p.PDFSetBorder(1);
    p.PDFCell(QStringLiteral("Cellule"), 10.5, 100.5, 80.25, 12.5, QString());
    p.PDFDrawEllipse(100.3, 200.7, 50.1, 0);
    p.PDFLink(33.3, 300.3, QStringLiteral("https://exemple.org"), QString());
    p.PDFSetBookmark(QStringLiteral("S"), 0, 12.5);
    FichierPDF& f = termine();

    static const QRegularExpression virgule(QStringLiteral("\\d,\\d"));
    QByteArray sansTextes = f.octets();
    // The text "1,5" is page content and must keep its comma, so it is removed before the search
    // for a comma between two digits.
    sansTextes.replace("(1,5) Tj", "");
    EXPECT_FALSE(QString::fromLatin1(sansTextes).contains(virgule));
    EXPECT_NE(f.contenu(1).indexOf("q 0.039 0.078 0.118 rg "), -1);
    // cos 12.5° = 0.97630 and sin 12.5° = 0.21644. The y is 842 - 45.75 = 796.25. Rotated text
    // takes x as given, 20.25, without the left margin that plain text adds.
    EXPECT_NE(f.contenu(1).indexOf("0.97630 0.21644 -0.21644 0.97630 20.25 796.25 Tm"), -1);
    // One bookmark and its root stand between the single page and the catalog, so the page is
    // three numbers below it.
    EXPECT_EQ(f.valeur(f.catalogue(), "/OpenAction"), "[" + QByteArray::number(f.catalogue() - 3) + " 0 R /XYZ null null 1.25]");
}

TEST_F(Document, ConfirmationEtOuverture)
{
    wsPDF& p = nouveau();
    p.PDFConfirm(true);
    p.PDFView(true);
    p.PDFBeginDoc();
    // The confirmation comes at the end of the document, so it is announced just before termine().
    // The file must also be opened once, under its own name.
    ui_->attendMessage(QStringLiteral("Génération du Fichier PDF - wsPDF 4.0"), QStringLiteral("Fichier PDF généré."),
                       Icone::Aucune, Boutons::Ok, Reponse::Ok);
    termine();
    EXPECT_EQ(ui_->lancements(), QStringList{nom_});
}

TEST_F(Document, FichierDeSortie)
{
    // Creation fails: nothing is written, the end says so, no confirmation.
    pdf_ = std::make_unique<wsPDF>(chemin(QString()));
    wsPDF& p = *pdf_;
    p.PDFLoadAfm(dossierPolices());
    // The folder "absent" doesn't exist, so the file can't be created; the name is kept all the
    // same, and the document can be filled without any error until PDFEndDoc returns false.
    EXPECT_FALSE(p.PDFFileName(chemin(QStringLiteral("absent/bilan.pdf"))));
    EXPECT_EQ(p.PDFGetFileName(), chemin(QStringLiteral("absent/bilan.pdf")));
    p.PDFConfirm(true);
    p.PDFView(true);
    p.PDFBeginDoc();
    p.PDFSetFont(0, 10, 0);
    p.PDFTextOut(QStringLiteral("rien"), 10, 10);
    EXPECT_FALSE(p.PDFEndDoc());
    EXPECT_FALSE(QFile::exists(chemin(QStringLiteral("absent/bilan.pdf"))));
    // Confirmation and opening were both asked for, but a failed document must not announce a
    // generated file.
    EXPECT_TRUE(ui_->messages().isEmpty());
    EXPECT_FALSE(p.PDFFileName(QString()));
    EXPECT_FALSE(p.PDFFileName(chemin(QStringLiteral("dossier/"))));

    // An existing file is replaced; Windows separators are accepted.
    const QString existant = chemin(QStringLiteral("Bilan.pdf"));
    // 5000 bytes of filler make a file that isn't a PDF, so qpdf would reject the result if the
    // old content had stayed in place.
    ecritFichier(existant, QByteArray(5000, 'x'));
    EXPECT_TRUE(p.PDFFileName(QString(existant).replace('/', '\\')));
    p.PDFBeginDoc();
    p.PDFConfirm(false);
    p.PDFView(false);
    EXPECT_TRUE(p.PDFEndDoc());
    FichierPDF f(existant);
    EXPECT_TRUE(qpdfAccepte(existant));

    // A document left unfinished leaves the earlier file as it was.
    const QByteArray avant = f.octets();
    {
        // The inner block destroys q without a call to PDFEndDoc. The file must then still hold
        // the bytes of the previous document, which rules out emptying it as soon as the name is
        // given or the document begins.
        wsPDF q(chemin(QString()));
        q.PDFLoadAfm(dossierPolices());
        EXPECT_TRUE(q.PDFFileName(existant));
        q.PDFBeginDoc();
        q.PDFTextOut(QStringLiteral("inachevé"), 10, 10);
    }
    QFile relu(existant);
    ASSERT_TRUE(relu.open(QIODevice::ReadOnly));
    EXPECT_EQ(relu.readAll(), avant);
}

TEST_F(Document, DeuxDocumentsAvecLaMemeInstance)
{
    wsPDF& p = nouveau(QStringLiteral("premier.pdf"));
    p.PDFBeginDoc();
    // Font, size and draw colour are chosen once, here, to see which settings outlive the
    // document.
    p.PDFSetFont(2, 12, 2);
    p.PDFSetDrawColor(255);
    p.PDFSetBookmark(QStringLiteral("un"));
    const QString rouge = chemin(QStringLiteral("rouge.jpg"));
    ecritFichier(rouge, jpeg(20, 20, Qt::red));
    p.PDFImage(rouge, 10, 10, 0, 0);
    p.PDFEndPage();
    p.PDFNewPage();
    const int objets1 = termine().nombreObjets();
    // Info, 2 pages (content and length), fonts, tree, resources, picture,
    // 2 page objects, outline item and root, catalog.
    EXPECT_EQ(objets1, 1 + 2 * 2 + 14 + 2 + 1 + 2 + 2 + 1);

    fichier_.reset();
    // The same instance goes on, so the fixture's file name is changed by hand to let termine()
    // read the second file.
    nom_ = chemin(QStringLiteral("second.pdf"));
    EXPECT_TRUE(p.PDFFileName(nom_));
    p.PDFBeginDoc();
    EXPECT_EQ(p.PDFPageNumber(), 1);
    p.PDFTextOut(QStringLiteral("suite"), 10, 10);
    FichierPDF& f = termine();
    // 21 is the count for one page with 14 fonts and nothing else: a picture, bookmark or page
    // carried over would raise it. The font and the draw colour, on the other hand, are settings
    // and carry over; /F10 is Times-Bold, chosen for the first document.
    EXPECT_EQ(f.nombreObjets(), 21) << "pictures, bookmarks and pages start again";
    EXPECT_NE(f.contenu(1).indexOf("/F10 12.00 Tf"), -1) << "the font stays chosen";
    EXPECT_EQ(p.PDFGetDrawColor(), QStringLiteral("1.000 0.000 0.000 rg"));
}

// More than 1000 links on a page and more than 1000 pages.
TEST_F(Document, GrandsNombresDeLiensEtDePages)
{
    wsPDF& p = nouveau();
    p.PDFBeginDoc();
    p.PDFSetFont(0, 4, 0);
    // The links are laid out 30 to a row so that 1005 of them fit on the page; the small font
    // keeps them apart.
    for (int i = 0; i < 1005; ++i)
        p.PDFLink(10 + (i % 30) * 18, 10 + (i / 30) * 6, QStringLiteral("L%1").arg(i), QString());
    for (int k = 2; k <= 1002; ++k) {
        p.PDFEndPage();
        p.PDFNewPage();
    }
    p.PDFLink(20, 20, QStringLiteral("https://exemple.org/page1002"), QString());
    p.PDFSetBookmark(QStringLiteral("dernière page"), 0, 20);
    FichierPDF& f = termine();
    // P = 2020 is the page tree. Without pictures the first page is P + 2 and page 1002 is P + 1 +
    // 1002, so the two counts also show that a link stays with its own page.
    const int P = 2 * 1002 + 14 + 2;
    EXPECT_EQ(f.objet(P + 2).count("/Subtype /Link"), 1005);
    EXPECT_EQ(f.objet(P + 1 + 1002).count("/Subtype /Link"), 1);
    EXPECT_NE(f.objet(P + 1 + 1002).indexOf("(https://exemple.org/page1002)"), -1);
    QString messages;
    // Rendering page 1002 at a low resolution is enough to show that a reader can reach it.
    EXPECT_FALSE(rendu(nom_, 1002, 10, &messages).isNull()) << messages.toStdString();
}

// Many pages with every kind of content: the file stays valid, renders,
// and its French text is extracted as written.
TEST_F(Document, DocumentComplet)
{
    const QString couleur = chemin(QStringLiteral("couleur.jpg"));
    const QString gris = chemin(QStringLiteral("gris.jpg"));
    ecritFichier(couleur, jpeg(120, 80, QColor(200, 40, 40)));
    ecritFichier(gris, jpeg(60, 60, QColor(90, 90, 90), true));
    const QString paragraphe = QStringLiteral(
        "Les élèves ont lu « Le Petit Prince » (chapitres 1 à 3) ; la plupart ont répondu juste à presque "
        "toutes les questions, même à celle sur le renard et la rose. Où est passé l'aviateur ?");

    wsPDF& p = nouveau();
    p.PDFTitle(QStringLiteral("Bilan (essai) \\ complet"));
    p.PDFUseOutlines(true);
    p.PDFSetZoomMode(1);
    p.PDFSetLayoutMode(1);
    p.PDFOrientation(1);
    p.PDFBeginDoc();
    const int pages = 12;
    for (int k = 1; k <= pages; ++k) {
        if (k > 1) {
            p.PDFEndPage();
            // Formats follow a cycle of four: page 2 becomes A5, page 3 turns that A5 on its side,
            // page 4 becomes Letter and page 5 keeps Letter. The change is made after PDFEndPage,
            // so it applies to the page about to start.
            if (k % 4 == 2)
                p.PDFFormatPage(2);
            if (k % 4 == 3)
                p.PDFOrientation(0);
            if (k % 4 == 0)
                p.PDFFormatPage(3);
            p.PDFNewPage();
        }
        p.PDFSetTextColor(0);
        p.PDFSetFont(0, 16, 2);
        p.PDFTextOut(QStringLiteral("Page %1 : bilan été"). arg(k), 20, 45);
        p.PDFSetBookmark(QStringLiteral("Page %1 (début)").arg(k), 0, 30);
        // Style, alignment, border, fill and draw mode follow k with different periods, so the
        // twelve pages combine them in different ways.
        p.PDFSetFont(2, 11, k % 3);
        p.PDFSetAlignement(k % 4);
        p.PDFSetBorder(k % 2 ? 1 : 2345);
        p.PDFSetFill(k % 3 == 0);
        p.PDFSetDrawColor(QStringLiteral("#E0F0FF"));
        p.PDFCell(paragraphe, 30, 70, 250, 14, k % 2 ? QString() : QStringLiteral("https://exemple.org/cellule"));
        // Levels 0, 1 and 2 are used in that order on each page, which gives twelve branches three
        // levels deep and 36 bookmarks in all.
        p.PDFSetBookmark(QStringLiteral("Cellule \\ %1").arg(k), 1, -1);
        p.PDFSetLineColor(QList<double>{0, 0, 128});
        p.PDFSetLineStyle(k % 4);
        p.PDFDrawLine(30, 200, 300, 210);
        p.PDFDrawLineHor(30, 220, 200);
        p.PDFDrawLineVer(30, 220, 40);
        p.PDFSetLineStyle(0);
        p.PDFSetDrawMode(k % 3);
        p.PDFSetDrawColor(65280);
        p.PDFDrawRectangle(40, 240, 60, 30, k % 2 ? QStringLiteral("https://exemple.org/rectangle") : QString());
        p.PDFDrawEllipse(120, 240, 60, 30, QStringLiteral("https://exemple.org/ellipse"));
        p.PDFDrawPolygon({200, 240, 260, 240, 230, 280});
        p.PDFImage(k % 2 ? couleur : gris, 40, 300, 0, 0, k % 3 == 0 ? QStringLiteral("https://exemple.org/image") : QString());
        p.PDFSetTextColor(0);
        p.PDFSetFont(0, 10, 3);
        p.PDFTextOut(QStringLiteral("souligné"), 200, 320);
        p.PDFSetRotation(15 * k);
        p.PDFTextOut(QStringLiteral("tourné"), 250, 360);
        p.PDFLink(30, 400, QStringLiteral("https://exemple.org/page(%1)").arg(k), QString());
        p.PDFSetBookmark(QStringLiteral("Lien"), 2, 400);
    }
    FichierPDF& f = termine();
    EXPECT_EQ(p.PDFNbPage(), pages);
    QString messages;
    // The number of pages rendered must equal the number written; one page the renderer can't draw
    // is enough to fail.
    EXPECT_EQ(renduComplet(nom_, 20, &messages), pages) << messages.toStdString();
    const QString texte = texteExtrait(nom_);
    EXPECT_TRUE(texte.contains(QStringLiteral("Page 7 : bilan été"))) << texte.left(300).toStdString();
    EXPECT_TRUE(texte.contains(QStringLiteral("élèves"))) << texte.left(300).toStdString();
    EXPECT_TRUE(texte.contains(QStringLiteral("«"))) << texte.left(300).toStdString();
    const int P = 2 * pages + 14 + 2;
    // With P = 40, 12 pictures, 12 pages and 36 bookmarks, the catalog is 40 + 3 + 12 + 12 + 36 =
    // 103.
    EXPECT_EQ(f.catalogue(), P + 3 + pages + pages + 3 * pages);
    EXPECT_EQ(f.valeur(P + 1 + pages + 2, "/MediaBox"), QByteArray("[ 0 0 420.94 595.28]"));
    // Page 3 has the A5 sides of page 2 swapped and rounded, 420.94 becoming 421.
    EXPECT_EQ(f.valeur(P + 1 + pages + 3, "/MediaBox"), QByteArray("[ 0 0 595 421]"));
    EXPECT_EQ(f.valeur(P + 1 + pages + 4, "/MediaBox"), QByteArray("[ 0 0 612 792]"));
}

/*
 * Backs the PDF writer tests with an in-memory reader for finished files, wrappers around
 * command-line tools, and the fixture that ties them together. A test calls nouveau, begins and
 * draws the document itself, then calls termine, which closes it and parses the result. Parsing
 * runs from the end of the file backwards: startxref gives the table, the table gives the object
 * offsets, and the accessors cut objects out of octets_ with those offsets. Faults become test
 * failures rather than exceptions, so a damaged file can leave a partly filled FichierPDF.
 */
#include "OutilsPDF.h"

#include "DossierTest.h"

#include <QBuffer>
#include <QDir>
#include <QImageWriter>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace oka::test {

namespace {
// Returns the text from depuis up to the next CR LF, excluded, or everything left when there is
// none.
QByteArray finDeLigne(const QByteArray& texte, qsizetype depuis)
{
    const qsizetype fin = texte.indexOf("\r\n", depuis);
    return fin < 0 ? texte.mid(depuis) : texte.mid(depuis, fin - depuis);
}

// Every LF follows a CR; outside a content stream every CR is followed by an LF.
void verifieFinsDeLigne(const QByteArray& texte, bool crSeulPermis, const QByteArray& ou)
{
    // Stops at the first fault, so a block with wrong line ends gives one failure rather than one
    // per byte.
    for (qsizetype i = 0; i < texte.size(); ++i) {
        if (texte[i] == '\n' && (i == 0 || texte[i - 1] != '\r')) {
            ADD_FAILURE() << "LF sans CR dans " << ou.constData() << " à " << i;
            return;
        }
        // A CR as the very last byte counts as alone, so callers must pass slices that don't cut a
        // CR LF pair in two.
        if (!crSeulPermis && texte[i] == '\r' && (i + 1 == texte.size() || texte[i + 1] != '\n')) {
            ADD_FAILURE() << "CR seul dans " << ou.constData() << " à " << i;
            return;
        }
    }
}
} // namespace

QString dossierPolices()
{
    return DossierTest::dossierSources() + QStringLiteral("data/ressources/Fonts");
}

FichierPDF::FichierPDF(const QString& chemin)
{
    // The checks sit in a void method because the ASSERT macros of GoogleTest return from the
    // function, which a constructor doesn't allow.
    verifie(chemin);
}

void FichierPDF::verifie(const QString& chemin)
{
    QFile f(chemin);
    if (!f.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "fichier illisible : " << chemin.toStdString();
        return;
    }
    octets_ = f.readAll();

    EXPECT_TRUE(octets_.startsWith("%PDF-1.5\r\n")) << "en-tête";
    EXPECT_TRUE(octets_.endsWith("\r\n\r\n%%EOF\r\n")) << "fin de fichier";

    const qsizetype sx = octets_.lastIndexOf("startxref\r\n");
    if (sx < 0) {
        ADD_FAILURE() << "pas de startxref";
        return;
    }
    // 11 is the length of "startxref" plus CR LF, so the number is read from the line just after
    // it.
    xref_ = finDeLigne(octets_, sx + 11).toLongLong();
    // The trailing "0 " in the pattern keeps the search from stopping on the end of the startxref
    // keyword, which is followed by the offset instead.
    EXPECT_EQ(octets_.lastIndexOf("xref\r\n0 "), xref_) << "startxref donne la position de xref";
    if (!octets_.mid(xref_).startsWith("xref\r\n0 ")) {
        ADD_FAILURE() << "pas de table à " << xref_;
        return;
    }
    // Skips "xref" and CR LF, 6 bytes, to reach the "0 S" line; mid(2) then drops "0 " and leaves
    // the entry count S.
    qsizetype p = xref_ + 6;
    const QByteArray enTete = finDeLigne(octets_, p);
    const int S = enTete.mid(2).toInt();
    p += enTete.size() + 2;
    EXPECT_EQ(octets_.mid(p, 20), QByteArray("0000000000 65535 f\r\n"));
    p += 20;
    static const QRegularExpression entree(QStringLiteral("^\\d{10} 00000 n\r\n$"));
    // Entry 0 is the free one checked above, so object k lands at index k - 1 of decalages_.
    // Entries are exactly 20 bytes, which is what lets p advance by a fixed step; a truncated
    // table gives a shorter slice and fails the match.
    for (int k = 1; k < S; ++k, p += 20) {
        const QByteArray e = octets_.mid(p, 20);
        if (!entree.match(QString::fromLatin1(e)).hasMatch()) {
            ADD_FAILURE() << "entrée " << k << " de la table : " << e.constData();
            return;
        }
        decalages_.push_back(e.left(10).toLongLong());
    }
    // Anchored at both ends, so nothing may stand between the table and the trailer or after the
    // end marker. arg() replaces only a percent sign followed by a digit, which leaves %%EOF
    // intact.
    const QRegularExpression suite(QStringLiteral("^trailer\r\n<< /Size %1\r\n/Root (\\d+) 0 R\r\n/Info 1 0 R\r\n>>\r\n"
                                                  "startxref\r\n%2\r\n\r\n%%EOF\r\n$")
                                       .arg(S)
                                       .arg(xref_));
    const auto m = suite.match(QString::fromLatin1(octets_.mid(p)));
    EXPECT_TRUE(m.hasMatch()) << "trailer : " << octets_.mid(p).constData();
    // Without a match the capture is empty and racine_ becomes 0, a number for which objet returns
    // nothing.
    racine_ = m.captured(1).toInt();
    EXPECT_EQ(racine_, S - 1) << "le catalogue est le dernier objet";
    EXPECT_EQ(decalages_.empty() ? -1 : decalages_.front(), 10) << "l'objet 1 suit l'en-tête de 10 octets";

    // Each entry is the position of its object; each object ends with
    // "endobj" and one empty line, right before the next one.
    for (int k = 1; k <= nombreObjets(); ++k) {
        const qint64 debut = decalage(k);
        const qint64 fin = k < nombreObjets() ? decalage(k + 1) : xref_;
        // Offsets must rise strictly: a negative length passed to mid would return the whole rest
        // of the file.
        ASSERT_LT(debut, fin) << "objet " << k;
        const QByteArray texte = octets_.mid(debut, fin - debut);
        ASSERT_TRUE(texte.startsWith(QByteArray::number(k) + " 0 obj\r\n")) << "objet " << k << " à " << debut;
        ASSERT_TRUE(texte.endsWith("endobj\r\n\r\n")) << "fin de l'objet " << k;

        // Stream lengths.
        const qsizetype s = texte.indexOf("\r\nstream\r\n");
        const QByteArray o = "objet " + QByteArray::number(k);
        if (s < 0) {
            // An object without a stream is plain text throughout, so no lone CR is accepted
            // anywhere in it.
            verifieFinsDeLigne(texte, false, o);
            continue;
        }
        // The marker, with its CR LF on both sides, is 10 bytes long; donnees is the first byte of
        // the stream.
        const qsizetype donnees = s + 10;
        // Searched from the end, since the stream bytes may themselves contain the same words.
        const qsizetype es = texte.lastIndexOf("endstream\r\nendobj\r\n\r\n");
        // Accepts es equal to donnees, an empty stream, and rejects -1, when the end marker is
        // absent.
        ASSERT_GT(es, donnees - 1) << o.constData();
        verifieFinsDeLigne(texte.left(donnees), false, o);
        const QRegularExpression indirecte(QStringLiteral("/Length (\\d+) 0 R"));
        const QRegularExpression directe(QStringLiteral("/Length (\\d+)"));
        const QString avant = QString::fromLatin1(texte.left(s));
        // The indirect form is tried first because the direct pattern would also match "/Length 5
        // 0 R" and take the object number 5 for a length.
        const auto mi = indirecte.match(avant);
        if (mi.hasMatch()) {
            const int n = mi.captured(1).toInt();
            ASSERT_EQ(n, k + 1) << "la longueur suit son contenu";
            const QList<QByteArray> l = lignes(n);
            // A length object has three lines: "n 0 obj", the number, "endobj". An unknown n gives
            // an empty list and stops here.
            ASSERT_EQ(l.size(), 3) << "objet longueur " << n;
            // Here the length counts every byte up to endstream, including a CR LF that closes the
            // last content line.
            EXPECT_EQ(l[1].toLongLong(), es - donnees) << "longueur du contenu de l'objet " << k;
            verifieFinsDeLigne(texte.mid(donnees, es - donnees), true, o);
        } else {
            const auto md = directe.match(avant);
            ASSERT_TRUE(md.hasMatch()) << o.constData();
            const qint64 L = md.captured(1).toLongLong();
            // A direct length leaves out the CR LF before endstream: with L = 500, endstream
            // starts 502 bytes after donnees. The data itself gets no line-end check, as it is
            // binary.
            EXPECT_EQ(L + 2, es - donnees) << "longueur de l'image de l'objet " << k;
            EXPECT_EQ(texte.mid(donnees + L, 2), QByteArray("\r\n"));
        }
    }
    EXPECT_NE(objet(racine_).indexOf("/Type /Catalog"), -1);
}

QByteArray FichierPDF::objet(int numero) const
{
    // Needed before decalage, whose at() throws on an index out of range.
    if (numero < 1 || numero > nombreObjets())
        return QByteArray();
    const qint64 debut = decalage(numero);
    const qint64 fin = numero < nombreObjets() ? decalage(numero + 1) : xref_;
    // Drops the last 2 bytes, the empty line that separates this object from what follows.
    return octets_.mid(debut, fin - debut - 2);
}

QList<QByteArray> FichierPDF::lignes(int numero) const
{
    QByteArray o = objet(numero);
    const qsizetype s = o.indexOf("\r\nstream\r\n");
    // Keeps the CR LF before "stream" so the last dictionary line ends like the others. For an
    // object with a stream, the list therefore has no "endobj" line.
    if (s >= 0)
        o = o.left(s + 2);
    QList<QByteArray> l = o.split('\n');
    for (QByteArray& x : l)
        if (x.endsWith('\r'))
            x.chop(1);
    // The text ends with LF, so split leaves one empty element at the end.
    if (!l.isEmpty() && l.last().isEmpty())
        l.removeLast();
    return l;
}

QByteArray FichierPDF::flux(int numero) const
{
    const QByteArray o = objet(numero);
    const qsizetype s = o.indexOf("\r\nstream\r\n");
    const qsizetype e = o.lastIndexOf("endstream\r\nendobj");
    if (s < 0 || e < 0)
        return QByteArray();
    // Takes everything between the two markers, so for a stream with a direct length the result
    // carries 2 bytes more than /Length says.
    return o.mid(s + 10, e - s - 10);
}

QList<QByteArray> FichierPDF::contenu(int page) const
{
    // Page 1 is read from object 2, page 2 from object 4. A lone CR stays inside its line, empty
    // lines are kept, and a final CR LF adds no extra line.
    QByteArray f = flux(2 * page);
    QList<QByteArray> l;
    qsizetype p = 0;
    while (p < f.size()) {
        const qsizetype fin = f.indexOf("\r\n", p);
        if (fin < 0) {
            l << f.mid(p);
            break;
        }
        l << f.mid(p, fin - p);
        p = fin + 2;
    }
    return l;
}

QByteArray FichierPDF::valeur(int numero, const QByteArray& cle) const
{
    for (const QByteArray& l : lignes(numero))
        if (l.startsWith(cle + ' '))
            return l.mid(cle.size() + 1);
    return QByteArray();
}

QByteArray FichierPDF::annotations(int numero) const
{
    const QByteArray o = objet(numero);
    const qsizetype debut = o.indexOf("\r\n/Annots [");
    if (debut < 0)
        return QByteArray();
    const qsizetype fin = o.indexOf("\r\n]\r\n", debut);
    // debut + 10 is the opening bracket, the last of the 11 characters searched for, and fin + 3
    // lies just past the closing one, so both brackets are returned.
    return fin < 0 ? QByteArray() : o.mid(debut + 10, fin + 3 - debut - 10);
}

bool qpdfAccepte(const QString& chemin, QString* sortie)
{
    QProcess p;
    // Merged so that warnings on the error output reach texte, where they are searched for, and
    // sortie.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("qpdf"), {QStringLiteral("--check"), chemin});
    // Also false when qpdf can't be started; sortie is then left untouched.
    if (!p.waitForFinished(60000))
        return false;
    const QString texte = QString::fromLocal8Bit(p.readAll());
    if (sortie)
        *sortie = texte;
    // The exit code alone isn't enough: the success sentence must be present and no warning
    // printed.
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0
        && texte.contains(QStringLiteral("No syntax or stream encoding errors found"))
        && !texte.contains(QStringLiteral("WARNING"));
}

QImage rendu(const QString& chemin, int page, int dpi, QString* messages)
{
    QTemporaryDir tmp;
    const QString prefixe = tmp.path() + QStringLiteral("/page");
    QProcess p;
    // -singlefile makes the output name exactly prefixe plus ".png", without a page number, which
    // the last line relies on.
    p.start(QStringLiteral("pdftoppm"),
            {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"), QString::number(page),
             QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-png"), QStringLiteral("-singlefile"),
             chemin, prefixe});
    if (!p.waitForFinished(60000))
        return QImage();
    const QString erreurs = QString::fromLocal8Bit(p.readAllStandardError());
    // Filled before the failure test, so the caller can print why the image is null.
    if (messages)
        *messages = erreurs;
    if (p.exitCode() != 0 || !erreurs.trimmed().isEmpty())
        return QImage();
    // The image is loaded into memory here, before tmp is destroyed and deletes the file.
    return QImage(prefixe + QStringLiteral(".png"));
}

int renduComplet(const QString& chemin, int dpi, QString* messages)
{
    QTemporaryDir tmp;
    QProcess p;
    p.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-png"), chemin,
                                         tmp.path() + QStringLiteral("/page")});
    if (!p.waitForFinished(120000))
        return 0;
    const QString erreurs = QString::fromLocal8Bit(p.readAllStandardError());
    if (messages)
        *messages = erreurs;
    if (p.exitCode() != 0 || !erreurs.trimmed().isEmpty())
        return 0;
    // Without -singlefile pdftoppm writes one picture per page, so counting the files counts the
    // pages.
    return static_cast<int>(QDir(tmp.path()).entryList({QStringLiteral("*.png")}, QDir::Files).size());
}

QString texteExtrait(const QString& chemin)
{
    QProcess p;
    // The final "-" sends the text to standard output instead of a file.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), chemin, QStringLiteral("-")});
    if (!p.waitForFinished(60000))
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

QByteArray jpeg(int largeur, int hauteur, const QColor& couleur, bool gris, int qualite)
{
    QImage image(largeur, hauteur, gris ? QImage::Format_Grayscale8 : QImage::Format_RGB32);
    image.fill(couleur);
    QByteArray octets;
    QBuffer tampon(&octets);
    tampon.open(QIODevice::WriteOnly);
    // The format is named because a buffer has no file suffix to deduce it from.
    QImageWriter w(&tampon, "jpeg");
    w.setQuality(qualite);
    EXPECT_TRUE(w.write(image)) << w.errorString().toStdString();
    return octets;
}

void ecritFichier(const QString& chemin, const QByteArray& octets)
{
    QFile f(chemin);
    // A failure here returns only from this helper; the calling test goes on.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << chemin.toStdString();
    f.write(octets);
}

void EcriturePDF::SetUp()
{
    ASSERT_TRUE(dossier_.isValid());
    ui_ = std::make_unique<InteractionTest>();
}

void EcriturePDF::TearDown()
{
    // Releases the writer while ui_ and the temporary folder still exist. Left to the destructor,
    // members would go in reverse order of declaration, dossier_ first.
    pdf_.reset();
    ui_.reset();
}

wsPDF& EcriturePDF::nouveau(const QString& nom)
{
    // fichier_ isn't cleared here: a test that makes several documents must reset it before each
    // call, or termine returns the earlier file.
    pdf_ = std::make_unique<wsPDF>(dossier_.path() + QLatin1Char('/'));
    pdf_->PDFLoadAfm(dossierPolices());
    nom_ = chemin(nom);
    EXPECT_TRUE(pdf_->PDFFileName(nom_));
    pdf_->PDFSetUnit(0);
    return *pdf_;
}

FichierPDF& EcriturePDF::termine()
{
    // Runs once per document; later calls, including those through contenu, reuse the parsed file.
    // All drawing must be done before the first call, and nouveau must have created pdf_.
    if (!fichier_) {
        EXPECT_TRUE(pdf_->PDFEndDoc());
        fichier_ = std::make_unique<FichierPDF>(nom_);
        QString sortie;
        EXPECT_TRUE(qpdfAccepte(nom_, &sortie)) << sortie.toStdString();
        QString messages;
        EXPECT_FALSE(rendu(nom_, 1, 20, &messages).isNull()) << messages.toStdString();
    }
    return *fichier_;
}

int indexLigne(const QList<QByteArray>& lignes, const QByteArray& ligne, int depuis)
{
    for (int i = depuis; i < lignes.size(); ++i)
        if (lignes[i] == ligne)
            return i;
    return -1;
}

QList<QByteArray> entre(const QList<QByteArray>& lignes, const QByteArray& debut, const QByteArray& fin, int depuis)
{
    const int a = indexLigne(lignes, debut, depuis);
    if (a < 0)
        return {};
    const int b = indexLigne(lignes, fin, a + 1);
    if (b < 0)
        return {};
    return lignes.mid(a + 1, b - a - 1);
}

} // namespace oka::test

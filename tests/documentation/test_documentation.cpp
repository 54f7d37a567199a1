// The guide oka6_documentation.pdf that the build writes in the application
// folder: a sound file, every chapter's bookmark on the page that shows the
// chapter's title, the table of contents linking each entry to the page of
// its bookmark, the French text given back, the windows' pictures as JPEG.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

#include <functional>

namespace {

const QString kGuide = QStringLiteral(OKA_INSTALLATION_DIR "/oka6_documentation.pdf");
const QString kSource = QStringLiteral(OKA_SOURCE_DIR "/data/documentation/guide.txt");

QByteArray lance(const QString& programme, const QStringList& arguments, int* code = nullptr)
{
    QProcess p;
    p.start(programme, arguments);
    EXPECT_TRUE(p.waitForFinished(60000)) << programme.toStdString();
    if (code)
        *code = p.exitCode();
    else
        EXPECT_EQ(p.exitCode(), 0) << programme.toStdString() << " " << p.readAllStandardError().toStdString();
    return p.readAllStandardOutput();
}

QJsonObject json(const QString& cle)
{
    return QJsonDocument::fromJson(lance(QStringLiteral("qpdf"), {QStringLiteral("--json"), QStringLiteral("--json-key=") + cle, kGuide}))
        .object();
}

// Blanks of every kind (no-break spaces included) as one space.
QString simple(QString t)
{
    t.replace(QChar(0x00A0), QLatin1Char(' '));
    return t.simplified();
}

// A page's text as laid out (each line of the page one line of text).
QString textePage(int page)
{
    return simple(QString::fromUtf8(lance(QStringLiteral("pdftotext"),
                                          {QStringLiteral("-layout"), QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                                           QString::number(page), QStringLiteral("-enc"), QStringLiteral("UTF-8"), kGuide,
                                           QStringLiteral("-")})));
}

struct Signet {
    QString titre;
    int page;
    int niveau;
};

// Every bookmark in document order, with the page it points at.
std::vector<Signet> signets()
{
    std::vector<Signet> r;
    std::function<void(const QJsonArray&, int)> parcourt = [&](const QJsonArray& a, int niveau) {
        for (const QJsonValue& v : a) {
            const QJsonObject o = v.toObject();
            r.push_back({o.value(QStringLiteral("title")).toString(), o.value(QStringLiteral("destpageposfrom1")).toInt(), niveau});
            parcourt(o.value(QStringLiteral("kids")).toArray(), niveau + 1);
        }
    };
    parcourt(json(QStringLiteral("outlines")).value(QStringLiteral("outlines")).toArray(), 0);
    return r;
}

// The chapters and sections of the source, in order ("= " and "== " lines).
QStringList titresSource(bool chapitresSeuls)
{
    QFile f(kSource);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    QStringList r;
    for (const QString& l : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))) {
        const QString t = l.trimmed();
        if (t.startsWith(QLatin1String("= ")) || (!chapitresSeuls && t.startsWith(QLatin1String("== "))))
            r << simple(t.mid(t.indexOf(QLatin1Char(' ')) + 1));
    }
    return r;
}

TEST(Documentation, FichierSainEtRendu)
{
    ASSERT_TRUE(QFile::exists(kGuide)) << kGuide.toStdString();
    int code = -1;
    const QByteArray verif = lance(QStringLiteral("qpdf"), {QStringLiteral("--check"), kGuide}, &code);
    EXPECT_EQ(code, 0) << verif.toStdString();
    EXPECT_TRUE(verif.contains("No syntax or stream encoding errors found"));
    // pdftoppm renders the title page and the last page.
    const QString dossier = QDir::tempPath() + QStringLiteral("/oka6_doc_rendu_") + QString::number(QCoreApplication::applicationPid());
    QDir().mkpath(dossier);
    const QString pages = QString::fromUtf8(lance(QStringLiteral("pdfinfo"), {kGuide}))
                              .section(QStringLiteral("Pages:"), 1)
                              .section(QLatin1Char('\n'), 0, 0)
                              .trimmed();
    ASSERT_GT(pages.toInt(), 10);
    for (const QString& p : {QStringLiteral("1"), pages}) {
        lance(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("30"), QStringLiteral("-png"), QStringLiteral("-f"), p,
                                           QStringLiteral("-l"), p, QStringLiteral("-singlefile"), kGuide, dossier + QStringLiteral("/p") + p});
        EXPECT_GT(QFileInfo(dossier + QStringLiteral("/p") + p + QStringLiteral(".png")).size(), 1000) << p.toStdString();
    }
    QDir(dossier).removeRecursively();
}

TEST(Documentation, ChaqueSignetMeneALaPageDeSonTitre)
{
    const std::vector<Signet> s = signets();
    const QStringList chapitres = titresSource(true);
    const QStringList tous = titresSource(false);
    ASSERT_GE(chapitres.size(), 14);
    // The table of contents first, then one bookmark per chapter and section in order.
    ASSERT_EQ(s.size(), size_t(tous.size() + 1));
    EXPECT_EQ(s[0].titre, QStringLiteral("Table des matières"));
    QStringList chapitresSignets;
    for (size_t i = 1; i < s.size(); ++i) {
        EXPECT_EQ(simple(s[i].titre), tous[int(i) - 1]);
        if (s[i].niveau == 0)
            chapitresSignets << simple(s[i].titre);
        // The page shown holds the title as a line of its own.
        const QString texte = QString::fromUtf8(lance(QStringLiteral("pdftotext"),
                                                      {QStringLiteral("-f"), QString::number(s[i].page), QStringLiteral("-l"),
                                                       QString::number(s[i].page), QStringLiteral("-enc"), QStringLiteral("UTF-8"),
                                                       kGuide, QStringLiteral("-")}));
        QStringList lignes;
        for (const QString& l : texte.split(QLatin1Char('\n')))
            if (!simple(l).isEmpty())
                lignes << simple(l);
        ASSERT_FALSE(lignes.isEmpty()) << "page " << s[i].page << " vide";
        if (s[i].niveau == 0) {
            // A chapter opens its page: its title comes first (the running
            // foot of the chapter's later pages repeats it further down).
            EXPECT_EQ(lignes.first(), simple(s[i].titre)) << "page " << s[i].page;
        } else {
            EXPECT_TRUE(lignes.contains(simple(s[i].titre))) << s[i].titre.toStdString() << " absent de la page " << s[i].page;
        }
        if (i > 1) {
            EXPECT_GE(s[i].page, s[i - 1].page);
        }
    }
    EXPECT_EQ(chapitresSignets, chapitres);
}

TEST(Documentation, LaTableDesMatieresRenvoieAuxPages)
{
    const std::vector<Signet> s = signets();
    // Page objects by position.
    QMap<QString, int> numeros;
    const QJsonArray pages = json(QStringLiteral("pages")).value(QStringLiteral("pages")).toArray();
    for (const QJsonValue& p : pages)
        numeros.insert(p.toObject().value(QStringLiteral("object")).toString(),
                       p.toObject().value(QStringLiteral("pageposfrom1")).toInt());
    const QJsonArray objets = json(QStringLiteral("qpdf")).value(QStringLiteral("qpdf")).toArray();
    ASSERT_EQ(objets.size(), 2);
    const QJsonObject o = objets[1].toObject();
    // The links of the contents pages (from page 2 up to the first chapter), in order.
    QList<int> cibles;
    for (int page = 2; page < s[1].page; ++page) {
        const QString objet = pages[page - 1].toObject().value(QStringLiteral("object")).toString();
        const QJsonArray annots = o.value(QStringLiteral("obj:") + objet).toObject().value(QStringLiteral("value")).toObject()
                                      .value(QStringLiteral("/Annots")).toArray();
        for (const QJsonValue& a : annots) {
            const QJsonArray dest = a.toObject().value(QStringLiteral("/Dest")).toArray();
            ASSERT_FALSE(dest.isEmpty()) << "lien sans destination interne";
            cibles << numeros.value(dest[0].toString());
        }
    }
    ASSERT_EQ(cibles.size(), int(s.size()) - 1);
    for (int i = 0; i < cibles.size(); ++i)
        EXPECT_EQ(cibles[i], s[i + 1].page) << s[i + 1].titre.toStdString();
    // The page numbers printed in the table are the same pages.
    QString table;
    for (int page = 2; page < s[1].page; ++page)
        table += textePage(page) + QLatin1Char(' ');
    for (size_t i = 1; i < s.size(); ++i)
        EXPECT_TRUE(QRegularExpression(QRegularExpression::escape(simple(s[i].titre)) + QStringLiteral("[ .]*") + QString::number(s[i].page) + QStringLiteral("\\b"))
                        .match(table).hasMatch())
            << s[i].titre.toStdString();
}

TEST(Documentation, TexteFrancaisEtImagesJpeg)
{
    // The French text comes back whole, accents and no-break spaces included.
    const QString tout = simple(QString::fromUtf8(lance(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), kGuide, QStringLiteral("-")})));
    for (const char* t : {"L'élève clique sur sa plaque dans la fenêtre d'accueil", "« aucun = tous »",
                          "Voulez-vous arrêter le programme pour l'instant ?", "Écrire et modifier les questionnaires"})
        EXPECT_TRUE(tout.contains(QString::fromUtf8(t))) << t;
    // Every picture of the source is in the file, as a JPEG.
    QFile f(kSource);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QSet<QString> images;
    for (const QString& l : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n')))
        if (l.startsWith(QLatin1String("[image ")))
            images << l.mid(7, l.indexOf(QLatin1Char(']')) - 7);
    ASSERT_GE(images.size(), 15);
    QSet<QString> objets;
    for (const QJsonValue& p : json(QStringLiteral("pages")).value(QStringLiteral("pages")).toArray())
        for (const QJsonValue& i : p.toObject().value(QStringLiteral("images")).toArray()) {
            EXPECT_EQ(i.toObject().value(QStringLiteral("filter")).toArray().first().toString(), QStringLiteral("/DCTDecode"));
            objets << i.toObject().value(QStringLiteral("object")).toString();
        }
    EXPECT_GE(objets.size(), images.size());
}

} // namespace

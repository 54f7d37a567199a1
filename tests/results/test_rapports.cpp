// The PDF reports, read back from the file: positions, bars and colours come
// from the page content as written, then the file goes through qpdf --check,
// pdftoppm and pdftotext.
#include "RapportsPDF.h"

#include "Bilans.h"
#include "DossierTest.h"
#include "Fichiers.h"
#include "ImpressionQt.h"
#include "InteractionTest.h"
#include "OutilsPDF.h"

#include <QDir>
#include <QImage>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace oka;
using namespace oka::test;

namespace {

constexpr double kHauteur = 842;

struct Texte {
    double x = 0, y = 0;   // from the top-left corner, as the report places it
    QString police;        // "/F5 16.00"
    QString texte;
};
struct Boite {
    double x = 0, y = 0, w = 0, h = 0;   // from the top-left corner
    QString remplissage;                  // "r g b"
};

// A PDF string "( ... )" unescaped and decoded from Windows-1252.
QString chaine(const QByteArray& l)
{
    const qsizetype a = l.indexOf('('), b = l.lastIndexOf(')');
    QByteArray s;
    for (qsizetype i = a + 1; i < b; ++i) {
        if (l[i] == '\\' && i + 1 < b) {
            ++i;
            if (l[i] >= '0' && l[i] <= '7') {
                int v = 0, k = 0;
                while (k < 3 && i < b && l[i] >= '0' && l[i] <= '7') {
                    v = v * 8 + (l[i] - '0');
                    ++i;
                    ++k;
                }
                --i;
                s += char(v);
            } else {
                s += l[i];
            }
        } else {
            s += l[i];
        }
    }
    return depuis1252(s);
}

// The texts and filled boxes of page 1, in drawing order. Text positions
// are given back in the report's own coordinates: the writer moves text one
// point right of the given x.
void lit(const FichierPDF& f, QList<Texte>& textes, QList<Boite>& boites)
{
    double tx = 0, ty = 0;
    QString police, remplissage;
    const QRegularExpression re(QStringLiteral("^(-?[0-9.]+) (-?[0-9.]+) (-?[0-9.]+) (-?[0-9.]+) re f"));
    for (const QByteArray& l : f.contenu(1)) {
        if (l.endsWith(" Td")) {
            const QList<QByteArray> p = l.split(' ');
            tx = p[0].toDouble();
            ty = p[1].toDouble();
        } else if (l.endsWith(" Tf")) {
            police = QString::fromLatin1(l.left(l.size() - 3));
        } else if (l.endsWith(" rg")) {
            remplissage = QString::fromLatin1(l.left(l.size() - 3));
        } else if (l.endsWith(" Tj") && !police.endsWith(QStringLiteral(" 3"))) {
            // (the bars' cells write a blank in a 3-point font: not a text)
            textes.append({tx - 1, kHauteur - ty, police, chaine(l)});
        } else {
            const auto m = re.match(QString::fromLatin1(l));
            if (m.hasMatch()) {
                const double x = m.captured(1).toDouble(), y = m.captured(2).toDouble();
                const double w = m.captured(3).toDouble(), h = m.captured(4).toDouble();
                boites.append({x, kHauteur - y, w, -h, remplissage});
            }
        }
    }
}

QStringList lignesGroupe(int n)
{
    QStringList l;
    for (int i = 0; i < n; ++i)
        l << QStringLiteral("%1/100 - soit %2 points sur 10 possibles - Élève %3")
                 .arg(i % 101, 3).arg(i % 10).arg(i + 1, 3, 10, QLatin1Char('0'));
    return l;
}

class Rapports : public ::testing::Test {
protected:
    InteractionTest seam;
    DossierTest d;
    QString chemin() { return d.ctx().dossierDocuments + NOM_BILAN_PDF; }

    // Writes and checks the file, then reads it back.
    void verifie(QList<Texte>& textes, QList<Boite>& boites)
    {
        FichierPDF f(chemin());
        QString sortie;
        EXPECT_TRUE(qpdfAccepte(chemin(), &sortie)) << sortie.toStdString();
        QString messages;
        const QImage image = rendu(chemin(), 1, 72, &messages);
        EXPECT_FALSE(image.isNull()) << messages.toStdString();
        EXPECT_EQ(image.width(), 595);
        EXPECT_EQ(image.height(), 842);
        const QString dossier = qEnvironmentVariable("OKA_CAPTURES");
        if (!dossier.isEmpty())
            rendu(chemin(), 1, 110).save(dossier + QLatin1Char('/') + QString::fromLatin1(
                ::testing::UnitTest::GetInstance()->current_test_info()->name()) + QStringLiteral(".png"));
        lit(f, textes, boites);
    }
};

const QString kLegende = QStringLiteral("OKA6 - Rallye lecture - Bilan du groupe CM2 Pâquerettes");

} // namespace

TEST_F(Rapports, GroupeTroisLignes)
{
    const QStringList items = lignesGroupe(3);
    ASSERT_TRUE(EcritBilanGroupePDF(d.ctx(), chemin(), kLegende, QStringLiteral("Moyennes générales"), items));
    QList<Texte> t;
    QList<Boite> b;
    verifie(t, b);
    ASSERT_EQ(t.size(), 6);
    EXPECT_EQ(t[0].texte, kLegende);
    EXPECT_EQ(t[0].police, QStringLiteral("/F5 16.00"));   // Helvetica-Bold
    EXPECT_DOUBLE_EQ(t[0].x, 20);
    EXPECT_DOUBLE_EQ(t[0].y, 45);
    EXPECT_EQ(t[1].texte, QStringLiteral("Moyennes générales"));
    EXPECT_DOUBLE_EQ(t[1].x, 160);
    EXPECT_DOUBLE_EQ(t[1].y, 65);
    EXPECT_TRUE(t[1].police.endsWith(QStringLiteral(" 14.00")));
    // From the last line of the list to the first, every 10 points.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(t[2 + i].texte, items[2 - i]);
        EXPECT_DOUBLE_EQ(t[2 + i].x, 130);
        EXPECT_DOUBLE_EQ(t[2 + i].y, 115 + 10 * i);
        EXPECT_TRUE(t[2 + i].police.endsWith(QStringLiteral(" 8.00")));
    }
    EXPECT_EQ(t[5].texte, d.ctx().config.auteurWeb);
    EXPECT_DOUBLE_EQ(t[5].x, 20);
    EXPECT_DOUBLE_EQ(t[5].y, 160);
    EXPECT_TRUE(t[5].police.endsWith(QStringLiteral(" 10.00")));
    EXPECT_NE(t[5].police, t[2].police);   // Helvetica-Oblique

    // The document's properties: the settings' author and producer.
    const FichierPDF f(chemin());
    EXPECT_TRUE(f.octets().contains("/Producer (" + vers1252(d.ctx().config.pdfProducteur) + ")"));
    EXPECT_TRUE(f.octets().contains("/Author (" + vers1252(d.ctx().config.auteurNom) + ")"));
    EXPECT_TRUE(f.octets().contains("/Title (Rallye Lecture)"));
    EXPECT_TRUE(f.octets().contains("/Creator (" + vers1252(QStringLiteral("Créé par le logiciel OKA6")) + ")"));
    const QString texte = texteExtrait(chemin());
    EXPECT_TRUE(texte.contains(QStringLiteral("Pâquerettes"))) << texte.toStdString();
    EXPECT_TRUE(texte.contains(QStringLiteral("Moyennes générales")));
    EXPECT_TRUE(texte.contains(QStringLiteral("Élève 003")));
}

TEST_F(Rapports, GroupeCentLignesImprimeLesSoixanteDixDernieres)
{
    const QStringList items = lignesGroupe(100);
    ASSERT_TRUE(EcritBilanGroupePDF(d.ctx(), chemin(), kLegende, QStringLiteral("Nombre de chapitres lus"), items));
    QList<Texte> t;
    QList<Boite> b;
    verifie(t, b);
    ASSERT_EQ(t.size(), 2 + 70 + 1);
    for (int i = 0; i < 70; ++i) {
        EXPECT_EQ(t[2 + i].texte, items[99 - i]);
        EXPECT_DOUBLE_EQ(t[2 + i].y, 115 + 10 * i);
    }
    EXPECT_DOUBLE_EQ(t[71].y, 805);
    EXPECT_EQ(t[71].texte, items[30]);
    EXPECT_DOUBLE_EQ(t[72].y, 830);
}

TEST_F(Rapports, BarresEtCouleurs)
{
    struct Cas {
        int v;
        const char* couleur;
    } cas[] = {{85, "0.000 1.000 1.000"}, {19, "1.000 0.000 0.000"}, {20, "1.000 0.000 1.000"}, {40, "1.000 1.000 0.000"},
               {59, "1.000 1.000 0.000"}, {60, "0.000 1.000 0.000"}, {79, "0.000 1.000 0.000"}, {100, "0.000 1.000 1.000"}};
    QStringList items;
    for (const Cas& c : cas)
        items.prepend(QStringLiteral("%1/100 - soit").arg(c.v, 3));
    ASSERT_TRUE(EcritBilanGroupePDF(d.ctx(), chemin(), kLegende, QStringLiteral("Moyennes générales"), items));
    QList<Texte> t;
    QList<Boite> b;
    verifie(t, b);
    ASSERT_EQ(b.size(), int(std::size(cas)));
    for (int i = 0; i < int(std::size(cas)); ++i) {
        const double y = 115 + 10 * i;
        EXPECT_DOUBLE_EQ(b[i].x, 122 - cas[i].v) << cas[i].v;
        EXPECT_DOUBLE_EQ(b[i].w, cas[i].v);
        EXPECT_DOUBLE_EQ(b[i].y, y - 4);
        EXPECT_DOUBLE_EQ(b[i].h, 4);
        EXPECT_EQ(b[i].remplissage, QString::fromLatin1(cas[i].couleur)) << cas[i].v;
    }
    // The score of 85: a cyan bar from x = 37 to 122.
    EXPECT_DOUBLE_EQ(b[0].x, 37);
    EXPECT_DOUBLE_EQ(b[0].x + b[0].w, 122);
    EXPECT_EQ(CouleurBandePDF(19), 255);
    EXPECT_EQ(CouleurBandePDF(20), 16711935);
    EXPECT_EQ(CouleurBandePDF(-3), 16776960);
}

TEST_F(Rapports, ScoreNulDeuxBoitesVides)
{
    ASSERT_TRUE(EcritBilanGroupePDF(d.ctx(), chemin(), kLegende, QStringLiteral("Moyennes générales"),
                                    {QStringLiteral("  0/100 - soit 0 juste(s)")}));
    QList<Texte> t;
    QList<Boite> b;
    verifie(t, b);
    ASSERT_EQ(b.size(), 2);
    EXPECT_DOUBLE_EQ(b[0].w, 0);
    EXPECT_DOUBLE_EQ(b[1].w, 0);
    EXPECT_DOUBLE_EQ(b[1].y, b[0].y + 4);
    EXPECT_EQ(b[0].remplissage, QStringLiteral("1.000 0.000 0.000"));
}

TEST_F(Rapports, EleveDepuisLaPageAffichee)
{
    QStringList items;
    for (int i = 0; i < 45; ++i)
        items << QStringLiteral("%1/03/2012|Le Petit Prince|Ch : %2|Passage : 1|Score : %3|j0-f1-")
                     .arg(i % 28 + 1, 2, 10, QLatin1Char('0')).arg(i + 1).arg(i * 2);
    const QString total = QStringLiteral("Moyenne générale : 44%");
    // The second page of the screen: its first bar is line 24.
    Pagination p;
    p.commence(45);
    p.page();
    p.page();
    ASSERT_EQ(p.position(), 4);
    ASSERT_TRUE(EcritBilanElevePDF(d.ctx(), chemin(), QStringLiteral("Chloé"), QStringLiteral("OKA6 - Bilan de Chloé"), items,
                                   p.position(), total));
    QList<Texte> t;
    QList<Boite> b;
    verifie(t, b);
    ASSERT_EQ(t.size(), 2 + 25 + 2);
    EXPECT_EQ(t[0].texte, QStringLiteral("Chloé"));
    EXPECT_DOUBLE_EQ(t[0].y, 45);
    EXPECT_EQ(t[0].police, QStringLiteral("/F5 16.00"));
    EXPECT_EQ(t[1].texte, QStringLiteral("OKA6 - Bilan de Chloé"));
    EXPECT_DOUBLE_EQ(t[1].x, 160);
    EXPECT_DOUBLE_EQ(t[1].y, 61);
    EXPECT_TRUE(t[1].police.endsWith(QStringLiteral(" 12.00")));
    for (int i = 0; i < 25; ++i) {
        const QString& l = items[24 - i];
        EXPECT_EQ(t[2 + i].texte, LegendeHistogramme(l));
        EXPECT_TRUE(t[2 + i].texte.endsWith(QLatin1Char('%')));
        EXPECT_FALSE(t[2 + i].texte.contains(QStringLiteral("j0-")));
        EXPECT_DOUBLE_EQ(t[2 + i].y, 105 + 10 * i);
        // The bar of the row (a bar of 6 points or less is drawn as two boxes).
        const double y = 105 + 10 * i - 4;
        const auto boite = std::find_if(b.begin(), b.end(), [&](const Boite& x) { return x.y == y; });
        ASSERT_NE(boite, b.end());
        if ((24 - i) * 2 > 6) {
            EXPECT_DOUBLE_EQ(boite->w, (24 - i) * 2);
        }
    }
    // The average at (176, y) and the address 5 points lower, y being the
    // line after the last row.
    EXPECT_EQ(t[27].texte, total);
    EXPECT_DOUBLE_EQ(t[27].x, 176);
    EXPECT_DOUBLE_EQ(t[27].y, 105 + 250);
    EXPECT_EQ(t[28].texte, d.ctx().config.auteurWeb);
    EXPECT_DOUBLE_EQ(t[28].y, 105 + 255);
    const QString texte = texteExtrait(chemin());
    EXPECT_TRUE(texte.contains(QStringLiteral("Moyenne générale : 44%"))) << texte.toStdString();
}

TEST_F(Rapports, EleveCinqLignesCommenceALaDerniere)
{
    QStringList items;
    for (int i = 0; i < 5; ++i)
        items << QStringLiteral("0%1/03/2012|Titre|Ch : 1|Passage : unique|Score : %2|j0-").arg(i + 1).arg(50 + i);
    Pagination p;
    p.commence(5);
    p.page();
    ASSERT_TRUE(EcritBilanElevePDF(d.ctx(), chemin(), QStringLiteral("Zoé"), QStringLiteral("OKA6 - Bilan de Zoé"), items,
                                   p.position(), QStringLiteral("Moyenne générale : 52%")));
    QList<Texte> t;
    QList<Boite> b;
    verifie(t, b);
    ASSERT_EQ(t.size(), 2 + 5 + 2);
    EXPECT_EQ(t[2].texte, QStringLiteral("05/03/2012 - Titre - Ch : 1 - Passage : unique - Score : 54%"));
    EXPECT_DOUBLE_EQ(t[2].y, 105);
    EXPECT_EQ(t[6].texte, QStringLiteral("01/03/2012 - Titre - Ch : 1 - Passage : unique - Score : 50%"));
    EXPECT_DOUBLE_EQ(b[0].w, 54);
    EXPECT_EQ(b[0].remplissage, QStringLiteral("1.000 1.000 0.000"));
}

TEST_F(Rapports, DossierImpossibleAEcrire)
{
    // A documents folder that is a file: nothing can be created in it.
    d.ecrit(d.racine() + QStringLiteral("pasundossier"), QStringLiteral("x"));
    const QString c = d.racine() + QStringLiteral("pasundossier/Bilan.pdf");
    EXPECT_FALSE(EcritBilanGroupePDF(d.ctx(), c, kLegende, QString(), lignesGroupe(3)));
    EXPECT_FALSE(EcritBilanElevePDF(d.ctx(), c, QStringLiteral("Zoé"), kLegende, {QStringLiteral("a|b|Score : 5|j")}, -1,
                                    QString()));
    // Bilan.pdf held by something that cannot be replaced (a folder of that name).
    QDir().mkpath(chemin());
    EXPECT_FALSE(EcritBilanGroupePDF(d.ctx(), chemin(), kLegende, QString(), lignesGroupe(3)));
    EXPECT_TRUE(QFileInfo(chemin()).isDir());
}

// The general export works on the files' bytes for speed: it must give
// exactly the bytes of the row rules (RangeeGenerale, then LigneCSV, then
// Windows-1252), whatever the names, titles and details hold.
#include "Bilans.h"

#include "Donnees.h"
#include "Enregistrement.h"
#include "Fichiers.h"
#include "ImpressionQt.h"
#include "InteractionTest.h"
#include "LigneCSV.h"

#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace oka;
using namespace oka::test;

namespace {

// The export as the row rules describe it, line by line.
QByteArray attendu(const Contexte& ctx, const QString& sep)
{
    const Titres titres = Titres::charge(ctx);
    QString t = EnTeteGeneral(sep) + CRLF;
    for (const QString& f : listeFichiers(ctx.dossierEtablissement, QStringLiteral("*elv.txt"))) {
        const QString groupe = NomGroupeBilan(ctx, f.left(2));
        QFile fichier(ctx.dossierEtablissement + f);
        EXPECT_TRUE(fichier.open(QIODevice::ReadOnly));
        const QString texte = depuis1252(fichier.readAll());
        QString eleve;
        for (const QString& l : texte.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")))) {
            if (l.isEmpty())
                continue;
            if (l.startsWith(QLatin1String("[_NOM]")))
                eleve = l.mid(6);
            else if (l.startsWith(QLatin1String("[DT]")))
                t += LigneCSV(RangeeGenerale(groupe, eleve, l, titres), sep) + CRLF;
        }
    }
    return vers1252(t);
}

} // namespace

TEST(ExportGeneral, MemesOctetsQueLesReglesDeRangee)
{
    InteractionTest seam;
    DossierTest d;
    ecritGroupe(d, QStringLiteral("00"), QStringLiteral("CE2, les|as ; du\tvélo €"));
    ecritIndex(d, {{QStringLiteral("oka6_AAAA.zip"), QStringLiteral("Titre, avec ; tout\tça |")},
                   {QStringLiteral("oka6_BBBB.zip"), QStringLiteral("Œuvre « complète » ;")}});
    d.ecrit(d.ctx().dossierEtablissement + QStringLiteral("0000_elv.txt"),
            QStringLiteral("[_NOM]Zoé, la ; grande\t|\r\n[_AFA]\r\n\r\n"
                           "[DT]20120301|[FC]100oka6_AAAA.zip|[DET]j0 ;p1-f2,o3-\t-|-;j4 ;-|[SC] 75 \r"
                           "[DT]2012-03|[FC]3ab oka6_bbbb.zip|[DET] ;-;- ; ;|[SC]a;b\n"
                           "[DT]20120302|[FC]1|[DET]|[SC]\r\n"
                           "[DT]20120303|[FC]|[SC]100\r\n"
                           "[DT]20120304|[FC]2 5oka6_CCCC.zip|[DET]xyz-j0-|[SC]100|[SC]99\r\n"
                           "[_NOM]Léo\r\n"
                           "[DT]20120305|[FC]299oka6_BBBB.zip|[DET]j0-j1-j2-j3-j4-j0-j1-j2-j3-j4-j0-|[SC]0"));
    d.ecrit(d.ctx().dossierEtablissement + QStringLiteral("0101_elv.txt"),
            QStringLiteral("[DT]20121231|[FC]301oka6_AAAA.zip|[DET]p0-|[SC]50\r\n"));
    const QString chemin = d.ctx().dossierDocuments + QStringLiteral("export.csv");
    for (const QString& sep : {QStringLiteral(";"), QStringLiteral(","), QStringLiteral("\t"), QStringLiteral("|"),
                              QStringLiteral(" ;"), QStringLiteral("<séparateur très long>"), QStringLiteral(" ")}) {
        ASSERT_EQ(ExportGeneral(d.ctx(), sep, chemin), ResultatExport::Ecrit);
        QFile f(chemin);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), attendu(d.ctx(), sep)) << sep.toStdString();
    }
}

TEST(ExportGeneral, AucuneFicheEtDossierImpossible)
{
    InteractionTest seam;
    DossierTest d;
    const QString chemin = d.ctx().dossierDocuments + QStringLiteral("export.csv");
    EXPECT_EQ(ExportGeneral(d.ctx(), QStringLiteral(";"), chemin), ResultatExport::AucunBilan);
    EXPECT_FALSE(d.existe(chemin));
    d.ecrit(d.ctx().dossierEtablissement + QStringLiteral("0000_elv.txt"), QStringLiteral("[_NOM]A\r\n"));
    EXPECT_EQ(ExportGeneral(d.ctx(), QStringLiteral(";"), d.racine() + QStringLiteral("absent/export.csv")),
              ResultatExport::Echec);
}

// An establishment big enough to be read by several threads at once: the
// rows still come out in file order, each under its own pupil's name (a file
// without "[_NOM]" gives rows with an empty name, never the previous file's),
// and nothing is left beside the export.
TEST(ExportGeneral, ToutesLesFichesDansLOrdre)
{
    InteractionTest seam;
    const auto numero2 = [](int n) { return QString::number(n).rightJustified(2, QLatin1Char('0')); };
    DossierTest d;
    ecritIndex(d, {{QStringLiteral("oka6_AAAA.zip"), QStringLiteral("Le Petit Prince")},
                   {QStringLiteral("oka6_BBBB.zip"), QStringLiteral("Œuvre ; complète")}});
    for (int g = 0; g < 12; ++g) {
        const QString gg = numero2(g);
        ecritGroupe(d, gg, QStringLiteral("Groupe %1 é").arg(g));
        for (int e = 0; e < 36; ++e) {
            QString t;
            if ((g + e) % 7 != 3)
                t += QStringLiteral("[_NOM]Élève %1 ; %2\r\n").arg(g).arg(e);
            const int n = (g * 36 + e) % 23;   // 0 to 22 entries, some files with none
            for (int k = 0; k < n; ++k)
                t += QStringLiteral("[DT]201203%1|[FC]%2%3oka6_%4.zip|[DET]j0-f1o2-p3-|[SC]%5\r\n")
                         .arg(numero2(k + 1))
                         .arg(1 + k % 3)
                         .arg(numero2(k % 25))
                         .arg(k % 2 ? QStringLiteral("AAAA") : QStringLiteral("BBBB"))
                         .arg((g * 7 + e * 13 + k) % 101);
            d.ecrit(d.ctx().dossierEtablissement + gg + numero2(e) + QStringLiteral("_elv.txt"), t);
        }
    }
    const QString chemin = d.ctx().dossierDocuments + QStringLiteral("export.csv");
    for (const QString& sep : {QStringLiteral(";"), QStringLiteral(",")}) {
        ASSERT_EQ(ExportGeneral(d.ctx(), sep, chemin), ResultatExport::Ecrit);
        QFile f(chemin);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), attendu(d.ctx(), sep)) << sep.toStdString();
        EXPECT_EQ(listeFichiers(d.ctx().dossierDocuments, QStringLiteral("*")), QStringList{QStringLiteral("export.csv")});
    }
}

// Conversion of the pupil data of the earlier releases.
#include "DossierTest.h"
#include "Enregistrement.h"
#include "InteractionTest.h"
#include "Migration.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace oka;
using oka::test::DossierTest;
using oka::test::InteractionTest;

TEST(Migration, LigneDeResultat)
{
    InteractionTest ui;
    EXPECT_EQ(ConvertitLigneResultat(QStringLiteral("[date]2011-03-15|[exo]102oka6_3F0A.zip|[detail]j0-f1o2-|[note]7.5")),
              QStringLiteral("[DT]20110315|[FC]102oka6_3F0A.zip|[DET]j0-f1o2-|[SC]75|"));
    // Only the dashes of the date go; a note of 6.6 is 66, not 65.99...
    EXPECT_EQ(ConvertitLigneResultat(QStringLiteral("[date]-2011-0-3-|[exo]x-y|[detail]f0-|[note]6.6")),
              QStringLiteral("[DT]201103|[FC]x-y|[DET]f0-|[SC]66|"));
}

TEST(Migration, FormatLePlusAncien)
{
    InteractionTest ui;
    DossierTest d;
    d.ecrit(QStringLiteral("etablissement/eleves.txt"),
            QStringLiteral("[00__grp]CE2 A\r\n[00__mop]1\r\n[00__nbp]080\r\n"
                           "[0000nom]Léa\r\n[0000afa]201oka6_1A01.zip\r\n[0000mop]ABCDEF\r\n"
                           "[0003nom]Hugo\r\n"
                           "[04__grp]CM1\r\n[0400nom]Inès\r\n"));
    d.ecrit(QStringLiteral("etablissement/00_bilans.txt"),
            QStringLiteral("[elv]0000|[date]2011-03-15|[exo]100oka6_1A01.zip|[detail]j0-|[note]10\r\n"
                           "\r\n"
                           "[elv]0007|[date]2011-03-16|[exo]100oka6_1A01.zip|[detail]f0-|[note]0\r\n"
                           "[elv]0003|[date]2011-03-17|[exo]100oka6_1A01.zip|[detail]o0-|[note]2.5\r\n"
                           "[elv]0000|[date]2011-03-18|[exo]101oka6_1A01.zip|[detail]j0j1-|[note]9\r\n"));
    d.ecrit(QStringLiteral("etablissement/param.dat"), QStringLiteral("[astuce]0\r\n[nie]1\r\n[nag]1\r\n[separateur]2\r\n"));
    ASSERT_TRUE(ConvertitFormatAncien(d.ctx()));
    EXPECT_EQ(d.lit(QStringLiteral("etablissement/00___grp.txt")), QStringLiteral("[MOT_PASSE_ELEVE]1\r\n[NBP]080\r\n[NOM]CE2 A\r\n"));
    EXPECT_EQ(d.lit(QStringLiteral("etablissement/04___grp.txt")), QStringLiteral("[NOM]CM1\r\n"));
    EXPECT_EQ(d.lit(QStringLiteral("etablissement/0000_elv.txt")),
              QStringLiteral("[_NOM]Léa\r\n[_AFA]201oka6_1A01.zip\r\n[_MOP]ABCDEF\r\n"
                             "[DT]20110315|[FC]100oka6_1A01.zip|[DET]j0-|[SC]100|\r\n"
                             "[DT]20110318|[FC]101oka6_1A01.zip|[DET]j0j1-|[SC]90|\r\n"));
    EXPECT_EQ(d.lit(QStringLiteral("etablissement/0003_elv.txt")),
              QStringLiteral("[_NOM]Hugo\r\n[_AFA]\r\n[_MOP]\r\n[DT]20110317|[FC]100oka6_1A01.zip|[DET]o0-|[SC]25|\r\n"));
    EXPECT_FALSE(d.existe(QStringLiteral("etablissement/0007_elv.txt")));   // results of nobody are dropped
    EXPECT_EQ(d.lit(QStringLiteral("etablissement/0400_elv.txt")), QStringLiteral("[_NOM]Inès\r\n[_AFA]\r\n[_MOP]\r\n"));
    EXPECT_FALSE(d.existe(QStringLiteral("etablissement/eleves.txt")));
    EXPECT_FALSE(d.existe(QStringLiteral("etablissement/00_bilans.txt")));
    EXPECT_FALSE(d.existe(QStringLiteral("etablissement/param.dat")));
    EXPECT_EQ(d.lit(QStringLiteral("etablissement/param.txt")),
              QStringLiteral("[ASTUCE]0\r\n[ELV_AUTO_INSCRIPTION]1\r\n[ELV_CREER_GROUPE]1\r\n[SEPARATEUR]2\r\n"));
}

TEST(Migration, FormatIntermediaire)
{
    InteractionTest ui;
    DossierTest d;
    d.ecrit(QStringLiteral("etablissement/00_grp.txt"), QStringLiteral("[nom]CM2\r\n[mop]0\r\n[nbp]070\r\n[abandon]1\r\n"));
    d.ecrit(QStringLiteral("etablissement/0001_elv.txt"),
            QStringLiteral("[_nom]Zoé\r\n[autre]à jeter\r\n[_afa]\r\n[_mop]0A0B\r\n"
                           "[date]2010-10-01|[exo]103oka6_2B02.zip|[detail]j0-f1-|[note]5\r\nligne libre\r\n"));
    d.ecrit(QStringLiteral("etablissement/0040_elv.txt"), QStringLiteral("[_nom]Au-delà\r\n"));
    // Group 01 already exists in today's format: it is not touched.
    d.ecrit(QStringLiteral("etablissement/01_grp.txt"), QStringLiteral("[nom]ancien\r\n"));
    d.ecrit(QStringLiteral("etablissement/01___grp.txt"), QStringLiteral("[NOM]actuel\r\n"));
    ASSERT_TRUE(ConvertitFormatIntermediaire(d.ctx()));
    EXPECT_EQ(d.lit(QStringLiteral("etablissement/00___grp.txt")),
              QStringLiteral("[ABANDON]1\r\n[MOT_PASSE_ELEVE]0\r\n[NBP]070\r\n[NOM]CM2\r\n"));
    EXPECT_EQ(d.lit(QStringLiteral("etablissement/0001_elv.txt")),
              QStringLiteral("[_NOM]Zoé\r\n[_AFA]\r\n[_MOP]0A0B\r\n[DT]20101001|[FC]103oka6_2B02.zip|[DET]j0-f1-|[SC]50|\r\n"));
    EXPECT_EQ(d.lit(QStringLiteral("etablissement/0040_elv.txt")), QStringLiteral("[_NOM]Au-delà\r\n"));
    EXPECT_EQ(d.lit(QStringLiteral("etablissement/01___grp.txt")), QStringLiteral("[NOM]actuel\r\n"));
    EXPECT_FALSE(d.existe(QStringLiteral("etablissement/00_grp.txt")));
    EXPECT_FALSE(d.existe(QStringLiteral("etablissement/01_grp.txt")));
    EXPECT_EQ(d.lit(QStringLiteral("etablissement/01_grp.txt.ancien")), QStringLiteral("[nom]ancien\r\n"));
}

TEST(Migration, ParamDatAvecUnParamTxtExistant)
{
    InteractionTest ui;
    DossierTest d;
    d.ecrit(QStringLiteral("etablissement/param.dat"), QStringLiteral("[astuce]0\r\n[nie]1\r\n[mop]ABCD\r\n"));
    d.ecrit(QStringLiteral("etablissement/param.txt"), QStringLiteral("[ASTUCE]1\r\n[R]200\r\n"));
    ASSERT_TRUE(ConvertitParametres(d.ctx()));
    EXPECT_EQ(d.lit(QStringLiteral("etablissement/param.txt")),
              QStringLiteral("[ASTUCE]1\r\n[ELV_AUTO_INSCRIPTION]1\r\n[MOP]ABCD\r\n[R]200\r\n"));
    EXPECT_FALSE(d.existe(QStringLiteral("etablissement/param.dat")));
}

TEST(Migration, UnEchecDEcritureGardeLesAnciensFichiers)
{
    InteractionTest ui;
    DossierTest d;
    d.ecrit(QStringLiteral("etablissement/eleves.txt"), QStringLiteral("[00__grp]A\r\n[0000nom]Léa\r\n"));
    // A folder where the pupil record should go makes its write fail.
    QDir().mkpath(d.chemin(QStringLiteral("etablissement/0000_elv.txt")));
    EXPECT_FALSE(ConvertitFormatAncien(d.ctx()));
    EXPECT_TRUE(d.existe(QStringLiteral("etablissement/eleves.txt")));
}

// A result line is given to a pupil only when four digits name him: an
// identifier that does not read as a number must not fall on pupil 0012 or
// on group 00.
TEST(Migration, UnIdentifiantQuiNEstPasDeQuatreChiffresNeDesignePersonne)
{
    InteractionTest ui;
    DossierTest d;
    d.ecrit(QStringLiteral("etablissement/eleves.txt"),
            QStringLiteral("[00__grp]CE2 A\r\n[0012nom]Paul\r\n[0000nom]Léa\r\n"));
    const char* const ids[] = {"xx12", " 012", "+012", "0 12", "12", "0012x", "-012", "\xC2\xB2" "012"};
    QString bilans;
    for (const char* id : ids)
        bilans += QStringLiteral("[elv]") + QString::fromUtf8(id)
            + QStringLiteral("|[date]2011-03-15|[exo]100oka6_1A01.zip|[detail]j0-|[note]10\r\n");
    bilans += QStringLiteral("[elv]0012|[date]2011-03-16|[exo]101oka6_1A01.zip|[detail]f0-|[note]0\r\n");
    d.ecrit(QStringLiteral("etablissement/00_bilans.txt"), bilans);
    ASSERT_TRUE(ConvertitFormatAncien(d.ctx()));
    EXPECT_EQ(d.lit(QStringLiteral("etablissement/0012_elv.txt")),
              QStringLiteral("[_NOM]Paul\r\n[_AFA]\r\n[_MOP]\r\n[DT]20110316|[FC]101oka6_1A01.zip|[DET]f0-|[SC]0|\r\n"));
    EXPECT_EQ(d.lit(QStringLiteral("etablissement/0000_elv.txt")), QStringLiteral("[_NOM]Léa\r\n[_AFA]\r\n[_MOP]\r\n"));
    EXPECT_FALSE(d.existe(QStringLiteral("etablissement/00_bilans.txt")));
}

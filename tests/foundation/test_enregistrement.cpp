// Tagged text records, Windows-1252 files, case-insensitive lookup and the
// number helpers.
#include "DossierTest.h"
#include "Enregistrement.h"
#include "Fichiers.h"
#include "InteractionTest.h"
#include "NombresVB.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <gtest/gtest.h>

using namespace oka;
using oka::test::DossierTest;
using oka::test::InteractionTest;

// A value runs from just after the first occurrence of the key to the end of its line or of the
// text, then loses the spaces at both ends.
TEST(LitCle, LitValeursCommeUnEnregistrement)
{
    InteractionTest ui;
    struct Cas { const char* cle; QString texte; const char* attendu; } cas[] = {
        {"[B]", QStringLiteral("[R]1\r\n[B]7"), "7"},                       // last line without CR LF
        {"[NOM]", QStringLiteral("[NOM]   Dupont  \r\n"), "Dupont"},
        {"[NOM]", QStringLiteral("[NOM]    \r\n"), ""},
        {"[nom]", QStringLiteral("[NOM]Dupont\r\n"), ""},                   // case matters
        {"[X]", QStringLiteral("[X]\tA\t\r\n"), "\tA\t"},                   // only blanks trimmed
        {"[X]", QStringLiteral("[X]premier\r\n[X]second\r\n"), "premier"},
        {"[X]", QStringLiteral("[A][X]dedans\r\n"), "dedans"},               // substring, not line start
        {"[Z]", QStringLiteral("[A]1\r\n"), ""},
    };
    for (const Cas& c : cas)
        EXPECT_EQ(LitCle(QString::fromUtf8(c.cle), c.texte), QString::fromUtf8(c.attendu)) << c.cle;
}

// A key without its opening bracket raises a message, then is searched for all the same. As the
// search is for a substring, "NOM]" is found inside "[NOM]Dupont" and the value starts after the
// bracket.
TEST(LitCle, CleMalFormeeSignaleeEtLue)
{
    InteractionTest ui;
    ui.attendMessage(QStringLiteral("Débogage programme."),
                     QStringLiteral("Attention : Erreur dans la clé NOM]\nLe programme va néanmoins continuer."),
                     Icone::Avertissement, Boutons::Ok, Reponse::Ok);
    EXPECT_EQ(LitCle(QStringLiteral("NOM]"), QStringLiteral("[NOM]Dupont\r\n")), QStringLiteral("Dupont"));
}

TEST(EcritCle, AjouteOuRemplaceLaPremiereOccurrence)
{
    // The last line has no CR LF; one is added before the new key, which would otherwise be glued
    // to the date.
    EXPECT_EQ(EcritCle(QStringLiteral("[SC]"), QStringLiteral("[DT]20120315"), QStringLiteral("75")),
              QStringLiteral("[DT]20120315\r\n[SC]75\r\n"));
    // Only the first [A] changes, the one LitCle reads. The spaces around x are written as given,
    // although LitCle would trim them.
    EXPECT_EQ(EcritCle(QStringLiteral("[A]"), QStringLiteral("[A]1\r\n[B]2\r\n[A]3\r\n"), QStringLiteral(" x ")),
              QStringLiteral("[A] x \r\n[B]2\r\n[A]3\r\n"));
    // An empty value keeps the key on its line. Dropping empty keys is the work of
    // SauveEnregistrement, not of EcritCle.
    EXPECT_EQ(EcritCle(QStringLiteral("[B]"), QStringLiteral("[A]1\r\n[B]2"), QString()),
              QStringLiteral("[A]1\r\n[B]\r\n"));
}

TEST(Fichiers, ChargeFichierNormaliseLesFinsDeLigne)
{
    DossierTest d(false);
    // CR LF, a lone CR, a lone LF and an unfinished last line all come out as CR LF. The blank
    // line after [A] is kept, and byte E9 is read as é.
    d.ecritOctets(QStringLiteral("a.txt"), QByteArray("[A]1\r\n\r\n[B]2\r[C]3\n[D]\xe9t\xe9"));
    EXPECT_EQ(ChargeFichier(d.chemin(QStringLiteral("a.txt"))),
              QStringLiteral("[A]1\r\n\r\n[B]2\r\n[C]3\r\n[D]été\r\n"));
    // A null QString equals an empty one, so these checks hold for either: a missing file reads
    // like an empty one.
    EXPECT_EQ(ChargeFichier(d.chemin(QStringLiteral("absent.txt"))), QString());
    EXPECT_EQ(LitCleFichier(QStringLiteral("[A]"), d.chemin(QStringLiteral("absent.txt"))), QString());
    d.ecritOctets(QStringLiteral("vide.txt"), QByteArray());
    EXPECT_EQ(ChargeFichier(d.chemin(QStringLiteral("vide.txt"))), QString());
    EXPECT_FALSE(FichierExiste(d.racine() + QStringLiteral("exercices")));   // a folder is no file
    EXPECT_TRUE(DossierExiste(d.racine() + QStringLiteral("exercices/")));
}

TEST(Fichiers, LeNomEstTrouveSansEgardALaCasse)
{
    DossierTest d(false);
    d.ecrit(QStringLiteral("etablissement/Param.txt"), QStringLiteral("[ASTUCE]0\r\n"));
    const QString p = d.ctx().dossierEtablissement + QStringLiteral("param.txt");
    EXPECT_TRUE(FichierExiste(p));
    EXPECT_EQ(LitCleFichier(QStringLiteral("[ASTUCE]"), p), QStringLiteral("0"));
    // Writing through the other spelling rewrites the same file, not a second one.
    ASSERT_TRUE(EcritFichier(p, QStringLiteral("[ASTUCE]1\r\n")));
    // On a case-sensitive file system a plain write to param.txt would leave two files. The single
    // entry shows that the spelling on disk wins.
    EXPECT_EQ(QDir(d.ctx().dossierEtablissement).entryList(QDir::Files), QStringList{QStringLiteral("Param.txt")});
    EXPECT_EQ(d.lit(QStringLiteral("etablissement/Param.txt")), QStringLiteral("[ASTUCE]1\r\n"));

    d.ecrit(QStringLiteral("exercices/OKA6_00A1.ZIP"), QStringLiteral("x"));
    d.ecrit(QStringLiteral("exercices/oka6_00b2.zip"), QStringLiteral("x"));
    d.ecrit(QStringLiteral("exercices/oka6_123.zip"), QStringLiteral("x"));
    d.ecrit(QStringLiteral("exercices/index.txt"), QStringLiteral("x"));
    // Each ? stands for exactly one character and case is ignored: "123" is one short, so
    // oka6_123.zip is left out. Names are returned as spelled on disk.
    EXPECT_EQ(listeFichiers(d.ctx().dossierExercices, QStringLiteral("oka6_????.zip")),
              (QStringList{QStringLiteral("OKA6_00A1.ZIP"), QStringLiteral("oka6_00b2.zip")}));
}

TEST(Fichiers, Windows1252AllerRetour)
{
    const QString texte = QStringLiteral("Élève « été » œuvre € … ’");
    const QByteArray octets = vers1252(texte);
    // The œ, €, … and ’ have bytes between 80 and 9F, where Windows-1252 differs from Latin-1; a
    // Latin-1 conversion would lose them.
    EXPECT_EQ(octets, QByteArray("\xc9l\xe8ve \xab \xe9t\xe9 \xbb \x9cuvre \x80 \x85 \x92"));
    EXPECT_EQ(depuis1252(octets), texte);
    // A character with no Windows-1252 byte becomes '?', one per character.
    EXPECT_EQ(vers1252(QStringLiteral("a\u4e2d\U0001F600b")), QByteArray("a??b"));
    QByteArray tous;
    // Windows-1252 leaves a few bytes unassigned, such as 81. They too must survive, so that
    // reading and rewriting a file alters none of its bytes.
    for (int i = 0; i < 256; ++i)
        tous += char(i);
    EXPECT_EQ(vers1252(depuis1252(tous)), tous);
}

TEST(SauveEnregistrement, TrieEtRetireLesClesVides)
{
    InteractionTest ui;
    DossierTest d(false);
    const QString p = d.chemin(QStringLiteral("r.txt"));
    // The empty [A] and the blank line go, and the last line gains its CR LF. The order ignores
    // case: by plain character codes [V] would come before [b].
    ASSERT_TRUE(SauveEnregistrement(p, QStringLiteral("[V]2\r\n[A]\r\n\r\n[b]1")));
    EXPECT_EQ(d.lit(QStringLiteral("r.txt")), QStringLiteral("[b]1\r\n[V]2\r\n"));
    // [K] is followed by two spaces, so it does not count as empty and stays. The underscore sorts
    // before letters because these are compared in lower case: '_' is below 'a' but above 'A'. A
    // line without brackets is kept as well.
    ASSERT_TRUE(SauveEnregistrement(p, QStringLiteral("sans crochet\r\n[K]  \r\n[_AFA]x\r\n[ASTUCE]1\r\n")));
    EXPECT_EQ(d.lit(QStringLiteral("r.txt")), QStringLiteral("[_AFA]x\r\n[ASTUCE]1\r\n[K]  \r\nsans crochet\r\n"));
}

TEST(SauveEnregistrement, EchecProposeUneSeuleNouvelleTentative)
{
    DossierTest d(false);
    const QString p = d.racine() + QStringLiteral("absent/r.txt");   // folder missing: both writes fail
    const QString titre = QStringLiteral("Problème temporaire réseau.");
    const QString texte = QStringLiteral("Le réseau est occupé. Voulez-vous tenter une nouvelle sauvegarde des modifications ?");
    {
        InteractionTest ui;
        // Oui leads to one more write. When that fails too, the function returns false without
        // asking again, hence the single message counted below.
        ui.attendMessage(titre, texte, Icone::Avertissement, Boutons::OuiNon, Reponse::Oui);
        EXPECT_FALSE(SauveEnregistrement(p, QStringLiteral("[A]1\r\n")));
        EXPECT_EQ(ui.messages().size(), 1);   // no third attempt
    }
    {
        // Non gives up after the first write. The separate blocks give each case its own
        // InteractionTest, so no message carries over.
        InteractionTest ui;
        ui.attendMessage(titre, texte, Icone::Avertissement, Boutons::OuiNon, Reponse::Non);
        EXPECT_FALSE(SauveEnregistrement(p, QStringLiteral("[A]1\r\n")));
    }
}

TEST(Fichiers, CreationExclusive)
{
    DossierTest d(false);
    const QString p = d.chemin(QStringLiteral("0000_elv.txt"));
    // The first call takes the name. The second fails and leaves the content alone, which lets a
    // caller use the result to know whether it got the name.
    EXPECT_TRUE(creeExclusif(p, "[_NOM]a\r\n"));
    EXPECT_FALSE(creeExclusif(p, "[_NOM]b\r\n"));
    EXPECT_EQ(d.lit(QStringLiteral("0000_elv.txt")), QStringLiteral("[_NOM]a\r\n"));
}

TEST(Fichiers, GrosFichierLuEtEcrit)
{
    InteractionTest ui;
    DossierTest d(false);
    QString t;
    t.reserve(11'000'000);
    // Each line has 35 characters, so the text reaches about 14 million. [FIN] is put last so that
    // finding it takes a search through the whole text.
    for (int i = 0; i < 400'000; ++i)
        t += QStringLiteral("[DT]20120315|[FC]102oka6_3F0A.zip\r\n");
    t += QStringLiteral("[FIN]oui\r\n");
    ASSERT_TRUE(EcritFichier(d.chemin(QStringLiteral("gros.txt")), t));
    const QString lu = ChargeFichier(d.chemin(QStringLiteral("gros.txt")));
    // The lines already end in CR LF, so normalising adds nothing and the sizes must match
    // exactly.
    EXPECT_EQ(lu.size(), t.size());
    EXPECT_EQ(LitCle(QStringLiteral("[FIN]"), lu), QStringLiteral("oui"));
}

TEST(Outils, ChampsCadresEtOccurrences)
{
    // Fields are numbered from 1. A text with no separator is returned whole whatever the number,
    // while a number past the last field gives an empty string.
    EXPECT_EQ(ChampListe(QStringLiteral("seul"), 3), QStringLiteral("seul"));
    EXPECT_EQ(ChampListe(QStringLiteral("a|b|c"), 2), QStringLiteral("b"));
    EXPECT_EQ(ChampListe(QStringLiteral("a|b|c"), 4), QString());
    // Occurrences may overlap: "aa" starts at positions 0, 1 and 2 of "aaaa".
    EXPECT_EQ(CompteOccurrences(QStringLiteral("aaaa"), QStringLiteral("aa")), 3);
    EXPECT_EQ(CompteOccurrences(QStringLiteral("[DT]x|[DT]y"), QStringLiteral("[DT]")), 2);
    EXPECT_EQ(CadreGauche(QStringLiteral("livre"), 8), QStringLiteral("livre   "));
    // Text too long for its width is cut, but a right-aligned value is replaced by # signs, since
    // a number with digits missing would look like another number.
    EXPECT_EQ(CadreGauche(QStringLiteral("livre"), 3), QStringLiteral("liv"));
    EXPECT_EQ(CadreDroite(QStringLiteral("12345"), 3), QStringLiteral("###"));
    EXPECT_EQ(CadreDroite(QStringLiteral("42"), 4), QStringLiteral("  42"));
}

TEST(Outils, ChercheDansListeRepartDuHaut)
{
    QListWidget l;
    l.addItems({QStringLiteral("Alice"), QStringLiteral("bernard"), QStringLiteral("Benoît"), QStringLiteral("Zoé")});
    // The search starts after the given index, so -1 begins at the top. With true the text need
    // only start the entry; with false it must match it whole, which is why "Zo" does not find
    // Zoé.
    EXPECT_EQ(ChercheDansListe(&l, QStringLiteral("BE"), true, -1), 1);
    EXPECT_EQ(ChercheDansListe(&l, QStringLiteral("be"), true, 1), 2);
    // From index 2, entry 3 fails, then the search resumes at 0 and finds bernard at 1.
    EXPECT_EQ(ChercheDansListe(&l, QStringLiteral("be"), true, 2), 1);   // wraps to the top
    EXPECT_EQ(ChercheDansListe(&l, QStringLiteral("ZOÉ"), false, -1), 3);
    EXPECT_EQ(ChercheDansListe(&l, QStringLiteral("Zo"), false, -1), -1);
    QComboBox c;
    c.addItems({QStringLiteral("CP"), QStringLiteral("CE1")});
    EXPECT_EQ(ChercheDansListe(&c, QStringLiteral("ce1"), false, -1), 1);
    EXPECT_EQ(ChercheDansListe(nullptr, QStringLiteral("x"), false, -1), -1);
}

TEST(NombresVB, LectureEtEcriture)
{
    // Val skips leading blanks and reads the longest number at the start, giving 0 if there is
    // none. In "1e" the exponent has no digits, so only the 1 counts.
    struct Cas { const char* t; double v; } cas[] = {
        {"  42abc", 42}, {"", 0}, {"abc", 0}, {"-3.5x", -3.5}, {"1e2", 100}, {"7.", 7}, {" +8", 8}, {"1e", 1},
    };
    for (const Cas& c : cas)
        EXPECT_DOUBLE_EQ(Val(QString::fromUtf8(c.t)), c.v) << c.t;
    // A positive number gets a blank where the minus sign would be; PrintVB adds another after it.
    EXPECT_EQ(StrVB(4), QStringLiteral(" 4"));
    EXPECT_EQ(StrVB(-4), QStringLiteral("-4"));
    EXPECT_EQ(PrintVB(63), QStringLiteral(" 63 "));
    // ArrondiPair sends a half to the even neighbour, ArrondiLoinDeZero to the one farther from
    // zero. They differ on 12.5 (12 and 13), so one cannot stand in for the other.
    EXPECT_EQ(ArrondiPair(12.5), 12);
    EXPECT_EQ(ArrondiPair(37.5), 38);
    EXPECT_EQ(ArrondiPair(74.6), 75);
    EXPECT_EQ(ArrondiLoinDeZero(12.5), 13);
    EXPECT_EQ(ArrondiLoinDeZero(-2.5), -3);
    EXPECT_EQ(Chiffres(5, 2), QStringLiteral("05"));
    EXPECT_EQ(DecimalSimple(75.0), QStringLiteral("75"));
    EXPECT_EQ(DecimalSimple(7.5), QStringLiteral("7.5"));
    EXPECT_EQ(DateAAAAMMJJ(QDate(2012, 3, 15)), QStringLiteral("20120315"));
    EXPECT_EQ(DateJJMMAAAA(QDate(2012, 3, 5), QLatin1Char('-')), QStringLiteral("05-03-2012"));
    // Day 0 is 30 December 1899, which makes 1 January 1900 day 2. The next line checks the way
    // back on a later date.
    EXPECT_EQ(JoursDepuis1899(QDate(1900, 1, 1)), 2.0);
    EXPECT_EQ(DepuisJours1899(40983.0), QDate(2012, 3, 15));
}

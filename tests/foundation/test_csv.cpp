#include "LigneCSV.h"

#include "DossierTest.h"

#include <gtest/gtest.h>

using namespace oka;

TEST(CSV, SeparateurDesReglages)
{
    const struct { const char* valeur; const char* sep; } cas[] = {
        {"", "\t"}, {"0", "\t"}, {"1", ","}, {"2", ";"}, {"3", "|"}, {" ; ", " ; "}, {"4", "4"},
    };
    for (const auto& c : cas)
        EXPECT_EQ(SeparateurCSV(QString::fromUtf8(c.valeur)), QString::fromUtf8(c.sep)) << c.valeur;
}

TEST(CSV, SeparateurLuDansParam)
{
    test::DossierTest d;
    d.ecrit(QStringLiteral("etablissement/param.txt"), QStringLiteral("[ASTUCE]1\r\n[SEPARATEUR]2\r\n"));
    EXPECT_EQ(SeparateurCSV(d.ctx()), QStringLiteral(";"));
    d.ecrit(QStringLiteral("etablissement/param.txt"), QStringLiteral("[ASTUCE]1\r\n"));
    EXPECT_EQ(SeparateurCSV(d.ctx()), QStringLiteral("\t"));
}

TEST(CSV, ConversionDeLaRangee)
{
    const struct { const char* rangee; const char* sep; const char* attendu; } cas[] = {
        // A comma in a field must not split it: it becomes " ;".
        {"Contes, tome 1|Perrault|12", ",", "Contes ; tome 1,Perrault,12"},
        // With a semicolon, " ;" of a field becomes a comma.
        {"Oui ; non|Ségur", ";", "Oui, non;Ségur"},
        {"a;b|c", ";", "a;b;c"},
        // A tab inside a field would split it: " ; " instead.
        {"a\tb|c", "\t", "a ; b\tc"},
        {"Élève|Été", "|", "Élève|Été"},
        {"x|y", "::", "x::y"},
        {"", ",", ""},
    };
    for (const auto& c : cas)
        EXPECT_EQ(LigneCSV(QString::fromUtf8(c.rangee), QString::fromUtf8(c.sep)), QString::fromUtf8(c.attendu))
            << c.rangee;
}

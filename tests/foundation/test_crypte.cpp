// The scrambler with the installation's keys.
#include "Crypte.h"
#include "DossierTest.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace oka;

namespace {
const Configuration& config()
{
    static oka::test::DossierTest d;
    return d.ctx().config;
}
} // namespace

TEST(Crypte, LesClesLivreesOntLaFormeAttendue)
{
    const Configuration& c = config();
    ASSERT_EQ(c.cleA.size(), 14);
    ASSERT_EQ(c.cleB.size(), 9);
    auto horsAscii = [](const QString& k) {
        int n = 0;
        for (QChar ch : k) n += ch.unicode() > 127;
        return n;
    };
    EXPECT_EQ(horsAscii(c.cleA), 1);
    EXPECT_EQ(horsAscii(c.cleB), 1);
    EXPECT_EQ(LongueurPrefixe(c.cleA), 5);
    EXPECT_EQ(LongueurPrefixe(c.cleB), 3);
}

TEST(Crypte, AllerRetourEtLongueurs)
{
    const Configuration& c = config();
    EXPECT_EQ(CrypteTexte(QString(), c.cleA), QString());
    EXPECT_EQ(CrypteTexte(QStringLiteral("   "), c.cleA), QString());
    EXPECT_EQ(CrypteTexte(QStringLiteral("x"), c.cleA).size(), 12);
    EXPECT_EQ(CrypteTexte(QStringLiteral("x"), c.cleB).size(), 8);
    const QString a = CrypteTexte(QStringLiteral("secret"), c.cleA);
    QString b;
    for (int i = 0; i < 20 && (b.isEmpty() || b == a); ++i)
        b = CrypteTexte(QStringLiteral("secret"), c.cleA);
    EXPECT_NE(a, b);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F]+$")).match(a).hasMatch());
    EXPECT_EQ(DecrypteTexte(a, c.cleA), QStringLiteral("secret"));
    EXPECT_EQ(DecrypteTexte(b, c.cleA), QStringLiteral("secret"));
    const QString blancs = CrypteTexte(QStringLiteral("  élève  "), c.cleB);
    EXPECT_EQ(DecrypteTexte(blancs, c.cleB), QStringLiteral("  élève  "));
    EXPECT_EQ(DecrypteTexte(blancs + QStringLiteral("\r\n\r\n"), c.cleB), QStringLiteral("  élève  "));
    EXPECT_EQ(DecrypteTexte(QString(), c.cleB), QString());
    EXPECT_NE(DecrypteTexte(a, c.cleB), QStringLiteral("secret"));
}

TEST(Crypte, MasqueDePosition)
{
    // With a key of one NUL byte the output is the text XOR the position mask.
    const QByteArray cle(1, '\0');
    QByteArray zeros(300, '\0');
    const QByteArray r = TransformeTexte(zeros, cle);
    EXPECT_EQ(uchar(r[0]), 254);
    EXPECT_EQ(uchar(r[1]), 253);
    EXPECT_EQ(uchar(r[253]), 1);
    EXPECT_EQ(uchar(r[254]), 255);
    EXPECT_EQ(uchar(r[255]), 254);
    EXPECT_EQ(TransformeTexte(r, cle), zeros);
    // A long password round-trips across position 255.
    const QString long_ = QString(300, QLatin1Char('k')) + QStringLiteral("fin");
    EXPECT_EQ(DecrypteTexte(CrypteTexte(long_, config().cleA), config().cleA), long_);
}

TEST(Crypte, FormeStockeeAbimee)
{
    const QString cle = config().cleB;
    const QString bon = CrypteTexte(QStringLiteral("abc"), cle);
    // A non-hexadecimal pair reads as far as its digits go; an odd length ends
    // with a byte of one digit. Neither crashes, and the result has the
    // expected length.
    QString abime = bon;
    abime[8] = QLatin1Char('Z');
    EXPECT_EQ(DecrypteTexte(abime, cle).size(), 3);
    EXPECT_EQ(DecrypteTexte(bon.left(bon.size() - 1), cle).size(), 3);
    EXPECT_EQ(DecrypteTexte(QStringLiteral("ZZ"), cle), QString());   // shorter than the prefix
    EXPECT_EQ(DecrypteTexte(QStringLiteral("GG"), cle), QString());
}

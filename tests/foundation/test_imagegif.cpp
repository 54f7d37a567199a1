// The GIF decoder of the interface pictures, against the toolkit's own
// reader: the same pixels for every delivered picture and for pictures that
// reach the decoder's harder paths (interlacing, a full code table, two
// colours, transparency, a local colour table); what it does not take is
// left to the toolkit; damaged bytes never give a wrong picture.
#include "ImageGIF.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <gtest/gtest.h>

using namespace oka;

namespace {

QByteArray octets(const QString& chemin)
{
    QFile f(chemin);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QImage parLeToolkit(const QByteArray& o)
{
    return QImage::fromData(o, "GIF").convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QStringList images()
{
    QStringList l;
    for (const QString& dossier : {QStringLiteral(OKA_SOURCE_DIR "/data/ressources/"),
                                   QStringLiteral(OKA_SOURCE_DIR "/tests/foundation/gif/")})
        for (const QString& f : QDir(dossier).entryList({QStringLiteral("*.gif")}, QDir::Files))
            l << dossier + f;
    return l;
}

// The same picture with its global colour table moved into the frame.
QByteArray avecTableLocale(const QByteArray& o)
{
    const int taille = 3 * (2 << (uchar(o[10]) & 7));
    QByteArray table = o.mid(13, taille);
    QByteArray r = o.left(13);
    r[10] = char(uchar(r[10]) & 0x70);   // no global table
    qsizetype pos = 13 + taille;
    while (uchar(o[pos]) == 0x21) {   // extensions as they are
        qsizetype fin = pos + 2;
        while (uchar(o[fin]) != 0)
            fin += uchar(o[fin]) + 1;
        r += o.mid(pos, fin + 1 - pos);
        pos = fin + 1;
    }
    QByteArray descripteur = o.mid(pos, 10);
    descripteur[9] = char(uchar(descripteur[9]) | 0x80 | (uchar(o[10]) & 7));
    return r + descripteur + table + o.mid(pos + 10);
}

} // namespace

TEST(ImageGIF, LesMemesPixelsQueLeLecteurDuToolkit)
{
    const QStringList fichiers = images();
    ASSERT_GE(fichiers.size(), 20);
    for (const QString& f : fichiers) {
        const QByteArray o = octets(f);
        const QImage attendue = parLeToolkit(o);
        ASSERT_FALSE(attendue.isNull()) << f.toStdString();
        // Every delivered picture and every fixture is taken by the decoder.
        const QImage image = DecodeGIF(o);
        ASSERT_FALSE(image.isNull()) << f.toStdString();
        EXPECT_EQ(image.format(), QImage::Format_ARGB32_Premultiplied);
        EXPECT_EQ(image, attendue) << f.toStdString();
        EXPECT_EQ(ChargePixmap(f).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied), attendue)
            << f.toStdString();
        // The same with a local colour table.
        const QByteArray locale = avecTableLocale(o);
        EXPECT_EQ(DecodeGIF(locale), parLeToolkit(locale)) << f.toStdString();
    }
    // The fixtures do reach what they are for.
    const QImage transparente = DecodeGIF(octets(QStringLiteral(OKA_SOURCE_DIR "/tests/foundation/gif/transparent.gif")));
    EXPECT_EQ(qAlpha(transparente.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(transparente.pixel(20, 15)), 255);
}

TEST(ImageGIF, CeQuIlNePrendPasVaAuToolkit)
{
    const QString f = QStringLiteral(OKA_SOURCE_DIR "/tests/foundation/gif/plasma.gif");
    const QByteArray o = octets(f);
    QByteArray plusGrand = o;   // a canvas wider than its frame
    plusGrand[6] = char(uchar(plusGrand[6]) + 10);
    EXPECT_TRUE(DecodeGIF(plusGrand).isNull());
    const QString copie = QDir::tempPath() + QStringLiteral("/oka_gif_cadre.gif");
    QFile c(copie);
    ASSERT_TRUE(c.open(QIODevice::WriteOnly));
    c.write(plusGrand);
    c.close();
    const QPixmap p = ChargePixmap(copie);
    EXPECT_EQ(p.width(), 100);
    QFile::remove(copie);
    // Not a GIF at all, or nothing: null; a JPEG goes to the toolkit.
    EXPECT_TRUE(DecodeGIF(QByteArray("GIF89a")).isNull());
    EXPECT_TRUE(DecodeGIF(QByteArray()).isNull());
    EXPECT_TRUE(ChargePixmap(QStringLiteral("/nulle/part.gif")).isNull());
    EXPECT_FALSE(ChargePixmap(QStringLiteral(OKA_SOURCE_DIR "/data/exercices/oka6_1C09/Canard.jpg")).isNull());
}

TEST(ImageGIF, DesOctetsAbimesNeDonnentRienDAutre)
{
    for (const char* nom : {"bruit_entrelace.gif", "plasma.gif", "transparent.gif"}) {
        const QByteArray o = octets(QStringLiteral(OKA_SOURCE_DIR "/tests/foundation/gif/") + QLatin1String(nom));
        const QImage entiere = DecodeGIF(o);
        ASSERT_FALSE(entiere.isNull()) << nom;
        // Cut anywhere: nothing, or the whole picture when only the end was cut.
        for (qsizetype n = 0; n < o.size(); n += (n < 1000 ? 1 : 7)) {
            const QImage i = DecodeGIF(o.left(n));
            EXPECT_TRUE(i.isNull() || i == entiere) << nom << " coupé à " << n;
        }
        // A byte changed anywhere: nothing, or the picture the toolkit reads.
        int prises = 0;
        for (qsizetype k = 0; k < o.size() - 1; k += (k < 800 ? 1 : 13)) {
            QByteArray abime = o;
            abime[k] = char(uchar(abime[k]) ^ 0x5A);
            const QImage i = DecodeGIF(abime);
            if (i.isNull())
                continue;
            ++prises;
            EXPECT_EQ(i, parLeToolkit(abime)) << nom << " octet " << k;
        }
        EXPECT_GT(prises, 0) << nom;
    }
}

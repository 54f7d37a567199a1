/*
 * Checks a JPEG and takes from its segments what a PDF image needs, without decoding pixels.
 * litJpeg loads the file and hands the bytes to analyseJpeg, which tests the markers at both ends,
 * then hops from segment to segment by their lengths and fills the image as it meets known
 * markers. An empty return means success; after a refusal the image may be partly filled, since
 * donnees is set only at the very end.
 */
#include "LectureJpeg.h"

#include <QFile>
#include <QFileInfo>

namespace oka::pdf {

namespace {
const QString kNonJpeg = QStringLiteral("Fichier image non JPEG.");
}

QString litJpeg(const QString& chemin, ImageJpeg& image)
{
    QFile f(chemin);
    if (!QFileInfo(chemin).isFile() || f.size() < 250 || !f.open(QIODevice::ReadOnly))
        return kNonJpeg;
    const QByteArray octets = f.readAll();
    f.close();
    return analyseJpeg(octets, image);
}

QString analyseJpeg(const QByteArray& octets, ImageJpeg& image)
{
    const qsizetype taille = octets.size();
    // Repeated from litJpeg for callers that pass bytes directly; it also keeps the reads of the
    // first and last two bytes in range.
    if (taille < 250)
        return kNonJpeg;
    const auto b = [&](qsizetype i) { return static_cast<unsigned char>(octets[i]); };
    image.taille = taille;
    if (b(0) != 0xFF || b(1) != 0xD8 || b(taille - 2) != 0xFF || b(taille - 1) != 0xD9)
        return QStringLiteral("Marqueur de début JPEG ou marqueur de fin JPEG non valide.");

    // Cleared so that the size or colour space of an earlier picture in the same structure cannot
    // satisfy the final check.
    image.largeur = 0;
    image.hauteur = 0;
    image.espaceCouleur.clear();
    image.uniteResolution.clear();
    int bits = 0;
    bool dansBalayage = false;   // past a start-of-scan: the walk runs through coded data

    // Segment walk, from the byte after the start marker. A read past the
    // end of the file ends the walk: normally once the coded data is
    // reached, but before it the file is truncated and refused.
    qsizetype p = 2;
    // Stopping two bytes early keeps b(p + 1) readable and leaves the end marker out of the walk.
    while (p < taille - 2) {
        const auto lisible = [&](qsizetype dernier) { return dernier < taille; };
        const unsigned char m1 = b(p);
        unsigned char m2 = b(p + 1);
        if (m1 == 0xFF && m2 == 0xFF) {
            while (p + 1 < taille && b(p + 1) == 0xFF)
                ++p;
            if (!lisible(p + 3)) {
                if (dansBalayage)
                    break;
                return kNonJpeg;
            }
            // Looked at here because m2 is cleared next, which hides this marker from the tests
            // below.
            if (b(p + 1) == 0xDA)
                dansBalayage = true;
            m2 = 0;   // passed over
        }
        if (!lisible(p + 3)) {
            if (dansBalayage)
                break;
            return kNonJpeg;
        }
        // Big-endian, counting its own two bytes but not the marker: 0x00 0x10 is 16, so a segment
        // at p = 2 is followed by one at 20.
        const qsizetype longueur = (qsizetype(b(p + 2)) << 8) | b(p + 3);
        if (m1 == 0xFF && m2 == 0xE0) {
            if (!lisible(p + 11)) {
                if (dansBalayage)
                    break;
                return kNonJpeg;
            }
            // The unit byte comes after the five-byte JFIF identifier, which starts at p + 4, and
            // the two version bytes.
            const int unite = b(p + 11);
            switch (unite) {
            case 0: image.uniteResolution = QStringLiteral("Dots"); break;
            case 1: image.uniteResolution = QStringLiteral("Dots/inch (DPI)"); break;
            case 2: image.uniteResolution = QStringLiteral("Dots/cm"); break;
            default:
                return QStringLiteral("Erreur de résolution d'image , l'Opcode est ") + QString::number(unite)
                    + QStringLiteral("Les Opcodes valides sont  0, 1, 2.");
            }
        } else if (m1 == 0xFF && (m2 == 0xC0 || m2 == 0xC1 || m2 == 0xC2 || m2 == 0xC3 || m2 == 0xC5
                                  || m2 == 0xC6 || m2 == 0xC7)) {
            if (!lisible(p + 9)) {
                if (dansBalayage)
                    break;
                return kNonJpeg;
            }
            bits = 0;
            // A frame header gives the height before the width; the bytes 0x02 0x58 read as 600.
            image.hauteur = (int(b(p + 5)) << 8) | b(p + 6);
            image.largeur = (int(b(p + 7)) << 8) | b(p + 8);
            const int composantes = b(p + 9);
            switch (composantes) {
            case 1: image.espaceCouleur = QStringLiteral("DeviceGray"); break;
            case 3: image.espaceCouleur = QStringLiteral("DeviceRGB"); break;
            case 4: image.espaceCouleur = QStringLiteral("DeviceCMYK"); break;
            default: bits = 8 * composantes; break;
            }
        } else if (m1 == 0xFF && m2 == 0xEE) {
            // The Adobe marker: its CMYK (and YCCK) data are stored inverted.
            if (lisible(p + 8) && octets.mid(p + 4, 5) == "Adobe")
                image.adobe = true;
        } else if (m1 == 0xFF && m2 == 0xDA) {
            dansBalayage = true;
        }
        // Even a length of 0 moves p on by 2, so the loop ends on malformed data too.
        p = p + longueur + 2;
    }

    // A picture without a frame of known colour components cannot be shown.
    if (image.largeur <= 0 || image.hauteur <= 0 || image.espaceCouleur.isEmpty())
        return kNonJpeg;
    image.bitsParComposante = bits != 0 ? bits : 8;
    image.filtre = QStringLiteral("DCTDecode");
    image.donnees = octets;
    return QString();
}

} // namespace oka::pdf

// Reading of JPEG/JFIF pictures for the PDF writer: the frame's size and
// colour components are taken from the file's segments; the file itself is
// embedded unchanged (DCTDecode).
#pragma once

#include <QByteArray>
#include <QString>

namespace oka::pdf {

struct ImageJpeg {
    int largeur = 0;
    int hauteur = 0;
    QString espaceCouleur;         // "DeviceGray", "DeviceRGB" or "DeviceCMYK"
    int bitsParComposante = 8;
    bool adobe = false;            // an Adobe marker (APP14): CMYK data stored inverted
    QString filtre;                // "DCTDecode"
    QByteArray donnees;            // the whole file
    QString uniteResolution;       // "Dots", "Dots/inch (DPI)" or "Dots/cm"
    qint64 taille = 0;             // the file's size in bytes
};

// Reads `chemin` into `image`. Returns the empty text on success, else the
// reason of the refusal (the French text shown to the user).
QString litJpeg(const QString& chemin, ImageJpeg& image);
// The same for bytes already read.
QString analyseJpeg(const QByteArray& octets, ImageJpeg& image);

} // namespace oka::pdf

#include "ImageGIF.h"

#include "Fichiers.h"

#include <cstring>

namespace oka {

namespace {

// Row of the image for the r-th row of data of an interlaced frame: every
// eighth row from 0, every eighth from 4, every fourth from 2, every second
// from 1.
int ligneEntrelacee(int r, int h)
{
    const int passes[4][2] = {{0, 8}, {4, 8}, {2, 4}, {1, 2}};
    for (const auto& p : passes) {
        const int n = (h - p[0] + p[1] - 1) / p[1];
        if (r < n)
            return p[0] + r * p[1];
        r -= n;
    }
    return -1;
}

// The frame's data: sub-blocks of at most 255 bytes read as one stream of
// little-endian codes.
class Codes {
public:
    Codes(const uchar* d, qsizetype n, qsizetype pos)
        : d_(d)
        , n_(n)
        , pos_(pos)
    {
    }
    // The next code of `bits` bits; -1 at the end of the data.
    int lit(int bits)
    {
        while (nbits_ < bits) {
            if (bloc_ == 0) {
                if (fini_ || pos_ >= n_ || d_[pos_] == 0) {
                    fini_ = true;
                    return -1;
                }
                bloc_ = d_[pos_++];
            }
            if (pos_ >= n_) {
                fini_ = true;
                return -1;
            }
            acc_ |= quint32(d_[pos_++]) << nbits_;
            nbits_ += 8;
            --bloc_;
        }
        const int code = int(acc_ & ((1u << bits) - 1));
        acc_ >>= bits;
        nbits_ -= bits;
        return code;
    }

private:
    const uchar* d_;
    qsizetype n_;
    qsizetype pos_;
    quint32 acc_ = 0;
    int nbits_ = 0;
    int bloc_ = 0;
    bool fini_ = false;
};

} // namespace

QImage DecodeGIF(const QByteArray& octets)
{
    const auto* d = reinterpret_cast<const uchar*>(octets.constData());
    const qsizetype n = octets.size();
    qsizetype pos = 0;
    const auto reste = [&](qsizetype k) { return n - pos >= k; };
    const auto u16 = [&](qsizetype at) { return int(d[at]) | (int(d[at + 1]) << 8); };
    if (n < 13 || (std::memcmp(d, "GIF87a", 6) != 0 && std::memcmp(d, "GIF89a", 6) != 0))
        return {};
    const int largeur = u16(6), hauteur = u16(8);
    const uchar ecran = d[10];
    pos = 13;
    QRgb globale[256];
    int nGlobale = 0;
    const auto litTable = [&](QRgb* table, int k) {
        if (!reste(3 * qsizetype(k)))
            return false;
        for (int i = 0; i < k; ++i, pos += 3)
            table[i] = qRgb(d[pos], d[pos + 1], d[pos + 2]);
        return true;
    };
    if (ecran & 0x80) {
        nGlobale = 2 << (ecran & 7);
        if (!litTable(globale, nGlobale))
            return {};
    }
    int transparent = -1;
    while (reste(1)) {
        const uchar bloc = d[pos++];
        if (bloc == 0x21) {   // an extension: only the graphic control one matters
            if (!reste(1))
                return {};
            const uchar etiquette = d[pos++];
            for (bool premier = true;; premier = false) {
                if (!reste(1))
                    return {};
                const int t = d[pos++];
                if (t == 0)
                    break;
                if (!reste(t))
                    return {};
                if (etiquette == 0xF9 && premier && t >= 4)
                    transparent = (d[pos] & 1) ? d[pos + 3] : -1;
                pos += t;
            }
            continue;
        }
        if (bloc != 0x2C)   // the trailer before any frame, or not a GIF
            return {};
        if (!reste(10))
            return {};
        const int w = u16(pos + 4), h = u16(pos + 6);
        if (u16(pos) != 0 || u16(pos + 2) != 0 || w != largeur || h != hauteur || w == 0 || h == 0)
            return {};   // a frame smaller than its canvas: the toolkit's reader
        if (qint64(w) * h > 4096 * 4096)
            return {};   // not an interface picture: the toolkit's reader and its limits
        const uchar image = d[pos + 8];
        pos += 9;
        QRgb locale[256];
        const QRgb* table = globale;
        int nTable = nGlobale;
        if (image & 0x80) {
            nTable = 2 << (image & 7);
            if (!litTable(locale, nTable))
                return {};
            table = locale;
        }
        if (nTable == 0 || !reste(1))
            return {};
        QRgb couleurs[256];
        std::memcpy(couleurs, table, sizeof(QRgb) * size_t(nTable));
        if (transparent >= 0 && transparent < nTable)
            couleurs[transparent] = 0;
        const bool entrelacee = image & 0x40;
        const int minimum = d[pos++];
        if (minimum < 2 || minimum > 8)
            return {};

        QImage resultat(w, h, QImage::Format_ARGB32_Premultiplied);
        if (resultat.isNull())
            return {};
        // The string of each code: its last byte, the code before it, its first byte.
        quint16 prefixe[4096];
        quint8 suffixe[4096];
        quint8 initiale[4096];
        quint8 pile[4097];
        const int effacer = 1 << minimum, fin = effacer + 1;
        for (int i = 0; i < effacer; ++i) {
            suffixe[i] = quint8(i);
            initiale[i] = quint8(i);
            prefixe[i] = 0;
        }
        int bits = minimum + 1, suivant = fin + 1, ancien = -1;
        const qint64 total = qint64(w) * h;
        qint64 ecrits = 0;
        int x = 0, rang = 0;
        QRgb* ligne = reinterpret_cast<QRgb*>(resultat.scanLine(entrelacee ? ligneEntrelacee(0, h) : 0));
        Codes codes(d, n, pos);
        for (;;) {
            const int code = codes.lit(bits);
            if (code < 0 || code == fin)
                break;
            if (code == effacer) {
                bits = minimum + 1;
                suivant = fin + 1;
                ancien = -1;
                continue;
            }
            int sp = 0;
            if (ancien < 0) {
                if (code >= effacer)
                    return {};
                pile[sp++] = quint8(code);
            } else {
                int k = code;
                if (code == suivant) {   // the previous string and its own first byte
                    pile[sp++] = initiale[ancien];
                    k = ancien;
                } else if (code > suivant) {
                    return {};
                }
                while (k > fin) {
                    pile[sp++] = suffixe[k];
                    k = prefixe[k];
                }
                if (k >= effacer)
                    return {};
                pile[sp++] = quint8(k);
                if (suivant < 4096) {
                    prefixe[suivant] = quint16(ancien);
                    suffixe[suivant] = pile[sp - 1];
                    initiale[suivant] = initiale[ancien];
                    ++suivant;
                    if (suivant == (1 << bits) && bits < 12)
                        ++bits;
                }
            }
            ancien = code;
            while (sp > 0 && ecrits < total) {
                const int indice = pile[--sp];
                if (indice >= nTable)
                    return {};   // a colour outside the table: the toolkit's reader
                ligne[x] = couleurs[indice];
                ++ecrits;
                if (++x == w && ecrits < total) {
                    x = 0;
                    ++rang;
                    ligne = reinterpret_cast<QRgb*>(resultat.scanLine(entrelacee ? ligneEntrelacee(rang, h) : rang));
                }
            }
        }
        if (ecrits < total)
            return {};   // cut short
        return resultat;
    }
    return {};
}

QPixmap ChargePixmap(const QString& fichier)
{
    QByteArray octets;
    if (!litOctets(fichier, octets))
        return {};
    if (octets.startsWith("GIF8")) {
        const QImage image = DecodeGIF(octets);
        if (!image.isNull())
            return QPixmap::fromImage(image);
    }
    QPixmap p;
    p.loadFromData(octets);
    return p;
}

} // namespace oka

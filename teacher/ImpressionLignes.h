// Printing lines of text: the part of the consultation window that needs Qt's
// printing support. It lives in a module of its own (Impression, a shared
// library in the application folder beside the programs), loaded by the
// first print of a run, so that a program does not load Qt's printing
// support at every start, only when something is printed.
#pragma once

#include <QString>
#include <QStringList>
#include <QtPlugin>

namespace oka {

class ImpressionLignes {
public:
    enum class Issue {
        Imprimee,        // every line printed
        PasImprimante,   // neither a default printer nor OKA_IMPRIMANTE_PDF
        Echec,           // the printer could not be started
    };
    virtual ~ImpressionLignes() = default;

    // Prints `lignes` in order, one printed line each, in Arial 8, on as
    // many pages as they need, on the printer the program prints on: the
    // system's default printer (the document named `document`), or, when the
    // environment variable OKA_IMPRIMANTE_PDF names a file, a PDF file of
    // that name (for checking what would be printed on a computer without a
    // printer).
    virtual Issue imprime(const QStringList& lignes, const QString& document) = 0;
};

} // namespace oka

#define OKA_IMPRESSION_LIGNES_IID "fr.oka6.ImpressionLignes/1"
Q_DECLARE_INTERFACE(oka::ImpressionLignes, OKA_IMPRESSION_LIGNES_IID)

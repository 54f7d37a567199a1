// What every fuzz target shares: a silent seam (every question answered No
// or Cancel, no window ever shown), one scratch folder per process, and the
// check that stops the run when an invariant does not hold.
#pragma once

#include "Interaction.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>

namespace oka::fuzz {

class InteractionSilencieuse : public Interaction {
public:
    Reponse message(QWidget*, const QString&, const QString&, Icone, Boutons boutons) override;
    bool saisie(QWidget*, const QString&, const QString&, QString&, bool) override { return false; }
    QString choisitFichier(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
    QString choisitDossier(QWidget*, const QString&, const QString&) override { return {}; }
    int lance(const QString&) override { return 2; }
    void sablier(bool) override {}
    void evenements() override {}
    int ouvreModal(QDialog*) override { return 0; }
    void montre(QWidget*) override {}
};

// Creates the application object and installs the silent seam (once).
void initialise();

// A scratch folder of this process (ends with '/'), created at the first
// call and removed at exit.
QString dossierTravail();

// Empties `dossier` (recursively) and creates it again. Ends with '/'.
QString dossierVide(const QString& nom);

// Writes bytes to a file, replacing it (plain write: scratch data).
void ecrit(const QString& chemin, const QByteArray& octets);
QByteArray lit(const QString& chemin);

// Every path under `racine` (relative, '/' for folders), sorted.
QStringList arborescence(const QString& racine);

// Stops the run with a message (the input is kept by libFuzzer as a crash).
[[noreturn]] void echec(const char* quoi, const QString& detail = QString());
inline void verifie(bool condition, const char* quoi, const QString& detail = QString())
{
    if (!condition)
        echec(quoi, detail);
}

inline QByteArray octets(const uint8_t* data, size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

// Splits the input at each NUL byte into at most `n` parts (the last part
// keeps the rest). Lets one input carry several files.
QList<QByteArray> parties(const QByteArray& entree, int n);

} // namespace oka::fuzz

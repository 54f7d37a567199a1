// One updater at a time per application folder: the lock MAJ/MAJ_Verrou.dat.
// Several workstations of a network share one application folder, so the
// lock is a file of the folder itself, not of the computer: it is created
// only if it does not exist (exclusive creation), holding a token of this
// run, and read back after a moment, for the share clients that turn an
// exclusive creation into "check, then create" (the token of the other
// workstation is then read). While the run lasts the lock's date is renewed
// every half minute; a lock not renewed for DELAI_PERIME_S (its updater
// ended without removing it: a cut, a crash) is taken over, and so is at
// once a lock of this computer whose process no longer runs.
#pragma once

#include <QString>

namespace oka {

inline const QString NOM_VERROU = QStringLiteral("MAJ_Verrou.dat");

class VerrouMAJ {
public:
    static constexpr int DELAI_PERIME_S = 10 * 60;
    static constexpr int DELAI_RELECTURE_MS = 200;

    // `dossierMAJ` ends with '/'.
    explicit VerrouMAJ(QString dossierMAJ);
    ~VerrouMAJ();   // gives the lock back when held
    VerrouMAJ(const VerrouMAJ&) = delete;
    VerrouMAJ& operator=(const VerrouMAJ&) = delete;

    // True when this run now holds the lock. When another run holds it,
    // false, and occupant() says which workstation.
    bool prend();
    // Renews the lock's date (called every half minute while the run lasts).
    void renouvelle();
    // Gives the lock back (only when it still holds this run's token).
    void rend();

    bool tenu() const { return tenu_; }
    QString occupant() const { return occupant_; }

    // The delay after which a lock counts as abandoned (for tests).
    void fixeDelaiPerime(int secondes) { delaiPerimeS_ = secondes; }

private:
    QString chemin() const;
    QString dossier_;
    QString jeton_;
    QString occupant_;
    bool tenu_ = false;
    int delaiPerimeS_ = DELAI_PERIME_S;
};

} // namespace oka

// Refuses a second running copy of the program on this computer (for this
// user). A copy that crashed leaves a lock that the next start recognises as
// stale and takes over.
#pragma once

#include <QString>
#include <memory>

class QLockFile;

namespace oka {

class VerrouInstance {
public:
    explicit VerrouInstance(const QString& nomProgramme);
    ~VerrouInstance();
    // True when this copy is the only one; the lock is then held until destruction.
    bool prend();
    static QString dossierVerrou();

private:
    std::unique_ptr<QLockFile> verrou_;
};

} // namespace oka

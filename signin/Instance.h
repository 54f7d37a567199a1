// Refuses a second running copy of the program on this computer (for this
// user). A copy that crashed holds nothing: the next start runs.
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
    QString chemin_;
#ifdef Q_OS_UNIX
    int fd_ = -1;
#else
    std::unique_ptr<QLockFile> verrou_;
#endif
};

} // namespace oka

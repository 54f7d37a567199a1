// The count of the file layer's requests (declared in Fichiers.h): every
// open, look, listing, rename, deletion and folder creation of this layer,
// in the whole process and in the observed folder.
#include "Fichiers.h"

#include <QFile>
#include <QMutex>

#include <atomic>
#include <deque>

namespace oka {

// ---------------------------------------------------------------- counts

namespace {

// What this layer asks of the file system, counted in the whole process and
// in the observed folder (the establishment: on a share each of these is a
// round trip). Atomic: the readers of long loops count from their threads.
struct Compteurs {
    std::atomic<qint64> v[int(OperationFichier::Nombre)] = {};
};
Compteurs g_tout, g_observe;

std::atomic<const QByteArray*> g_dossierObserve{nullptr};

} // namespace

void compteOperation(OperationFichier op, const QByteArray& chemin)
{
    g_tout.v[int(op)].fetch_add(1, std::memory_order_relaxed);
    const QByteArray* d = g_dossierObserve.load(std::memory_order_acquire);
    if (d && !d->isEmpty() && chemin.startsWith(*d))
        g_observe.v[int(op)].fetch_add(1, std::memory_order_relaxed);
}

void compteOperation(OperationFichier op, const QString& chemin)
{
    compteOperation(op, QFile::encodeName(chemin));
}

void observeDossier(const QString& dossier)
{
    // Kept for the whole run (a folder is observed once or twice per run):
    // readers of other threads may still hold the previous one.
    static std::deque<QByteArray> gardes;
    static QMutex m;
    QMutexLocker verrou(&m);
    gardes.push_back(QFile::encodeName(dossier));
    g_dossierObserve.store(&gardes.back(), std::memory_order_release);
}

CompteFichiers compteFichiers(bool observe)
{
    const Compteurs& c = observe ? g_observe : g_tout;
    CompteFichiers r;
    r.ouvertures = c.v[int(OperationFichier::Ouverture)].load();
    r.etats = c.v[int(OperationFichier::Etat)].load();
    r.listages = c.v[int(OperationFichier::Listage)].load();
    r.renommages = c.v[int(OperationFichier::Renommage)].load();
    r.suppressions = c.v[int(OperationFichier::Suppression)].load();
    r.creations = c.v[int(OperationFichier::CreationDossier)].load();
    return r;
}

CompteFichiers CompteFichiers::operator-(const CompteFichiers& a) const
{
    CompteFichiers r;
    r.ouvertures = ouvertures - a.ouvertures;
    r.etats = etats - a.etats;
    r.listages = listages - a.listages;
    r.renommages = renommages - a.renommages;
    r.suppressions = suppressions - a.suppressions;
    r.creations = creations - a.creations;
    return r;
}

QString CompteFichiers::texte() const
{
    return QStringLiteral("%1 opérations (ouvertures %2, états %3, listages %4, renommages %5, suppressions %6, "
                          "dossiers créés %7)")
        .arg(total()).arg(ouvertures).arg(etats).arg(listages).arg(renommages).arg(suppressions).arg(creations);
}

} // namespace oka

#include "Reparations.h"

#include "Contexte.h"
#include "Enregistrement.h"
#include "Fichiers.h"
#include "IndexQuestionnaires.h"
#include "Interaction.h"
#include "NouvelleAnnee.h"

#include <QFile>

#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#endif

namespace oka {

namespace {

const QString kInstallees = QStringLiteral("MAJ_Installees.dat");

// The modification time of a path in nanoseconds, or -1 when it is not there.
qint64 dateDe(const QString& chemin)
{
    compteOperation(OperationFichier::Etat, chemin);
#ifdef Q_OS_UNIX
    struct stat st;
    if (::stat(QFile::encodeName(chemin).constData(), &st) != 0)
        return -1;
    return qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
#else
    const QFileInfo fi(chemin);
    return fi.exists() ? fi.lastModified().toMSecsSinceEpoch() * 1000000 : -1;
#endif
}

// index.txt dated now, after its folder changed by its own writing, so that
// a share slow to sync it is not taken for a folder changed after it.
void dateMaintenant(const QString& chemin)
{
    compteOperation(OperationFichier::Etat, chemin);
#ifdef Q_OS_UNIX
    ::utimensat(AT_FDCWD, QFile::encodeName(chemin).constData(), nullptr, 0);
#else
    QFile f(chemin);
    if (f.open(QIODevice::ReadWrite))
        f.setFileTime(QDateTime::currentDateTime(), QFileDevice::FileModificationTime);
#endif
}

} // namespace

RaisonIndex IndexARefaire(const Contexte& ctx)
{
    const QString dossier = ctx.dossierExercices;
    if (presentDansDossier(dossier, TEMOIN_RECONSTRUCTION_INDEX))
        return RaisonIndex::ReconstructionInterrompue;
    const qint64 index = dateDe(cheminIndex(ctx));
    if (index < 0)
        return listeFichiers(dossier, QStringLiteral("oka6_????.zip")).isEmpty() ? RaisonIndex::Aucune
                                                                               : RaisonIndex::IndexAbsent;
    // An absent list of installed updates known from the sweep's listing of
    // MAJ/ costs no look.
    if (presenceConnue(ctx.dossierMAJ, kInstallees) != 0 && dateDe(resoutNom(ctx.dossierMAJ, kInstallees)) > index)
        return RaisonIndex::MisesAJourPlusRecentes;
    if (dateDe(dossier) > index + qint64(MARGE_INDEX_S) * 1000000000)
        return RaisonIndex::DossierPlusRecent;
    return RaisonIndex::Aucune;
}

RaisonIndex RepareIndex(const Contexte& ctx)
{
    const RaisonIndex r = IndexARefaire(ctx);
    if (r == RaisonIndex::Aucune)
        return r;
    // A questionnaires folder this account may not write to (an installation
    // read-only for it) would be read whole at every start for an index that
    // cannot be written: it is left to an account that can.
    compteOperation(OperationFichier::Etat, ctx.dossierExercices);
    if (!QFileInfo(ctx.dossierExercices).isWritable())
        return r;
    if (ReconstruitIndex(ctx)) {
        dateMaintenant(cheminIndex(ctx));
        if (r == RaisonIndex::ReconstructionInterrompue)
            supprimeFichier(resoutNom(ctx.dossierExercices, TEMOIN_RECONSTRUCTION_INDEX));
    }
    return r;
}

void RepareAuDemarrage(const Contexte& ctx, QWidget* parent)
{
    RepareIndex(ctx);
    const RepriseNouvelleAnnee annee = ReprendNouvelleAnnee(ctx);
    if (annee.etat == RepriseNouvelleAnnee::Aucune)
        return;
    const bool bien = annee.etat == RepriseNouvelleAnnee::Terminee || annee.etat == RepriseNouvelleAnnee::Abandonnee;
    ui().message(parent, Contexte::titrePrincipal(), MessageReprise(annee),
                 bien ? Icone::Information : Icone::Avertissement, Boutons::Ok);
}

} // namespace oka

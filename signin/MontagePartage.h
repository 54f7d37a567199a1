// What the mount under the establishment folder promises to several
// workstations, from the system's table of mounts.
#pragma once

#include <QString>

namespace oka {

// The mount that holds `dossier`, as the table of mounts describes it.
struct Montage {
    QString point;      // where it is mounted; empty when none was found
    QString type;       // "fuse.rclone", "cifs", "ext4"...
    QString source;
    QString options;    // the file system's own options
};

// The mount holding `dossier` in a table of mounts in the format of
// /proc/self/mountinfo (the longest mount point that contains it).
Montage MontageDe(const QString& dossier, const QByteArray& tableMontages);

// Why several workstations cannot share an establishment folder safely on
// this mount: empty when nothing is known against it. `commande` is the
// command line of the process serving a FUSE mount, when it is known (its
// arguments separated by NUL bytes), for the clients whose options are
// only there.
//
// Known unsafe: rclone's mount with a file cache (--vfs-cache-mode other
// than off: a record is uploaded seconds after it is closed, and its own
// copy read back meanwhile) or with a folder cache (--dir-cache-time other
// than 0, the default being minutes: a record another workstation created
// is not seen, and is overwritten); the kernel's SMB client with
// cache=loose. rclone's mount whose command line cannot be read counts as
// unsafe too (its defaults are).
QString DefautDuMontage(const Montage& m, const QByteArray& commande);

// The warning the program gives at start when the establishment folder lies
// on a mount known to be unsafe (empty otherwise): reads the table of
// mounts once, and for rclone the command line of its process.
QString AvertissementMontage(const QString& dossierEtablissement);

} // namespace oka

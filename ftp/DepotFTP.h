// Sending a file to the depot server (questionnaire sharing, the anonymised
// results export). The connection parameters come from rw_ftp.dat.
#pragma once

#include <QString>

class QWidget;

namespace oka {

class Contexte;

// Sends the file `cheminLocal` into the remote folder `dossierDistant` of the
// depot server, under the local file's name, and reports the outcome to the
// user itself (success or the failure's message). The caller waits for the
// end; the window keeps repainting meanwhile. True when the file was sent.
bool DeposeFichier(const Contexte& ctx, QWidget* parent, const QString& dossierDistant,
                   const QString& cheminLocal);

} // namespace oka

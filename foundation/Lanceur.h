// File and folder pickers, and the document launcher.
#pragma once

#include <QString>

class QWidget;

namespace oka {

// Asks the user for one file to open.
class OPenDialog3 {
public:
    QString InitDir;
    QString FileName;
    QWidget* hwnd = nullptr;
    QString Title;
    // "description|pattern|..." as given; FiltreNul() gives the NUL form.
    QString Filter;
    QString FiltreNul() const;
    bool IsWindowsNT() const;
    bool ShowOpen();
};

// The chosen folder without a final '/', or the empty text on cancel.
QString ChoisitDossier(const QString& titre, QWidget* proprietaire, const QString& dossierInitial);

// Opens a document, program or web address; reports a failure in French
// ("OKA6 - Problème"). Returns the launcher's result code.
int LanceDocument(const QString& cible);

// The French text for a launcher result code.
QString TexteErreurLancement(int code);

} // namespace oka

// Sending a file to the depot server (questionnaire sharing, the anonymised
// results export). The connection parameters come from rw_ftp.dat.
#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QProgressBar;
class QPushButton;
class QWidget;

namespace oka {

class Contexte;

// Sends the file `cheminLocal` into the remote folder `dossierDistant` of the
// depot server, under the local file's name, and reports the outcome to the
// user itself (success or the failure's message, which gives the reason in
// French after the error number). Meanwhile the small window Transfert_FTP
// shows what is under way with a progress bar and its "&Annuler" button
// (Escape too), which stops the transfer within a second; the caller's
// window keeps repainting. True when the file was sent.
bool DeposeFichier(const Contexte& ctx, QWidget* parent, const QString& dossierDistant,
                   const QString& cheminLocal);

// The French reason of a transfer's error code, as a sentence ("Le serveur
// ne répond pas (délai dépassé).").
QString RaisonFTP(const QString& description);

// The transfer window: a line of state, a progress bar (busy while
// connecting), the stop button.
class Transfert_FTP : public QDialog {
    Q_OBJECT
public:
    Transfert_FTP(const Contexte& ctx, QWidget* parent, const QString& titre);

    void fixeEtat(const QString& texte);
    // Busy bar when `total` < 0, else `faits` of `total` bytes.
    void fixeProgression(qint64 faits, qint64 total);

    QLabel* etat() const { return etat_; }
    QProgressBar* barre() const { return barre_; }
    QPushButton* annuler() const { return annuler_; }

protected:
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    QLabel* etat_ = nullptr;
    QProgressBar* barre_ = nullptr;
    QPushButton* annuler_ = nullptr;
};

} // namespace oka

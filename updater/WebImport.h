// The download window "Download FTP": a running report of the connection to
// the depot server and of the downloads into MAJ/, a warning while the
// transfer lasts, and one button at a time: Btn_Connecter, then Btn_Fermer.
#pragma once

#include "Journal.h"
#include "Telechargement.h"

#include <QDialog>

class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace oka {

class Contexte;

class WebImport : public QDialog {
    Q_OBJECT
public:
    // `parametres`: the download parameters record (Telechargement.h).
    WebImport(const Contexte& ctx, const QString& parametres, QWidget* parent = nullptr,
              Horloge horloge = horlogeSysteme());
    ~WebImport() override;

    // ActualiseEtat: appends a line break and the line to the report, shows
    // the last line, lets the window repaint; with `journal`, also appends
    // the line to the log of the year.
    void ActualiseEtat(const QString& ligne, bool journal);

    // Btn_Connecter.
    void connecte();

    bool succes() const { return succes_; }
    const QList<RefusMAJ>& refus() const { return refus_; }
    bool reglageFautif() const { return reglageFautif_; }

    // Other time limits than the ones derived from the sizes (for tests).
    void fixeDelais(int parFichierS, int totalS)
    {
        delaiFichierS_ = parFichierS;
        delaiTotalS_ = totalS;
    }
    QString rapport() const;
    const Journal& log() const { return log_; }

protected:
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void done(int r) override;

private:
    const Contexte& ctx_;
    QString parametres_;
    Journal log_;
    QPlainTextEdit* saisieEtat_ = nullptr;
    QLabel* etiq_ = nullptr;
    QPushButton* btnConnecter_ = nullptr;
    QPushButton* btnFermer_ = nullptr;
    QPushButton* btnArreter_ = nullptr;
    Telechargement* telechargement_ = nullptr;   // while a run lasts
    int delaiFichierS_ = 0;
    int delaiTotalS_ = 0;
    QListWidget* listeMAJEffectuees_ = nullptr;
    QListWidget* listeMAJ_ = nullptr;
    bool succes_ = false;
    bool reglageFautif_ = false;
    QList<RefusMAJ> refus_;
    bool occupe_ = false;
    bool fermee_ = false;
};

// Prepares the download parameters from rw_ftp.dat and shows WebImport
// modally; returns when it is closed. `automatique`: the window connects at
// once and closes itself at the end.
// What the download did, for the start window.
struct BilanTelechargement {
    bool succes = false;
    bool reglageFautif = false;
    QList<RefusMAJ> refus;
};
BilanTelechargement MontreTelechargement(Contexte& ctx, QWidget* parent, Horloge horloge = horlogeSysteme(),
                                         bool automatique = false);

} // namespace oka

// The updater's start window: an introduction, a status line, a progress bar
// and the button that fetches the new update archives (the download window)
// and then installs them.
#pragma once

#include "Installation.h"
#include "Journal.h"

#include <QDialog>
#include <functional>

class QFrame;
class QLabel;
class QListWidget;
class QPushButton;

namespace oka {

class Contexte;

// Removes from `dossier` (ends with '/') the copies that an interrupted
// replacement of a file left beside it under its name followed by a dot and
// six letters or digits, older than a minute. Returns how many.
int BalayeCopiesInterrompues(const QString& dossier);

class Depart_MAJ : public QDialog {
    Q_OBJECT
public:
    explicit Depart_MAJ(Contexte& ctx, QWidget* parent = nullptr, Horloge horloge = horlogeSysteme());

    // Start: creates MAJ/Tampon/. False when it could not be created.
    bool demarre();

    // True once the script loader failed: the program ends.
    bool arret() const { return arret_; }

    // Btn_Rechercher.
    void recherche();

    // Unattended run: the download window connects and closes by itself.
    void fixeAutomatique(bool a) { automatique_ = a; }

protected:
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void largeurBarre(double largeur);
    void montreRefus(const QList<RefusMAJ>& refus);

    Contexte& ctx_;
    Horloge horloge_;
    QLabel* etiqCommentaire_ = nullptr;
    QLabel* etiq_ = nullptr;
    QFrame* barreMax_ = nullptr;
    QFrame* barreProgression_ = nullptr;
    QLabel* etiqRefus_ = nullptr;   // the archives refused, and why
    QPushButton* btnRechercher_ = nullptr;
    QPushButton* btnQuitter_ = nullptr;
    QListWidget* listeFichiers_ = nullptr;
    QListWidget* listeMAJ_ = nullptr;
    QListWidget* listeMAJEffectuees_ = nullptr;
    QListWidget* listeTriee_ = nullptr;
    bool occupe_ = false;
    bool arret_ = false;
    bool automatique_ = false;
};

} // namespace oka

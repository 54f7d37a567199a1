// The questionnaire management window: the teacher's view of the library.
// It lists every line of the index in one of five sort orders (fixed-width
// Courier New columns, the first column being the sort key), shows the
// selected questionnaire as a sheet, its cover or its questions, and offers
// create, modify (in the editor), delete, share to the depot server, index
// rebuild, the book list and sheet exports, the per-question statistics and
// the library count (F6).
//
// Saving after the editor: the buffer is packed into a new archive written
// beside the stored one ("oka6_XXXX.zip.nouveau"), checked, synced, and only
// then put in its place in one rename; a failed packing leaves the stored
// archive and the index as they were and says so.
#pragma once

#include "Bibliotheque.h"

#include <QDialog>
#include <QString>

class QCheckBox;
class QFrame;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace oka {

class Contexte;

// Packs the buffer folder into the archive `nomArchive` of the questionnaires
// folder without ever losing the stored one: the new archive is written
// beside it under nomArchive + ".nouveau", checked (it must read back with
// its questions.txt), synced, then renamed over the stored one. Returns
// false, leaving the stored archive untouched and no scratch file behind,
// when any step fails.
bool RemplaceArchiveParTampon(const Contexte& ctx, const QString& nomArchive);

class Gestion_Questionnaires : public QDialog {
    Q_OBJECT
public:
    explicit Gestion_Questionnaires(Contexte& ctx, QWidget* parent = nullptr);

    Tri tri() const;
    // The archive of the selected item, or empty.
    QString archiveSelectionnee() const;
    // Selects the item of that archive (none when absent) and refreshes.
    void selectionne(const QString& nomArchive);

    // The buttons' handlers, public for those that drive the window.
    void remplis();
    void detail();
    // The enabling rules and the count label, without touching the buffer.
    void majBoutons();
    void cree();
    void modifie();
    void supprime();
    void partage();
    void indexe();
    void exporteListe();
    void exporteFiche();
    void statistiques();
    void compte();

    // The progress bar: `fait` of `total` done (total 0: reset to width 1).
    void progression(int fait, int total);
    int largeurBarre() const;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void construit();
    // Saving the buffer as an archive, with its index update code.
    void sauveTampon(const QString& code, const QString& nomArchive);
    void ouvreEditeur(const QString& nomArchive, bool nouveau);
    void activeFenetre(bool actif);

    Contexte& ctx_;
    bool confirmeSuppression_ = true;
    Questionnaire charge_;   // questions.txt of the selection, as last unpacked

    QListWidget* liste_ = nullptr;          // Liste_Questionnaires
    QRadioButton* tris_[NB_TRIS] = {};      // Option_Tri(0..4)
    QRadioButton* details_[4] = {};         // Option_Detail(0..3)
    QCheckBox* corrige_ = nullptr;          // Coche_AvecCorrige
    QPlainTextEdit* fiche_ = nullptr;       // Fiche
    QLabel* illustration_ = nullptr;        // Illustration
    QFrame* cadre_ = nullptr;               // CadreIllustration
    QLabel* apercu_ = nullptr;              // apercu
    QLabel* nomFic_ = nullptr;              // etiq_nomfic
    QLabel* nb_ = nullptr;                  // Etiq_Nb
    QFrame* barre_ = nullptr;               // Barre
    QFrame* barreExt_ = nullptr;            // barre_ext
    QListWidget* fichiers_ = nullptr;       // Liste_fichiers (hidden)
    QPushButton* creer_ = nullptr;          // Btn_EditeurNouveau
    QPushButton* modifier_ = nullptr;       // Btn_Editeur
    QPushButton* supprimer_ = nullptr;      // Btn_Supprimer
    QPushButton* partager_ = nullptr;       // Btn_Partager
    QPushButton* compiler_ = nullptr;       // Btn_Compiler
    QPushButton* imprimerListe_ = nullptr;  // Btn_ImprimerListe
    QPushButton* imprimerFiche_ = nullptr;  // Btn_ImprimerFiche
    QPushButton* bilan_ = nullptr;          // Btn_BilanQuestionnaire
    QPushButton* quitter_ = nullptr;        // Btn_Quitter
};

} // namespace oka

// The sign-in window: the current group's name and its 36 name plates. It is
// the program's start window: loading it prepares the whole program, closing
// it ends the program.
#pragma once

#include "Groupes.h"
#include "Programmes.h"   // NomExecutable, RemplaceActualiseur

#include <QAbstractButton>
#include <QColor>
#include <QDialog>
#include <QDateTime>
#include <memory>

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QAction;

namespace oka {

class Contexte;
class BoutonImage;
class VerrouInstance;

// One name plate: a flat label-like button, so that a screen reader can name
// and press it. It is checked exactly while it is the selected pupil's
// plate, which a screen reader says as its state; a press alone does not
// check it. Space on a free plate does not press it (see espaceLibre).
class PlaqueNom : public QAbstractButton {
    Q_OBJECT
public:
    PlaqueNom(int index, QWidget* parent);
    int index() const { return index_; }
    void setCouleurs(const QColor& fond, const QColor& texte);
    QColor fond() const { return fond_; }
    QColor couleurTexte() const { return texte_; }
    QSize sizeHint() const override;
    // Room above and below the name (smaller on a small screen).
    void setMargeVerticale(int m) { marge_ = m; updateGeometry(); }

signals:
    void clicDroit(int index);
    void survol(int index);
    // Space on a free plate: a plate is reserved by Return (or a click),
    // never by the Space of a pupil crossing the grid.
    void espaceLibre(int index);

protected:
    void paintEvent(QPaintEvent*) override;
    void keyPressEvent(QKeyEvent* e) override;
    void nextCheckState() override {}
    void mousePressEvent(QMouseEvent* e) override;
    void enterEvent(QEnterEvent* e) override;

private:
    int index_;
    int marge_ = 10;
    QColor fond_;
    QColor texte_;
};

// The next update reminder: due (true) when a stored date has passed; the
// next date is then stored. A first run only stores the next date.
bool RappelMiseAJourDu(const Contexte& ctx, const QDateTime& maintenant);
// The next reminder date for a given day.
QDate ProchainRappel(const QDate& aujourdhui);

// What a pupil is told when a free plate cannot be reserved because of the
// system's error `erreur` (a folder protected against writing, a full disk);
// empty when the refusal needs no word (the slot was taken meanwhile).
QString RefusInscription(int erreur);

// The property of a plate that says whether its pupil's record holds result
// entries (the results button is shown for him), set when the grid is filled.
inline constexpr const char* PROPRIETE_RESULTATS = "resultats";

class Choix_Eleve : public QDialog {
    Q_OBJECT
public:
    explicit Choix_Eleve(Contexte& ctx, QWidget* parent = nullptr);
    ~Choix_Eleve() override;

    // The start-up sequence. False: the program must end now.
    bool demarre();

    // State of the window.
    int groupeCourant() const { return groupe_; }
    int eleveSelectionne() const { return eleve_; }
    QString fichierEleve() const { return fichierEleve_; }
    const Groupe& groupe() const { return infoGroupe_; }
    bool professeurConnecte() const;
    QString motPasseProfesseur() const { return motPasseProf_; }
    Contexte& contexte() { return ctx_; }

    // Operations other windows rely on.
    void RemplitGrille();
    void Rafraichit();
    bool AccesEleve();
    bool AccesProfesseur();
    // Settings and display set-up (after start-up and after the teacher menu).
    void reinitialise();
    // Closes the name entry if it is open (saving or deleting as it says).
    void fermeSaisie();
    // The shutdown sequence before the window closes.
    void arret();
    // Ends the program at once, without the shutdown sequence (no updater
    // swap, no update reminder): after a new school year or the updater
    // start confirmed in the teacher menu.
    void termine();

    // Name of the selected pupil's plate, its progress code.
    QString nomSelectionne() const;
    QString codeSelectionne() const;
    // Sets the selected plate's progress code (after the quiz or book choice).
    void setCodeSelectionne(const QString& code);
    // The grid of plates and the edit menu, for those that drive the window.
    PlaqueNom* plaque(int i) const { return plaques_[i]; }
    QMenu* menuEdition() const { return menu_; }
    // The reading to do has to be read again (a modal window used the buffer).
    void oublieLecture() { lectureAffichee_.clear(); }

    // Centres the container of the plates in the window.
    void centre();

protected:
    void resizeEvent(QResizeEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void reject() override;
    bool eventFilter(QObject* o, QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    void construit();
    void montreAPropos();
    void clicPlaque(int i);
    void survolPlaque(int i);
    void clicDroitPlaque(int i);
    void modifierNom();
    void supprimerNom();
    void SuppressionEleve();
    void prepareSaisie();
    void ouvreSaisie(int i, bool avecNom);
    void deplaceSaisie(int pas);
    bool deplaceFocusPlaque(int cle);
    void arretTabulation(int i);
    void placeArretTabulation();
    void espaceSurPlaceLibre(int i);
    void nommePlaque(int i);
    void groupePrecedent();
    void groupeSuivant();
    void changeGroupe(int nouveau);
    void travailler();
    void changer();
    void bilan();
    void parametrer();
    void touche(int cle, bool& avale);
    void afficheLecture();
    void ajusteLecture();
    void afficheNomGroupe();
    void connecteEleve(const QString& id, const QString& legende);
    void deconnecte();
    bool demandeMotPasse(const QString& requete, QString& reponse);

    Contexte& ctx_;
    std::unique_ptr<VerrouInstance> verrou_;

    // State kept by the main window.
    int groupe_ = 0;
    int eleve_ = -1;
    QString fichierEleve_;
    Groupe infoGroupe_;
    bool autoInscription_ = true;
    bool creerGroupes_ = false;
    QString motPasseProf_;
    int saisieOuverte_ = -1;   // slot under the name entry, -1 when hidden
    QString lectureAffichee_;  // what the reading display last unpacked
    bool arrete_ = false;
    bool aproposAttendu_ = false;   // the start-up's about box, shown after the first paint

    QFrame* support_ = nullptr;
    QLabel* nomGroupe_ = nullptr;
    PlaqueNom* plaques_[36] = {};
    QWidget* grille_ = nullptr;
    QLineEdit* saisie_ = nullptr;
    QLabel* indiceNom_ = nullptr;   // Etiq_IndiceNom: what the name entry refused or changed
    QCheckBox* deconnexion_ = nullptr;
    BoutonImage* precedent_ = nullptr;
    BoutonImage* suivant_ = nullptr;
    BoutonImage* parametrer_ = nullptr;
    BoutonImage* travailler_ = nullptr;
    BoutonImage* bilan_ = nullptr;
    BoutonImage* changer_ = nullptr;
    BoutonImage* quitter_ = nullptr;
    BoutonImage* logo_ = nullptr;
    QLabel* commentaire_ = nullptr;
    QFrame* cadre_ = nullptr;
    QLabel* illustration_ = nullptr;
    QLabel* apercu_ = nullptr;
    QMenu* menu_ = nullptr;
    QAction* modifier_ = nullptr;
    QAction* supprimer_ = nullptr;
};

} // namespace oka

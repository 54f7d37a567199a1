// Every window of the two programs, each opened on a small prepared
// installation (a group, a pupil with results, a questionnaire in the library
// and unpacked in the buffer), for the checks that apply to all of them:
// keyboard, accessible names, window frames and screen placement.
#pragma once

#include "DossierTest.h"
#include "Interaction.h"

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace oka::test {

struct FenetreCatalogue {
    QString nom;   // the window's objectName
    std::function<std::unique_ptr<QDialog>(Contexte&)> ouvre;
    // Described without minimise and maximise boxes, and without close box.
    bool sansReduction = true;
    bool sansFermeture = false;
};

// The group "00" ("Classe de CE1 B - Mme Bernadette Lefebvre-Dupontel"), the
// pupil 0000 "Léa" with two results and chapter 1 of oka6_AB12.zip to read,
// the questionnaire in the library, its index and the buffer.
void PrepareInstallation(DossierTest& d);

// Every window but the sign-in window (opened by its own start-up).
QList<FenetreCatalogue> Catalogue();

// A seam that answers every question by its safe default (Non, Annuler, Ok),
// opens no nested window, and notes the texts shown: the windows opened here
// are looked at, not used.
class InteractionMuette : public Interaction {
public:
    InteractionMuette();
    ~InteractionMuette() override;
    QStringList textes;
    Reponse message(QWidget*, const QString&, const QString& texte, Icone, Boutons boutons) override;
    bool saisie(QWidget*, const QString&, const QString& invite, QString&, bool) override;
    QString choisitFichier(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
    QString choisitDossier(QWidget*, const QString&, const QString&) override { return {}; }
    int lance(const QString& cible) override;
    void sablier(bool) override {}
    void evenements() override {}
    int ouvreModal(QDialog* fenetre) override;
    void montre(QWidget* fenetre) override;

private:
    Interaction* precedente_ = nullptr;
};

} // namespace oka::test

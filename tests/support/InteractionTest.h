// The test double of the interaction seam. Every call is recorded; message
// boxes and input boxes answer from a queue the test fills beforehand; a call
// nobody expected fails the test. Modal windows are driven by a handler the
// test registers for the window's objectName: the window is shown offscreen,
// the handler acts on it (clicks, typing, nested answers) and closes it.
#pragma once

#include "ImpressionQt.h"
#include "Interaction.h"

#include <QDialog>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>
#include <gtest/gtest.h>

namespace oka::test {

struct Appel {
    QString genre;   // "message", "saisie", "fichier", "dossier", "lance", "modal", "montre"
    QString titre;
    QString texte;   // message text, input prompt, target, or window objectName
    Icone icone = Icone::Aucune;
    Boutons boutons = Boutons::Ok;
};

class InteractionTest : public Interaction {
public:
    InteractionTest();   // installs itself
    ~InteractionTest() override;   // restores the previous seam; fails on unused answers

    // Expected message box: the text must match exactly (title and icon are
    // checked when given). The answer is returned.
    InteractionTest& attendMessage(const QString& texte, Reponse reponse = Reponse::Ok);
    InteractionTest& attendMessage(const QString& titre, const QString& texte, Icone icone,
                                   Boutons boutons, Reponse reponse);
    // Expected input box: answers `valeur`, or cancels when `annule`.
    InteractionTest& attendSaisie(const QString& invite, const QString& valeur, bool annule = false);
    // Expected pickers: the path returned (empty: cancelled).
    InteractionTest& attendFichier(const QString& chemin);
    InteractionTest& attendDossier(const QString& chemin);
    // Result code of the next launches (default 42: success).
    InteractionTest& codeLancement(int code);

    // Handler for the modal window of that objectName. The handler receives
    // the shown window; when it returns, a window still open is closed with
    // QDialog::Rejected. Handlers stay registered until replaced.
    using Pilote = std::function<void(QDialog*)>;
    void pilote(const QString& nomFenetre, Pilote p);
    void retirePilote(const QString& nomFenetre);

    // Everything that happened, in order.
    const QList<Appel>& appels() const { return appels_; }
    QStringList messages() const;   // texts of the message boxes shown
    QStringList lancements() const; // targets launched
    int sabliers() const { return sablier_; }   // hourglass depth now
    bool resteAttentes() const;

    Reponse message(QWidget* parent, const QString& titre, const QString& texte, Icone icone,
                    Boutons boutons) override;
    bool saisie(QWidget* parent, const QString& titre, const QString& invite, QString& valeur,
                bool masque) override;
    QString choisitFichier(QWidget* parent, const QString& titre, const QString& dossierInitial,
                           const QString& filtre) override;
    QString choisitDossier(QWidget* parent, const QString& titre,
                           const QString& dossierInitial) override;
    int lance(const QString& cible) override;
    void sablier(bool actif) override;
    void evenements() override;
    int ouvreModal(QDialog* fenetre) override;
    void montre(QWidget* fenetre) override;

private:
    struct Attente {
        QString genre;
        QString titre;
        bool titreVerifie = false;
        QString texte;
        Icone icone = Icone::Aucune;
        bool iconeVerifiee = false;
        Boutons boutons = Boutons::Ok;
        bool boutonsVerifies = false;
        Reponse reponse = Reponse::Ok;
        QString valeur;
        bool annule = false;
    };
    Attente prochaine(const QString& genre, const QString& description);

    Interaction* precedente_ = nullptr;
    QList<Attente> attentes_;
    QList<Appel> appels_;
    QMap<QString, Pilote> pilotes_;
    int codeLancement_ = 42;
    int sablier_ = 0;
};

// Finds a child widget by objectName (exact), failing the test when absent.
template <typename T>
T* enfant(QObject* parent, const QString& nom)
{
    T* w = parent->findChild<T*>(nom);
    if (!w) {
        ADD_FAILURE() << "contrôle introuvable : " << nom.toStdString();
    }
    return w;
}

} // namespace oka::test

// What the sign-in window's files share: its colours, its title, its
// questions and the longest name of a plate. Private to signin/Choix_Eleve*.
#pragma once

#include "Contexte.h"
#include "Interaction.h"

#include <QColor>
#include <QString>

namespace oka::accueil {

inline const QColor kFondActif(240, 255, 255);
inline const QColor kTexteActif(0, 0, 192);
inline const QColor kFondSelection(128, 128, 255);
inline const QColor kTexteSelection(240, 255, 255);
inline const QColor kFondFenetre(250, 250, 250);
// The longest name a plate takes (the name entry's limit).
inline constexpr int LONGUEUR_NOM = 14;

inline QString titre()
{
    return Contexte::titrePrincipal();
}

inline Reponse question(QWidget* w, const QString& texte)
{
    return ui().message(w, titre(), texte, Icone::Question, Boutons::OuiNon);
}

// A question whose "Oui" loses a pupil's work: Enter answers "Non".
inline Reponse questionDestructive(QWidget* w, const QString& texte)
{
    return ui().message(w, titre(), texte, Icone::Question, Boutons::OuiNonDefautNon);
}

} // namespace oka::accueil

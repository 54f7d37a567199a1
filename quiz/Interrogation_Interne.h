// What the quiz window's files share: the button's tags and the states an
// answer button tells a screen reader. Private to quiz/Interrogation*.
#pragma once

#include <QString>

namespace oka::quiz {

inline const QString kVerifier = QStringLiteral("Vérifier");

// The states an answer button tells a screen reader, after the answer's text.
inline const QString kNonSelectionnee = QStringLiteral("non sélectionnée");
inline const QString kSelectionnee = QStringLiteral("sélectionnée");
inline const QString kPossible = QStringLiteral("réponse possible");
inline const QString kBonne = QStringLiteral("bonne réponse");
inline const QString kMauvaise = QStringLiteral("mauvaise réponse");
inline const QString kOubliee = QStringLiteral("réponse oubliée");
inline const QString kSuite = QStringLiteral("Suite");
inline const QString kFermer = QStringLiteral("Fermer");

} // namespace oka::quiz

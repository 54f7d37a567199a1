// The one check of every text box whose value is stored. As they are typed
// or pasted, it refuses the characters a Windows-1252 file cannot hold (they
// would be written as '?') and the characters the record format gives a
// meaning to in that field, and shows a short French hint beside the box.
//
// What each kind of field refuses:
// - every field: characters without a Windows-1252 byte (a lone half of a
//   surrogate pair included, so "🙂" goes whole), control characters, and
//   the line break except in a box of several lines;
// - Valeur (a value written after its key in a tagged record: pupil names,
//   group names, folders, depot-server parameters): also '[' and ']', which
//   open and close keys: "Zaz[_AFA]" would be found as the key [_AFA];
// - ValeurSurUneLigne (a value written on one line where '|' is read back
//   as a line break or a field separator: the questionnaire editor's
//   fields): also '|';
// - MotPasse (a password: only its scrambled form is written): only the
//   characters without a Windows-1252 byte and control characters;
// - Nom (a pupil's name, typed by a child on a name plate): what
//   ValeurSurUneLigne refuses and '#', so that the busy marker of a
//   reserved plate ("##occupé##") can never be typed as a name. A letter
//   Windows-1252 cannot hold is written as its nearest letter that it can
//   ("Ł" becomes "L", "ș" becomes "s"), and the child is told so; a sign
//   without such a letter is refused.
// The group name keeps '|': in the group record it is the line break of a
// long name on the sign-in window, which the teacher writes on purpose.
//
// Values read from files stay as they are: a box filled through
// ChargeSaisie() keeps what the file held, refused characters included, and
// only refuses new ones.
#pragma once

#include <QChar>
#include <QString>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QWidget;

namespace oka {

enum class GenreSaisie { Valeur, ValeurSurUneLigne, MotPasse, Nom };

// Whether `c` may be typed in a field of that kind (`multiLigne`: a box of
// several lines, where the line break is allowed).
bool CaractereAdmis(QChar c, GenreSaisie genre = GenreSaisie::Valeur, bool multiLigne = false);
// `t` without the characters that may not be typed there.
QString TexteAdmis(const QString& t, GenreSaisie genre = GenreSaisie::Valeur, bool multiLigne = false);
// The hint shown when a character is refused.
QString IndiceSaisie(GenreSaisie genre);

// The nearest letter Windows-1252 can hold for a character it cannot
// ("Ł" -> "L", "ș" -> "s", "ǘ" -> "ü", "ﬁ" -> "fi"); empty when there is none
// (an emoji, a letter of another alphabet).
QString LettreProche(char32_t c);
// `t` with each such character replaced by its nearest letter (those
// without one are kept, for the check to refuse).
QString AvecLettresProches(const QString& t);
// The hint of a replaced letter, and of a name too long.
QString IndiceLettreRemplacee(const QString& avant, const QString& apres);
QString IndiceNomTropLong(int longueurMax);

// Installs the check on a box. The hint goes into `indice` when given (a
// label the window keeps beside the box), otherwise it shows as a tip just
// under the box; in both cases the box's "indiceSaisie" property holds the
// hint while it shows. The hint goes after 8 seconds. A label whose
// property "masqueSiVide" is true is shown with the hint and hidden after it.
// Valeur is the kind of most boxes.
void ValideSaisie(QLineEdit* champ, GenreSaisie genre = GenreSaisie::Valeur, QLabel* indice = nullptr);
void ValideSaisie(QPlainTextEdit* champ, GenreSaisie genre = GenreSaisie::Valeur, QLabel* indice = nullptr);
// The check of a pupil's name (kind Nom) of at most `longueurMax`
// characters: a longer text is refused whole, with the limit in the hint.
// The hint goes into `indice`, a label of the window, and is also the box's
// accessible description while it shows, so that a screen reader says it.
void ValideNom(QLineEdit* champ, QLabel* indice, int longueurMax);

// Shows the hint of a checked box (a value chosen otherwise than by typing,
// such as a folder from the picker, that the box refuses).
void MontreIndiceSaisie(QWidget* champ, GenreSaisie genre, QLabel* indice = nullptr);

// Fills a checked box with a value read from a file, kept as it is.
void ChargeSaisie(QLineEdit* champ, const QString& texte);
void ChargeSaisie(QPlainTextEdit* champ, const QString& texte);

} // namespace oka

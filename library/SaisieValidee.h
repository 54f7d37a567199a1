// The check applied as they are typed to the editor's text boxes: characters
// that a Windows-1252 file cannot hold, and the square brackets that the
// record format gives a meaning to, are refused, with a short French hint
// shown as the box's tool tip.
#pragma once

class QLineEdit;
class QPlainTextEdit;
#include <QChar>
#include <QString>

namespace oka {

// Whether `c` may be stored in a questionnaire field.
bool CaractereAdmis(QChar c);
// `t` without the characters that may not be stored.
QString TexteAdmis(const QString& t);

void ValideSaisie(QLineEdit* champ);
void ValideSaisie(QPlainTextEdit* champ);

} // namespace oka

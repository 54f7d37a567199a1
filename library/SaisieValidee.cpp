/*
 * Keeps text that cannot be stored out of Qt input boxes. CaractereAdmis decides on one character
 * and TexteAdmis filters a whole text with it; both ValideSaisie overloads rest on that filter. A
 * line edit gets a validator that turns an edit down beforehand, while a plain text edit, which
 * takes no validator, is cleaned after the change.
 */
#include "SaisieValidee.h"

#include "Fichiers.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QToolTip>
#include <QValidator>

namespace oka {

namespace {

const QString kIndice = QStringLiteral("Les crochets [ ] et certains caractères spéciaux ne peuvent pas être enregistrés.");

class Validateur : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& entree, int& pos) const override
    {
        (void)pos;
        // Never Intermediate: text that filtering would alter is Invalid at once, so QLineEdit
        // refuses the edit and emits inputRejected.
        return TexteAdmis(entree) == entree ? Acceptable : Invalid;
    }
    void fixup(QString& entree) const override { entree = TexteAdmis(entree); }
};

} // namespace

bool CaractereAdmis(QChar c)
{
    if (c == QLatin1Char('[') || c == QLatin1Char(']'))
        return false;
    // Tested before the control-character rule, which would refuse line breaks too; a tab (0x09)
    // does fall to it.
    if (c == QLatin1Char('\n') || c == QLatin1Char('\r'))
        return true;
    if (c.unicode() < 0x20)
        return false;
    // A character that Windows-1252 cannot hold comes back as '?'.
    return c == QLatin1Char('?') || depuis1252(vers1252(QString(c))) == QString(c);
}

QString TexteAdmis(const QString& t)
{
    QString r;
    r.reserve(t.size());
    for (QChar c : t)
        if (CaractereAdmis(c))
            r += c;
    return r;
}

void ValideSaisie(QLineEdit* champ)
{
    champ->setValidator(new Validateur(champ));
    QObject::connect(champ, &QLineEdit::inputRejected, champ, [champ] {
        QToolTip::showText(champ->mapToGlobal(QPoint(0, champ->height())), kIndice, champ);
    });
}

void ValideSaisie(QPlainTextEdit* champ)
{
    QObject::connect(champ, &QPlainTextEdit::textChanged, champ, [champ] {
        const QString t = champ->toPlainText();
        const QString admis = TexteAdmis(t);
        if (admis == t)
            return;
        QTextCursor c = champ->textCursor();
        // Pasting "[x]" at the end of "ab" gives a text of 5 with the cursor at 5; 3 characters
        // remain, so pos is 3.
        const int pos = c.position() - int(t.size() - admis.size());
        // Without the blocker, setPlainText would emit textChanged and re-enter this lambda.
        const QSignalBlocker bloque(champ);
        champ->setPlainText(admis);
        c = champ->textCursor();
        c.setPosition(std::clamp(pos, 0, int(admis.size())));
        champ->setTextCursor(c);
        QToolTip::showText(champ->mapToGlobal(QPoint(0, champ->height())), kIndice, champ);
    });
}

} // namespace oka

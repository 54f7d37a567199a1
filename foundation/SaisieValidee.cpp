#include "SaisieValidee.h"

#include "Fichiers.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QToolTip>
#include <QValidator>

namespace oka {

namespace {

const char* const kPropriete = "indiceSaisie";
const int kDureeIndice = 8000;   // ms: long enough to be read by a child

int refuses(const QString& t, GenreSaisie genre, bool multiLigne)
{
    int n = 0;
    for (QChar c : t)
        if (!CaractereAdmis(c, genre, multiLigne))
            ++n;
    return n;
}

// The hint beside the box, and its end.
void montreIndice(QWidget* champ, GenreSaisie genre, QLabel* indice)
{
    const QString texte = IndiceSaisie(genre);
    champ->setProperty(kPropriete, texte);
    if (indice)
        indice->setText(texte);
    else
        QToolTip::showText(champ->mapToGlobal(QPoint(0, champ->height())), texte, champ, QRect(), kDureeIndice);
    auto* minuteur = champ->findChild<QTimer*>(QStringLiteral("minuteurIndice"), Qt::FindDirectChildrenOnly);
    if (!minuteur) {
        minuteur = new QTimer(champ);
        minuteur->setObjectName(QStringLiteral("minuteurIndice"));
        minuteur->setSingleShot(true);
        QPointer<QLabel> l(indice);
        QObject::connect(minuteur, &QTimer::timeout, champ, [champ, l, texte] {
            champ->setProperty(kPropriete, QVariant());
            if (l && l->text() == texte)
                l->clear();
        });
    }
    minuteur->start(kDureeIndice);
}

// The check of a line box. A text may hold no more refused characters than
// the box held before the change: none for what is typed, those of the file
// for a value loaded through ChargeSaisie() (so that it can still be edited).
class Garde : public QValidator {
public:
    Garde(QLineEdit* champ, GenreSaisie genre, QLabel* indice)
        : QValidator(champ), champ_(champ), genre_(genre), indice_(indice)
    {
        QObject::connect(champ, &QLineEdit::textChanged, this,
                         [this] { tolere_ = refuses(champ_->text(), genre_, false); });
    }
    State validate(QString& entree, int&) const override
    {
        if (refuses(entree, genre_, false) <= tolere_)
            return Acceptable;
        // Said after the refused key, off the line box's own call; a text
        // set by the program is never refused here (see ChargeSaisie).
        QPointer<QLineEdit> c(champ_);
        QPointer<QLabel> l(indice_);
        const GenreSaisie g = genre_;
        QTimer::singleShot(0, champ_, [c, l, g, entree] {
            if (c && c->text() != entree)
                montreIndice(c, g, l);
        });
        return Invalid;
    }
    void tolere(const QString& t) { tolere_ = refuses(t, genre_, false); }

private:
    QLineEdit* champ_;
    GenreSaisie genre_;
    QPointer<QLabel> indice_;
    int tolere_ = 0;
};

// The check of a box of several lines: the characters just inserted that
// may not be stored are taken out again at once.
class GardeMulti : public QObject {
public:
    GardeMulti(QPlainTextEdit* champ, GenreSaisie genre, QLabel* indice)
        : QObject(champ), champ_(champ), genre_(genre), indice_(indice)
    {
        setObjectName(QStringLiteral("gardeSaisie"));
        QObject::connect(champ->document(), &QTextDocument::contentsChange, this,
                         [this](int position, int, int ajoutes) { verifie(position, ajoutes); });
    }
    bool charge = false;   // a value read from a file is being put in

private:
    void verifie(int position, int ajoutes)
    {
        if (charge || enCours_ || ajoutes <= 0)
            return;
        QTextDocument* doc = champ_->document();
        const int fin = std::min(position + ajoutes, doc->characterCount() - 1);
        bool retire = false;
        enCours_ = true;
        // From the end, so that positions before stay right.
        for (int i = fin - 1; i >= position; --i) {
            const QChar c = doc->characterAt(i);
            // The document holds paragraph separators for line breaks.
            if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator)
                continue;
            if (!CaractereAdmis(c, genre_, true)) {
                QTextCursor t(doc);
                t.setPosition(i);
                t.setPosition(i + 1, QTextCursor::KeepAnchor);
                t.removeSelectedText();
                retire = true;
            }
        }
        enCours_ = false;
        if (retire) {
            QPointer<QPlainTextEdit> c(champ_);
            QPointer<QLabel> l(indice_);
            const GenreSaisie g = genre_;
            QTimer::singleShot(0, champ_, [c, l, g] {
                if (c)
                    montreIndice(c, g, l);
            });
        }
    }

    QPlainTextEdit* champ_;
    GenreSaisie genre_;
    QPointer<QLabel> indice_;
    bool enCours_ = false;
};

} // namespace

bool CaractereAdmis(QChar c, GenreSaisie genre, bool multiLigne)
{
    if (c == QLatin1Char('\n'))
        return multiLigne;
    if (c.unicode() < 0x20 || c.unicode() == 0x7F)
        return false;
    if (genre != GenreSaisie::MotPasse && (c == QLatin1Char('[') || c == QLatin1Char(']')))
        return false;
    if (genre == GenreSaisie::ValeurSurUneLigne && c == QLatin1Char('|'))
        return false;
    if (c == QLatin1Char('?'))
        return true;
    // A character that Windows-1252 cannot hold comes back as '?'; so does
    // either half of a character outside the basic plane.
    if (c.isSurrogate())
        return false;
    return depuis1252(vers1252(QString(c))) == QString(c);
}

QString TexteAdmis(const QString& t, GenreSaisie genre, bool multiLigne)
{
    QString r;
    r.reserve(t.size());
    for (QChar c : t)
        if (CaractereAdmis(c, genre, multiLigne))
            r += c;
    return r;
}

QString IndiceSaisie(GenreSaisie genre)
{
    switch (genre) {
    case GenreSaisie::Valeur:
        return QStringLiteral("Ce signe ne peut pas être enregistré ici : les crochets [ ], les émojis et "
                              "certaines lettres étrangères (comme ł) ne sont pas acceptés.");
    case GenreSaisie::ValeurSurUneLigne:
        return QStringLiteral("Ce signe ne peut pas être enregistré ici : les crochets [ ], la barre |, les émojis "
                              "et certaines lettres étrangères (comme ł) ne sont pas acceptés.");
    case GenreSaisie::MotPasse:
        return QStringLiteral("Ce signe ne peut pas être enregistré : les émojis et certaines lettres étrangères "
                              "(comme ł) ne sont pas acceptés.");
    }
    return QString();
}

void ValideSaisie(QLineEdit* champ, GenreSaisie genre, QLabel* indice)
{
    auto* g = new Garde(champ, genre, indice);
    g->tolere(champ->text());
    champ->setValidator(g);
}

void ValideSaisie(QPlainTextEdit* champ, GenreSaisie genre, QLabel* indice)
{
    new GardeMulti(champ, genre, indice);
}

void MontreIndiceSaisie(QWidget* champ, GenreSaisie genre, QLabel* indice)
{
    montreIndice(champ, genre, indice);
}

void ChargeSaisie(QLineEdit* champ, const QString& texte)
{
    if (auto* g = dynamic_cast<Garde*>(const_cast<QValidator*>(champ->validator())))
        g->tolere(texte);
    champ->setText(texte);
}

void ChargeSaisie(QPlainTextEdit* champ, const QString& texte)
{
    auto* g = dynamic_cast<GardeMulti*>(
        champ->findChild<QObject*>(QStringLiteral("gardeSaisie"), Qt::FindDirectChildrenOnly));
    if (g)
        g->charge = true;
    champ->setPlainText(texte);
    if (g)
        g->charge = false;
}

} // namespace oka

#include "SaisieValidee.h"

#include "Annonce.h"
#include "Fichiers.h"

#include <QAccessible>
#include <algorithm>
#include <QHash>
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

// The hint beside the box, and its end. While it shows it is also the box's
// accessible description, which a screen reader says as it changes (the box
// has the focus), and the label tells accessibility clients that it changed.
void montreIndice(QWidget* champ, const QString& texte, QLabel* indice)
{
    champ->setProperty(kPropriete, texte);
    champ->setAccessibleDescription(texte);
    if (indice) {
        indice->setText(texte);
        // Shown again each time: a label of the notification role
        // (EtiquetteAnnonce) is then said by a screen reader.
        if (indice->property("masqueSiVide").toBool())
            RemontreAnnonce(indice);
        QAccessibleEvent alerte(indice, QAccessible::Alert);
        QAccessible::updateAccessibility(&alerte);
    } else
        QToolTip::showText(champ->mapToGlobal(QPoint(0, champ->height())), texte, champ, QRect(), kDureeIndice);
    auto* minuteur = champ->findChild<QTimer*>(QStringLiteral("minuteurIndice"), Qt::FindDirectChildrenOnly);
    if (!minuteur) {
        minuteur = new QTimer(champ);
        minuteur->setObjectName(QStringLiteral("minuteurIndice"));
        minuteur->setSingleShot(true);
        QPointer<QLabel> l(indice);
        QObject::connect(minuteur, &QTimer::timeout, champ, [champ, l] {
            const QString montre = champ->property(kPropriete).toString();
            champ->setProperty(kPropriete, QVariant());
            if (champ->accessibleDescription() == montre)
                champ->setAccessibleDescription(QString());
            if (l && l->text() == montre) {
                l->clear();
                if (l->property("masqueSiVide").toBool())
                    l->hide();
            }
        });
    }
    minuteur->start(kDureeIndice);
}

void montreIndice(QWidget* champ, GenreSaisie genre, QLabel* indice)
{
    montreIndice(champ, IndiceSaisie(genre), indice);
}

bool dans1252(char32_t c)
{
    if (c == U'?')
        return true;
    const QString t = QString::fromUcs4(&c, 1);
    return depuis1252(vers1252(t)) == t;
}

// The first character of `avant` that AvecLettresProches() replaced, and
// what it became.
bool premierRemplacement(const QString& avant, QString& lettre, QString& proche)
{
    for (qsizetype i = 0; i < avant.size(); ++i) {
        char32_t c = avant[i].unicode();
        qsizetype n = 1;
        if (avant[i].isHighSurrogate() && i + 1 < avant.size() && avant[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(avant[i], avant[i + 1]);
            n = 2;
        }
        if (!dans1252(c)) {
            const QString p = LettreProche(c);
            if (!p.isEmpty()) {
                lettre = avant.mid(i, n);
                proche = p;
                return true;
            }
        }
        i += n - 1;
    }
    return false;
}

// The check of a line box. A text may hold no more refused characters than
// the box held before the change: none for what is typed, those of the file
// for a value loaded through ChargeSaisie() (so that it can still be edited).
class Garde : public QValidator {
public:
    Garde(QLineEdit* champ, GenreSaisie genre, QLabel* indice, int longueurMax = 0)
        : QValidator(champ), champ_(champ), genre_(genre), indice_(indice), longueurMax_(longueurMax)
    {
        QObject::connect(champ, &QLineEdit::textChanged, this, [this] {
            tolere_ = refuses(champ_->text(), genre_, false);
            longueur_ = int(champ_->text().size());
        });
    }
    State validate(QString& entree, int& position) const override
    {
        // A name: each letter that cannot be stored becomes its nearest
        // letter, and the child is told which.
        QString dit;
        if (genre_ == GenreSaisie::Nom) {
            const QString apres = AvecLettresProches(entree);
            if (apres != entree) {
                QString lettre, proche;
                if (premierRemplacement(entree, lettre, proche))
                    dit = IndiceLettreRemplacee(lettre, proche);
                position = std::clamp<int>(position + int(apres.size() - entree.size()), 0, int(apres.size()));
                entree = apres;
            }
        }
        if (refuses(entree, genre_, false) > tolere_) {
            refuse(entree, IndiceSaisie(genre_));
            return Invalid;
        }
        // Too long: refused whole (never cut), with the limit. A longer
        // value read from a file may still be shortened.
        if (longueurMax_ > 0 && entree.size() > longueurMax_ && entree.size() > longueur_) {
            refuse(entree, IndiceNomTropLong(longueurMax_));
            return Invalid;
        }
        if (!dit.isEmpty()) {
            QPointer<QLineEdit> c(champ_);
            QPointer<QLabel> l(indice_);
            QTimer::singleShot(0, champ_, [c, l, dit] {
                if (c)
                    montreIndice(c, dit, l);
            });
        }
        return Acceptable;
    }
    void tolere(const QString& t)
    {
        tolere_ = refuses(t, genre_, false);
        longueur_ = int(t.size());
    }

private:
    // Said after the refused key, off the line box's own call; a text set
    // by the program is never refused here (see ChargeSaisie).
    void refuse(const QString& entree, const QString& texte) const
    {
        QPointer<QLineEdit> c(champ_);
        QPointer<QLabel> l(indice_);
        QTimer::singleShot(0, champ_, [c, l, texte, entree] {
            if (c && c->text() != entree)
                montreIndice(c, texte, l);
        });
    }

    QLineEdit* champ_;
    GenreSaisie genre_;
    QPointer<QLabel> indice_;
    int longueurMax_ = 0;
    int tolere_ = 0;
    int longueur_ = 0;   // of the text last accepted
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
    if ((genre == GenreSaisie::ValeurSurUneLigne || genre == GenreSaisie::Nom) && c == QLatin1Char('|'))
        return false;
    if (genre == GenreSaisie::Nom && c == QLatin1Char('#'))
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
    case GenreSaisie::Nom:
        return QStringLiteral("Ce signe ne peut pas être écrit dans un nom.");
    }
    return QString();
}

QString LettreProche(char32_t c)
{
    // Letters that no decomposition brings to a Latin letter.
    static const QHash<char32_t, QString> table = {
        {0x0110, QStringLiteral("D")}, {0x0111, QStringLiteral("d")}, {0x0126, QStringLiteral("H")},
        {0x0127, QStringLiteral("h")}, {0x0131, QStringLiteral("i")}, {0x0138, QStringLiteral("k")},
        {0x013F, QStringLiteral("L")}, {0x0140, QStringLiteral("l")}, {0x0141, QStringLiteral("L")},
        {0x0142, QStringLiteral("l")}, {0x014A, QStringLiteral("N")}, {0x014B, QStringLiteral("n")},
        {0x0166, QStringLiteral("T")}, {0x0167, QStringLiteral("t")}, {0x0180, QStringLiteral("b")},
        {0x0197, QStringLiteral("I")}, {0x01B5, QStringLiteral("Z")}, {0x01B6, QStringLiteral("z")},
        {0x0268, QStringLiteral("i")}, {0x1E9E, QStringLiteral("SS")},
    };
    if (dans1252(c))
        return QString::fromUcs4(&c, 1);
    const auto it = table.constFind(c);
    if (it != table.constEnd())
        return it.value();
    if (!QChar::isLetterOrNumber(c))
        return QString();
    // The compatibility decomposition, its accents taken off from the last
    // until what is left can be stored ("ǘ": u, diaeresis, acute -> "ü").
    QString d = QString::fromUcs4(&c, 1).normalized(QString::NormalizationForm_KD);
    while (!d.isEmpty()) {
        const QString n = d.normalized(QString::NormalizationForm_C);
        bool tout = true;
        for (QChar x : n)
            tout = tout && !x.isSurrogate() && dans1252(x.unicode());
        if (tout && n != QString::fromUcs4(&c, 1))
            return n;
        const QChar dernier = d.back();
        if (dernier.category() != QChar::Mark_NonSpacing && dernier.category() != QChar::Mark_SpacingCombining
            && dernier.category() != QChar::Mark_Enclosing)
            return QString();
        d.chop(1);
    }
    return QString();
}

QString AvecLettresProches(const QString& t)
{
    QString r;
    r.reserve(t.size());
    for (qsizetype i = 0; i < t.size(); ++i) {
        char32_t c = t[i].unicode();
        qsizetype n = 1;
        if (t[i].isHighSurrogate() && i + 1 < t.size() && t[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(t[i], t[i + 1]);
            n = 2;
        }
        const QString p = (t[i].isSurrogate() && n == 1) || dans1252(c) ? QString() : LettreProche(c);
        r += p.isEmpty() ? t.mid(i, n) : p;
        i += n - 1;
    }
    return r;
}

QString IndiceLettreRemplacee(const QString& avant, const QString& apres)
{
    return QStringLiteral("La lettre « %1 » s'écrit « %2 » ici.").arg(avant, apres);
}

QString IndiceNomTropLong(int longueurMax)
{
    return QStringLiteral("Ce nom est trop long : %1 lettres au plus.").arg(longueurMax);
}

void ValideSaisie(QLineEdit* champ, GenreSaisie genre, QLabel* indice)
{
    auto* g = new Garde(champ, genre, indice);
    g->tolere(champ->text());
    champ->setValidator(g);
}

void ValideNom(QLineEdit* champ, QLabel* indice, int longueurMax)
{
    auto* g = new Garde(champ, GenreSaisie::Nom, indice, longueurMax);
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

// The shared check of typed values, and the reading of flags.
#include "InteractionTest.h"
#include "NombresVB.h"
#include "SaisieValidee.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <gtest/gtest.h>

using namespace oka;

namespace {
QString u(const char* s) { return QString::fromUtf8(s); }

// Typed as a keyboard sends it: one key a character, a character outside
// the basic plane as its two halves at once.
void tape(QWidget* w, const QString& texte)
{
    for (qsizetype i = 0; i < texte.size(); ++i) {
        QString c(texte[i]);
        if (texte[i].isHighSurrogate() && i + 1 < texte.size())
            c += texte[++i];
        QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, c, Qt::NoModifier);
    }
}
}

// What each kind of field keeps of a text typed or pasted at once.
TEST(SaisieValidee, TableDesCaracteres)
{
    using G = GenreSaisie;
    struct Cas {
        const char* texte;
        G genre;
        const char* garde;
    } cas[] = {
        {"Łukasz", G::Valeur, "ukasz"},                  // Ł has no Windows-1252 byte
        {"Zoë 🙂", G::Valeur, "Zoë "},                   // both halves of the pair go
        {"Zoë 🙂", G::MotPasse, "Zoë "},
        {"Zaz[_AFA]", G::Valeur, "Zaz_AFA"},            // a key inside a name
        {"Zaz[_AFA]", G::ValeurSurUneLigne, "Zaz_AFA"},
        {"[MOP]x", G::MotPasse, "[MOP]x"},               // a password is stored scrambled
        {"CE1|B", G::Valeur, "CE1|B"},                   // the break of a long group name
        {"Jean|Paul", G::ValeurSurUneLigne, "JeanPaul"}, // a pupil name, an editor field
        {"Éloïse Œuvre €5 ½ «ñ»", G::ValeurSurUneLigne, "Éloïse Œuvre €5 ½ «ñ»"},
        {"a?b", G::Valeur, "a?b"},                       // a real '?' stays
        {"tab\there\x7f", G::Valeur, "tabhere"},
        {"日本", G::Valeur, ""},
    };
    for (const Cas& k : cas) {
        SCOPED_TRACE(k.texte);
        EXPECT_EQ(TexteAdmis(u(k.texte), k.genre), u(k.garde));
        QLineEdit l;
        ValideSaisie(&l, k.genre);
        tape(&l, u(k.texte));   // one character at a time
        EXPECT_EQ(l.text(), u(k.garde));
        QLineEdit c;
        ValideSaisie(&c, k.genre);
        c.insert(u(k.texte));   // pasted whole: refused whole when it holds a refused character
        EXPECT_EQ(c.text(), u(k.texte) == u(k.garde) ? u(k.garde) : QString());
    }
    EXPECT_EQ(TexteAdmis(u("deux\nlignes"), G::Valeur), u("deuxlignes"));
    EXPECT_EQ(TexteAdmis(u("deux\nlignes"), G::Valeur, true), u("deux\nlignes"));
}

// A value read from a file is shown as it is and can be edited; only new
// refused characters are kept out, and the hint says why.
TEST(SaisieValidee, UneValeurLueResteTelleQuelle)
{
    QWidget fenetre;
    auto* l = new QLineEdit(&fenetre);
    auto* indice = new QLabel(&fenetre);
    ValideSaisie(l, GenreSaisie::Valeur, indice);
    ChargeSaisie(l, u("Zaz[_AFA]"));
    EXPECT_EQ(l->text(), u("Zaz[_AFA]"));
    l->end(false);
    tape(l, u("["));
    QCoreApplication::processEvents();
    EXPECT_EQ(l->text(), u("Zaz[_AFA]"));
    EXPECT_EQ(indice->text(), IndiceSaisie(GenreSaisie::Valeur));
    EXPECT_EQ(l->property("indiceSaisie").toString(), IndiceSaisie(GenreSaisie::Valeur));
    tape(l, u("x"));
    EXPECT_EQ(l->text(), u("Zaz[_AFA]x"));
    QTest::keyClick(l, Qt::Key_Home);
    tape(l, u("Ł"));
    EXPECT_EQ(l->text(), u("Zaz[_AFA]x"));

    QPlainTextEdit p;
    ValideSaisie(&p, GenreSaisie::ValeurSurUneLigne);
    ChargeSaisie(&p, u("lu [tel] quel"));
    EXPECT_EQ(p.toPlainText(), u("lu [tel] quel"));
    p.moveCursor(QTextCursor::End);
    p.insertPlainText(u(" Łukasz | 🙂\nfin]"));
    QCoreApplication::processEvents();
    EXPECT_EQ(p.toPlainText(), u("lu [tel] quel ukasz  \nfin"));
    EXPECT_EQ(p.property("indiceSaisie").toString(), IndiceSaisie(GenreSaisie::ValeurSurUneLigne));
}

TEST(Drapeau, ToutNombreNonNulEstVrai)
{
    struct Cas {
        const char* texte;
        bool vrai;
    } cas[] = {
        {"1", true}, {"-1", true}, {"0.5", true}, {".5", true}, {" 2", true}, {"1e-3", true}, {"0", false},
        {"", false}, {"0.0", false}, {"-0", false}, {"non", false}, {".", false}, {"00", false},
    };
    for (const Cas& k : cas) {
        SCOPED_TRACE(k.texte);
        EXPECT_EQ(Drapeau(u(k.texte)), k.vrai);
    }
}

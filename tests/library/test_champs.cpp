// The editor's short fields hold their longest values whole: "Nb pages :"
// shows "Environ 250", "Niveau :" every level of niveaux.txt ("CM1-CM2",
// "CM2-COL 6e"). The editor has one fixed size (it fits a 1024 x 600 screen),
// so what holds here holds at 1024 x 600 and 1366 x 768 alike.
#include "DossierTest.h"
#include "Editeur.h"
#include "Fichiers.h"
#include "InteractionTest.h"
#include "Questionnaire.h"

#include <QApplication>
#include <QFile>
#include <QDir>
#include <QLineEdit>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionFrame>
#include <gtest/gtest.h>

using namespace oka;
using namespace oka::test;

namespace {

QString u(const char* s)
{
    return QString::fromUtf8(s);
}

// The width a line edit has for its text, as it draws it.
int largeurTexte(QLineEdit* e)
{
    QStyleOptionFrame opt;
    opt.initFrom(e);
    opt.rect = e->rect();
    opt.lineWidth = e->hasFrame() ? e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, e) : 0;
    opt.midLineWidth = 0;
    const QRect r = e->style()->subElementRect(QStyle::SE_LineEditContents, &opt, e);
    const QMargins m = e->textMargins();
    return r.width() - m.left() - m.right() - 2 * 2;   // the line edit's own margin on each side
}

TEST(ChampsEditeur, LesValeursLesPlusLonguesTiennent)
{
    InteractionTest seam;
    DossierTest d;
    Contexte& ctx = d.ctx();
    QFile niveaux(QStringLiteral(OKA_SOURCE_DIR "/data/ressources/niveaux.txt"));
    ASSERT_TRUE(niveaux.open(QIODevice::ReadOnly));
    const QByteArray octets = niveaux.readAll();
    d.ecritOctets(ctx.dossierRessources + u("niveaux.txt"), octets);
    QStringList valeursNiveau;
    for (const QString& l : depuis1252(octets).split(QRegularExpression(u("[\r\n]+")), Qt::SkipEmptyParts))
        valeursNiveau << l.trimmed();
    ASSERT_TRUE(valeursNiveau.contains(u("CM1-CM2")));
    ASSERT_TRUE(valeursNiveau.contains(u("CM2-COL 6e")));

    QDir().mkpath(ctx.dossierTampon);
    d.ecrit(cheminQuestionsTampon(ctx),
            u("[____otitre]Le Roman\r\n[____opages]Environ 250\r\n[____oniveau]CM1-CM2\r\n"));
    Editeur e(ctx);
    e.show();
    QApplication::processEvents();
    auto* pages = e.findChild<QLineEdit*>(u("Saisie_Meta(12)"));
    auto* niveau = e.findChild<QLineEdit*>(u("Saisie_Meta(13)"));
    ASSERT_NE(pages, nullptr);
    ASSERT_NE(niveau, nullptr);
    EXPECT_EQ(pages->text(), u("Environ 250"));
    EXPECT_EQ(niveau->text(), u("CM1-CM2"));
    capture(&e, u("editeur_champs_courts"));
    for (const QString& v : {u("Environ 250"), u("Environ 1250")}) {
        EXPECT_LE(pages->fontMetrics().horizontalAdvance(v), largeurTexte(pages))
            << v.toStdString() << " : " << largeurTexte(pages);
    }
    for (const QString& v : valeursNiveau)
        EXPECT_LE(niveau->fontMetrics().horizontalAdvance(v), largeurTexte(niveau))
            << v.toStdString() << " : " << largeurTexte(niveau);
    // The window keeps its size for a 1024 x 600 screen.
    EXPECT_LE(e.frameGeometry().width(), 1024);
    EXPECT_LE(e.width(), 994);
    EXPECT_LE(e.height(), 575);
}

} // namespace

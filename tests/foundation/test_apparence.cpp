// The common appearance and the fitting of pictures into frames.
#include "Apparence.h"
#include "BoutonImage.h"
#include "DossierTest.h"
#include "InteractionTest.h"

#include <QCheckBox>
#include <QDialog>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>

using namespace oka;
using oka::test::DossierTest;

namespace {
struct Fenetre : QDialog {
    QPushButton* quitter = new QPushButton(this);
    QPushButton* ok = new QPushButton(this);
    QFrame* support = new QFrame(this);
    QCheckBox* mop = new QCheckBox(this);
    QCheckBox* abandonner = new QCheckBox(this);
    QRadioButton* option = new QRadioButton(this);
    BoutonImage* image = new BoutonImage(this);
    Fenetre()
    {
        quitter->setObjectName(QStringLiteral("Btn_Quitter"));
        quitter->setProperty("tag", QStringLiteral("B_Quitter"));
        ok->setObjectName(QStringLiteral("Btn_Ok"));
        ok->setProperty("tag", QStringLiteral("B_Test"));
        support->setObjectName(QStringLiteral("Support_Noms"));
        mop->setObjectName(QStringLiteral("Coche_mop"));
        abandonner->setObjectName(QStringLiteral("coche_abandonner"));
        option->setObjectName(QStringLiteral("Option_Second(0)"));
        image->setObjectName(QStringLiteral("Btn_Image"));
        image->setProperty("tag", QStringLiteral("Btn_Test"));
    }
};
QColor fondDe(QWidget* w) { return w->palette().color(QPalette::Window); }
void imageTest(const QString& chemin, int w, int h)
{
    QImage i(w, h, QImage::Format_RGB32);
    i.fill(Qt::red);
    ASSERT_TRUE(i.save(chemin, "PNG"));
}
} // namespace

TEST(Apparence, CouleursParDefautEtParNom)
{
    DossierTest d(false);
    Fenetre f;
    const QColor conception = fondDe(f.abandonner);
    AppliqueApparence(&f, d.ctx());
    EXPECT_EQ(f.windowTitle(), QStringLiteral("OKA6 - Parcours des Romans"));
    EXPECT_EQ(fondDe(&f), QColor(247, 247, 231));
    EXPECT_EQ(f.quitter->palette().color(QPalette::Button), QColor(231, 231, 215));
    EXPECT_EQ(fondDe(f.support), QColor(239, 239, 223));
    EXPECT_EQ(fondDe(f.mop), QColor(255, 255, 239));
    EXPECT_EQ(fondDe(f.option), QColor(247, 247, 231));
    EXPECT_EQ(fondDe(f.abandonner), conception);   // lower-case name keeps its design colours
    EXPECT_FALSE(f.abandonner->autoFillBackground());
}

TEST(Apparence, CouleurDuParamOuDuTransfert)
{
    DossierTest d(false);
    d.ecrit(QStringLiteral("etablissement/param.txt"), QStringLiteral("[B]255\r\n[R]255\r\n[V]255\r\n"));
    {
        Fenetre f;
        AppliqueApparence(&f, d.ctx());
        EXPECT_EQ(fondDe(f.mop), QColor(255, 255, 255));   // limited to 255
        EXPECT_EQ(f.quitter->palette().color(QPalette::Button), QColor(239, 239, 239));
    }
    d.ctx().transfert = QStringLiteral("[R]100\r\n[V]150\r\n[B]200\r\n");
    {
        Fenetre f;
        AppliqueApparence(&f, d.ctx());
        EXPECT_EQ(fondDe(&f), QColor(100, 150, 200));
    }
    d.ctx().transfert = QStringLiteral("[R]0\r\n[V]0\r\n[B]0\r\n");   // all 0: param.txt again
    d.ecrit(QStringLiteral("etablissement/param.txt"), QStringLiteral("[R]0\r\n[V]0\r\n[B]0\r\n"));
    Fenetre f;
    AppliqueApparence(&f, d.ctx());
    EXPECT_EQ(fondDe(&f), QColor(247, 247, 231));
    EXPECT_EQ(Decale(QColor(5, 10, 20), -16), QColor(0, 0, 4));
}

TEST(Apparence, ImagesDesBoutonsParLeurTag)
{
    DossierTest d(false);
    imageTest(d.ctx().dossierRessources + QStringLiteral("b_test.gif"), 20, 10);   // other case
    imageTest(d.ctx().dossierRessources + QStringLiteral("Btn_Test.gif"), 30, 30);
    imageTest(d.ctx().dossierRessources + QStringLiteral("B_Desactive.gif"), 20, 10);
    Fenetre f;
    AppliqueApparence(&f, d.ctx());
    EXPECT_TRUE(f.quitter->icon().isNull());   // no B_Quitter.gif: design look kept
    ASSERT_FALSE(f.ok->icon().isNull());
    EXPECT_EQ(f.ok->iconSize(), QSize(20, 10));
    EXPECT_FALSE(f.ok->icon().pixmap(QSize(20, 10), QIcon::Disabled).isNull());
    EXPECT_EQ(f.image->image().size(), QSize(30, 30));

    Fenetre g;
    ImagesBoutons(&g, d.ctx());
    EXPECT_FALSE(g.ok->icon().isNull());
    EXPECT_EQ(fondDe(g.quitter), fondDe(f.abandonner));   // no colours
}

TEST(Apparence, TailleDesIllustrations)
{
    struct Cas { QSize image, attendu; } cas[] = {
        {{100, 50}, {100, 50}}, {{800, 200}, {400, 100}}, {{300, 600}, {150, 300}}, {{400, 300}, {400, 300}},
        {{0, 0}, {0, 0}},
    };
    for (const Cas& c : cas)
        EXPECT_EQ(TailleIllustration(c.image, QSize(400, 300)), c.attendu) << c.image.width() << "x" << c.image.height();
}

TEST(Apparence, AfficheIllustrationCentreDansLeCadre)
{
    DossierTest d(false);
    QWidget parent;
    QFrame cadre(&parent);
    cadre.setGeometry(10, 20, 400, 300);
    QLabel image(&parent), apercu(&parent);
    const QString f = d.chemin(QStringLiteral("large.png"));
    imageTest(f, 800, 200);
    ASSERT_TRUE(AfficheIllustration(f, &image, &cadre, &apercu));
    EXPECT_EQ(image.geometry(), QRect(10, 120, 400, 100));
    EXPECT_TRUE(apercu.pixmap().isNull());
    imageTest(f, 100, 50);
    ASSERT_TRUE(AfficheIllustration(f, &image, &cadre, &apercu));
    EXPECT_EQ(image.geometry(), QRect(160, 145, 100, 50));
    d.ecrit(QStringLiteral("abime.gif"), QStringLiteral("pas une image"));
    EXPECT_FALSE(AfficheIllustration(d.chemin(QStringLiteral("abime.gif")), &image, &cadre, &apercu));
    EXPECT_TRUE(image.pixmap().isNull());
}

#include "Apparence.h"

#include "BoutonImage.h"
#include "ImageGIF.h"
#include "Contexte.h"
#include "Enregistrement.h"
#include "Fichiers.h"
#include "NombresVB.h"

#include <QAbstractButton>
#include <algorithm>
#include <QFileInfo>
#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QVariant>
#include <QWidget>

namespace oka {

namespace {

const QColor kDefaut(247, 247, 231);

bool cleesRVB(const QString& t)
{
    return t.contains(QLatin1String("[R]")) && t.contains(QLatin1String("[V]"))
        && t.contains(QLatin1String("[B]"));
}

QColor couleurDe(const QString& t)
{
    auto part = [&](const char* k) {
        return int(std::clamp<long long>(ValEntier(LitCle(QString::fromLatin1(k), t)), 0, 255));
    };
    return QColor(part("[R]"), part("[V]"), part("[B]"));
}

bool noire(const QColor& c)
{
    return c.red() == 0 && c.green() == 0 && c.blue() == 0;
}

void fond(QWidget* w, const QColor& c)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Window, c);
    p.setColor(QPalette::Button, c);
    p.setColor(QPalette::Base, p.color(QPalette::Base));
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

bool tagImage(const QString& tag)
{
    return tag.startsWith(QLatin1String("B_")) || tag.startsWith(QLatin1String("Btn_"))
        || tag.startsWith(QLatin1String("BtnT_"));
}

QString fichierImage(const Contexte& ctx, const QString& nom)
{
    // From the start's listing of ressources/ (no look at each picture).
    return fichierDans(ctx.dossierRessources, nom);
}

void poseImage(QWidget* w, const QPixmap& img, const QPixmap& desactivee)
{
    if (auto* b = qobject_cast<BoutonImage*>(w)) {
        b->setImage(img);
        if (!desactivee.isNull())
            b->setImageDesactivee(desactivee);
    } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
        QIcon icone;
        icone.addPixmap(img, QIcon::Normal);
        if (!desactivee.isNull())
            icone.addPixmap(desactivee, QIcon::Disabled);
        b->setIcon(icone);
        b->setIconSize(img.deviceIndependentSize().toSize());
    } else if (auto* l = qobject_cast<QLabel*>(w)) {
        l->setPixmap(img);
    }
}

void images(QWidget* fenetre, const Contexte& ctx, bool avecDesactivee)
{
    QPixmap desactivee;
    if (avecDesactivee) {
        const QString d = fichierImage(ctx, QStringLiteral("B_Desactive.gif"));
        if (!d.isEmpty())
            desactivee = ChargePixmap(d);
    }
    const QList<QWidget*> enfants = fenetre->findChildren<QWidget*>();
    for (QWidget* w : enfants) {
        if (!w->objectName().startsWith(QLatin1String("Btn_")))
            continue;
        const QString tag = w->property("tag").toString();
        if (!tagImage(tag))
            continue;
        const QString f = fichierImage(ctx, tag + QStringLiteral(".gif"));
        if (f.isEmpty())
            continue;
        if (auto* b = qobject_cast<BoutonImage*>(w)) {
            b->setImageDifferee(f);   // read when the button is first shown
            if (!desactivee.isNull())
                b->setImageDesactivee(desactivee);
            continue;
        }
        const QPixmap img = ChargePixmap(f);
        if (!img.isNull())
            poseImage(w, img, desactivee);
    }
}

} // namespace

QColor Decale(const QColor& c, int delta)
{
    auto b = [&](int v) { return std::clamp(v + delta, 0, 255); };
    return QColor(b(c.red()), b(c.green()), b(c.blue()));
}

QColor CouleurBase(const Contexte& ctx)
{
    if (!ctx.transfert.isEmpty() && cleesRVB(ctx.transfert)) {
        const QColor c = couleurDe(ctx.transfert);
        if (!noire(c))
            return c;
    }
    const QString param = ChargeFichier(ctx.cheminParam());
    const QColor c = couleurDe(param);
    if (!noire(c))
        return c;
    return kDefaut;
}

void IconePrincipale(QWidget* fenetre, const Contexte& ctx)
{
    const QString f = fichierImage(ctx, QStringLiteral("OKA6.png"));
    const QString g = f.isEmpty() ? fichierImage(ctx, QStringLiteral("LogoLRD.gif")) : f;
    if (!g.isEmpty())
        fenetre->setWindowIcon(QIcon(g));
}

void AppliqueApparence(QWidget* fenetre, const Contexte& ctx)
{
    IconePrincipale(fenetre, ctx);
    fenetre->setWindowTitle(Contexte::titrePrincipal());
    const QColor base = CouleurBase(ctx);
    const QList<QWidget*> enfants = fenetre->findChildren<QWidget*>();
    // Controls outside the naming rule keep their design colours: their
    // palette is fixed before the window's colour would reach them.
    QList<QPair<QWidget*, QPalette>> conception;
    for (QWidget* w : enfants) {
        const QString nom = w->objectName();
        if (qobject_cast<QAbstractButton*>(w) && !nom.startsWith(QLatin1String("Btn_"))
            && !nom.startsWith(QLatin1String("Coche_")) && !nom.startsWith(QLatin1String("Option_"))) {
            QPalette p = w->palette();
            for (int r = 0; r < QPalette::NColorRoles; ++r)
                p.setColor(QPalette::ColorRole(r), p.color(QPalette::ColorRole(r)));
            conception.append({w, p});
        }
    }
    fond(fenetre, base);
    for (const auto& [w, p] : conception)
        w->setPalette(p);
    for (QWidget* w : enfants) {
        const QString nom = w->objectName();
        if (nom.startsWith(QLatin1String("Btn_")))
            fond(w, Decale(base, -16));
        else if (nom.startsWith(QLatin1String("Support_")))
            fond(w, Decale(base, -8));
        else if (nom.startsWith(QLatin1String("Coche_")))
            fond(w, Decale(base, 8));
        else if (nom.startsWith(QLatin1String("Option_")))
            fond(w, base);
    }
    images(fenetre, ctx, true);
}

void ImagesBoutons(QWidget* fenetre, const Contexte& ctx)
{
    images(fenetre, ctx, false);
}

QSize TailleIllustration(QSize image, QSize cadre)
{
    const int w = image.width(), h = image.height();
    const int W = cadre.width(), H = cadre.height();
    if (w <= 0 || h <= 0)
        return QSize(0, 0);
    if (h <= H && w <= W)
        return QSize(w, h);
    if (double(h) / w > double(H) / W)
        return QSize(int(double(H) * w / h), H);
    return QSize(W, int(double(W) * h / w));
}

bool AfficheIllustration(const QString& fichier, QLabel* image, QWidget* cadre, QLabel* apercu)
{
    QPixmap p;
    if (fichier.isEmpty() || !p.load(fichier)) {
        image->clear();
        image->hide();
        return false;
    }
    QSize naturelle = p.deviceIndependentSize().toSize();
    if (apercu) {
        apercu->setPixmap(p);
        naturelle = apercu->pixmap().deviceIndependentSize().toSize();
        apercu->clear();
    }
    const QSize s = TailleIllustration(naturelle, cadre->size());
    const QRect c = cadre->geometry();
    image->setScaledContents(true);
    image->setGeometry(c.left() + (c.width() - s.width()) / 2, c.top() + (c.height() - s.height()) / 2,
                       s.width(), s.height());
    image->setPixmap(p);
    image->show();
    return true;
}

} // namespace oka

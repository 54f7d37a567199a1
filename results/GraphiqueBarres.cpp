#include "GraphiqueBarres.h"

#include "Bilans.h"

#include <QPainter>
#include <QPaintEvent>

namespace oka {

namespace {
constexpr int kMargePointeur = 18;   // room left of the bars for the pointer
}

EtiquetteBarre::EtiquetteBarre(int index, QWidget* parent) : QAbstractButton(parent), index_(index)
{
    setObjectName(QStringLiteral("Etiqu(%1)").arg(index));
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
}

QSize EtiquetteBarre::sizeHint() const
{
    return QSize(200, fontMetrics().height() + 2);
}

void EtiquetteBarre::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRect r = rect().adjusted(3, 0, -3, 0);
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter,
               fontMetrics().elidedText(text(), Qt::ElideRight, r.width()));
    if (hasFocus()) {
        QPen pen(palette().color(QPalette::Highlight));
        pen.setWidth(2);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawRect(rect().adjusted(1, 1, -1, -1));
    }
}

Barre::Barre(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void Barre::setCouleur(const QColor& c)
{
    couleur_ = c;
    update();
}

void Barre::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), couleur_);
    p.setPen(couleur_.darker(170));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

GraphiqueBarres::GraphiqueBarres(bool avecPointeur, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Support_Graphique"));
    setMinimumSize(320, 20 * 12);
    for (int i = 0; i < 20; ++i) {
        barres_[i] = new Barre(this);
        barres_[i]->setObjectName(QStringLiteral("Barre(%1)").arg(i));
        barres_[i]->hide();
    }
    for (int i = 0; i < 20; ++i) {
        etiquettes_[i] = new EtiquetteBarre(i, this);
        etiquettes_[i]->hide();
        connect(etiquettes_[i], &QAbstractButton::clicked, this, [this, i] { emit rangeeCliquee(i); });
    }
    if (avecPointeur) {
        pointeur_ = new QWidget(this);
        pointeur_->setObjectName(QStringLiteral("Pointeur"));
        pointeur_->setAutoFillBackground(true);
        QPalette pal = pointeur_->palette();
        pal.setColor(QPalette::Window, QColor(255, 0, 0));
        pointeur_->setPalette(pal);
        pointeur_->hide();
    }
}

QRect GraphiqueBarres::zoneEtiquettes() const
{
    return rect().adjusted(kMargePointeur, 0, -4, 0);
}

QList<int> GraphiqueBarres::lignesPointillees() const
{
    const QRect z = zoneEtiquettes();
    QList<int> x;
    for (int k = 0; k <= 5; ++k)
        x << z.left() + int((long long)z.width() * k * 20 / 100);
    return x;
}

void GraphiqueBarres::efface()
{
    for (int i = 0; i < 20; ++i) {
        etiquettes_[i]->setText(QString());
        etiquettes_[i]->hide();
        barres_[i]->hide();
        valeurs_[i] = 0;
        affichees_[i] = false;
    }
    if (pointeur_)
        pointeur_->hide();
    rangeePointeur_ = -1;
}

void GraphiqueBarres::afficheRangee(int i, const QString& texte, int v)
{
    if (i < 0 || i >= 20)
        return;
    valeurs_[i] = v;
    affichees_[i] = true;
    etiquettes_[i]->setText(texte);
    etiquettes_[i]->setAccessibleName(texte);
    etiquettes_[i]->setToolTip(texte);
    etiquettes_[i]->show();
    barres_[i]->setCouleur(CouleurBarre(v));
    place();
}

void GraphiqueBarres::montrePointeur(int i)
{
    if (!pointeur_ || i < 0 || i >= 20)
        return;
    rangeePointeur_ = i;
    place();
    pointeur_->show();
}

void GraphiqueBarres::place()
{
    const QRect z = zoneEtiquettes();
    const int h = z.height() / 20;
    for (int i = 0; i < 20; ++i) {
        const QRect e(z.left(), z.top() + i * h, z.width(), h);
        etiquettes_[i]->setGeometry(e);
        const QRect b = GeometrieBarre(e, valeurs_[i]);
        barres_[i]->setGeometry(b);
        barres_[i]->setVisible(affichees_[i] && b.width() > 0);
    }
    if (pointeur_ && rangeePointeur_ >= 0) {
        const QRect e = etiquettes_[rangeePointeur_]->geometry();
        pointeur_->setGeometry(2, e.top() + e.height() / 2 - 1, kMargePointeur - 5, 3);
    }
}

void GraphiqueBarres::resizeEvent(QResizeEvent*)
{
    place();
}

void GraphiqueBarres::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(255, 255, 255));
    QPen pen(QColor(120, 120, 120));
    pen.setStyle(Qt::DotLine);
    p.setPen(pen);
    const QRect z = zoneEtiquettes();
    const QList<int> xs = lignesPointillees();
    for (int x : xs)
        p.drawLine(x, z.top(), x, z.top() + (z.height() / 20) * 20);
}

} // namespace oka

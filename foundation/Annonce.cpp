#include "Annonce.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace oka {

namespace {

// The notification role, named by the label's accessible name or its text.
class AccesAnnonce : public QAccessibleWidget {
public:
    explicit AccesAnnonce(QWidget* w)
        : QAccessibleWidget(w, QAccessible::Notification)
    {
    }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name) {
            const QString n = widget()->accessibleName();
            if (!n.isEmpty())
                return n;
            if (auto* l = qobject_cast<const QLabel*>(widget()))
                return l->text();
        }
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface* fabrique(const QString& classe, QObject* o)
{
    if (classe == QLatin1String("oka::EtiquetteAnnonce") && o && o->isWidgetType())
        return new AccesAnnonce(static_cast<QWidget*>(o));
    return nullptr;
}

void installe()
{
    static const bool fait = [] {
        QAccessible::installFactory(&fabrique);
        return true;
    }();
    (void)fait;
}

} // namespace

EtiquetteAnnonce::EtiquetteAnnonce(QWidget* parent)
    : QLabel(parent)
{
    installe();
    setTextFormat(Qt::PlainText);
}

void EtiquetteAnnonce::annonce(const QString& texte, bool affiche)
{
    setAccessibleName(texte);
    if (affiche)
        setText(texte);
    RemontreAnnonce(this);
}

QSize EtiquetteAnnonce::sizeHint() const
{
    return text().isEmpty() ? QSize(0, 0) : QLabel::sizeHint();
}

QSize EtiquetteAnnonce::minimumSizeHint() const
{
    return text().isEmpty() ? QSize(0, 0) : QLabel::minimumSizeHint();
}

int EtiquetteAnnonce::heightForWidth(int w) const
{
    return text().isEmpty() ? 0 : QLabel::heightForWidth(w);
}

void EtiquetteAnnonce::efface()
{
    setAccessibleName(QString());
    clear();
}

void RemontreAnnonce(QWidget* etiquette)
{
    // Hidden and shown again in one go: nothing moves on the screen, and a
    // screen reader hears a notification appear.
    if (etiquette->isVisible())
        etiquette->hide();
    etiquette->show();
}

} // namespace oka

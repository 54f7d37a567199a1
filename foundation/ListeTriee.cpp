#include "ListeTriee.h"

#include "Fichiers.h"

#include <QListWidget>

namespace oka {

QListWidgetItem* insereTrie(QListWidget* liste, const QString& texte)
{
    int bas = 0, haut = liste->count();
    while (bas < haut) {
        const int m = (bas + haut) / 2;
        if (compareListe(liste->item(m)->text(), texte) <= 0)
            bas = m + 1;
        else
            haut = m;
    }
    auto* item = new QListWidgetItem(texte);
    liste->insertItem(bas, item);
    return item;
}

} // namespace oka

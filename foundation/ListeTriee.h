// Sorted list boxes: every sorted list of the program keeps its items in the
// shared case-insensitive order of Fichiers.h (compareListe).
#pragma once

#include <QString>

class QListWidget;
class QListWidgetItem;

namespace oka {

// Inserts `texte` at its place in the list order, after equal items.
QListWidgetItem* insereTrie(QListWidget* liste, const QString& texte);

} // namespace oka

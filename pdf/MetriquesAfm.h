// Character widths read from Adobe font metrics (AFM) files: the "WX" value of
// each metrics line, indexed by the line's character code (Windows-1252 in
// the delivered files), in thousandths of the font size.
#pragma once

#include <QByteArray>
#include <QString>

#include <map>
#include <utility>
#include <vector>

namespace oka::pdf {

// Widths of the codes 0 to 255 (code 0 and every code without a line: 0).
// Reading stops at the first line holding "-1 ;" or "EndCharMetrics"; lines
// before "StartCharMetrics" are ignored. Codes below the first metrics line's
// code or above the last one's count as zero, and a file that ends without
// a line that stops the reading gives zero everywhere.
std::vector<int> largeursAfm(const QByteArray& contenu);

// The widths of each font of a metrics folder, read once from the font's
// file (the files do not change while a document is written). A missing file
// gives zero widths. The tables stay where they are while the object lives.
class MetriquesAfm {
public:
    const std::vector<int>& largeurs(const QString& dossier, const QString& police);

private:
    std::map<std::pair<QString, QString>, std::vector<int>> tables_;
};

} // namespace oka::pdf

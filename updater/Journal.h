// The updater's yearly text files in MAJ/: the installation history
// MAJ_Historique_yyyy.txt and the download log LOG_Historique_yyyy.txt.
// Each line is appended in Windows-1252 with CR LF.
//
// A line is appended (opened, written, closed) rather than the whole file
// rewritten: these files only grow, and a script of a hundred thousand lines
// writes as many history lines. A crash can at worst cut the last line.
#pragma once

#include <QDateTime>
#include <QString>
#include <functional>

namespace oka {

// The clock of the updater: the tests set it to fixed moments.
using Horloge = std::function<QDateTime()>;
Horloge horlogeSysteme();

class Journal {
public:
    // `dossier` ends with '/'; `prefixe` is "MAJ_Historique_" or
    // "LOG_Historique_"; the year is the clock's at each line.
    Journal(QString dossier, QString prefixe, Horloge horloge = horlogeSysteme());

    // The file of the current year (resolved without regard to case).
    QString chemin() const;

    // Appends `texte` as one line; a text holding line breaks ("\n" or CR LF)
    // gives as many lines. False when the file could not be written.
    bool ligne(const QString& texte) const;

    const Horloge& horloge() const { return horloge_; }

private:
    QString dossier_;
    QString prefixe_;
    Horloge horloge_;
};

inline const QString PREFIXE_HISTORIQUE = QStringLiteral("MAJ_Historique_");
inline const QString PREFIXE_LOG = QStringLiteral("LOG_Historique_");

} // namespace oka

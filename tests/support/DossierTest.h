// A temporary application folder for a test: ressources/ copied from the
// sources, empty exercices/, and a Contexte whose folders all lie inside it.
#pragma once

#include "Contexte.h"
#include "ImpressionQt.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

class QWidget;

namespace oka::test {

class DossierTest {
public:
    // `ressources`: copy data/ressources of the sources into the folder.
    explicit DossierTest(bool ressources = true);

    QString racine() const;   // ends with '/'
    Contexte& ctx() { return ctx_; }

    // Writes a file (path relative to the root, or absolute) in Windows-1252;
    // `texte` uses "\r\n" as given.
    void ecrit(const QString& chemin, const QString& texte) const;
    void ecritOctets(const QString& chemin, const QByteArray& octets) const;
    QString lit(const QString& chemin) const;   // decoded, "" when missing
    bool existe(const QString& chemin) const;
    QString chemin(const QString& relatif) const;

    static QString dossierSources();   // the repository, with a final '/'

private:
    QTemporaryDir tmp_;
    Contexte ctx_;
};

} // namespace oka::test

namespace oka::test {
// With OKA_CAPTURES set to a folder, saves a picture of `w` there as nom.png,
// so that the states a test reaches can be looked at.
void capture(QWidget* w, const QString& nom);
} // namespace oka::test

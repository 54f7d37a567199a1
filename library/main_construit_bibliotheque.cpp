// Build tool: packs every questionnaire source folder (SOURCE/oka6_XXXX/)
// into TARGET/oka6_XXXX.zip with the program's own ZIP layer, then writes
// TARGET/index.txt with the program's own index code.
//   construit_bibliotheque SOURCE TARGET
#include "Contexte.h"
#include "EncapsulationZIP.h"
#include "Fichiers.h"
#include "IndexQuestionnaires.h"
#include "Interaction.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList a = app.arguments();
    if (a.size() != 3) {
        std::fprintf(stderr, "usage : construit_bibliotheque SOURCE CIBLE\n");
        return 2;
    }
    const QString source = oka::avecSeparateurFinal(a[1]);
    const QString cible = oka::avecSeparateurFinal(a[2]);
    QDir().mkpath(cible);
    QTemporaryDir tampon;
    oka::Contexte ctx;
    ctx.dossierExercices = cible;
    ctx.dossierTampon = tampon.path() + QLatin1Char('/');

    // Archives of an earlier build that no longer have a source go away.
    for (const QString& z : oka::listeFichiers(cible, QStringLiteral("oka6_????.zip")))
        if (!QFileInfo(source + QFileInfo(z).completeBaseName()).isDir())
            QFile::remove(cible + z);

    const QStringList dossiers = QDir(source).entryList({QStringLiteral("oka6_????")}, QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& d : dossiers) {
        const QString archive = cible + d + QStringLiteral(".zip");
        QFile::remove(archive);   // packing adds to an existing archive
        oka::CompresseDossier(source + d + QLatin1Char('/'), archive);
        if (!QFileInfo(archive).isFile()) {
            std::fprintf(stderr, "échec de la compression de %s\n", qPrintable(d));
            return 1;
        }
    }
    if (!oka::ReconstruitIndex(ctx)) {
        std::fprintf(stderr, "échec de l'écriture de l'index\n");
        return 1;
    }
    std::printf("%d questionnaires\n", int(dossiers.size()));
    return 0;
}

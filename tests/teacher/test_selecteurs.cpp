// The toolkit's folder and file pickers speak French, with the program's
// own translations (qtbase_fr, loaded as the program loads it) and the few
// texts that translation leaves in English: the real dialog, its real
// file list, on a folder holding a folder and a file.
#include "Interaction.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLibraryInfo>
#include <QLocale>
#include <QTemporaryDir>
#include <QTranslator>
#include <QTreeView>
#include <gtest/gtest.h>

using namespace oka;

TEST(SelecteursEnFrancais, LaColonneTypeDitDossier)
{
    QTranslator qt;
    if (!qt.load(QLocale(QLocale::French, QLocale::France), QStringLiteral("qtbase"), QStringLiteral("_"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        GTEST_SKIP() << "qtbase_fr.qm absent (paquet qt6-translations-l10n)";
    QApplication::installTranslator(&qt);
    InstalleComplementTraductions();
    InstalleComplementTraductions();   // once is enough; twice changes nothing

    QTemporaryDir dossier;
    ASSERT_TRUE(dossier.isValid());
    ASSERT_TRUE(QDir(dossier.path()).mkdir(QStringLiteral("Romans")));
    QFile f(dossier.path() + QStringLiteral("/notes.zzq"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();

    QFileDialog d(nullptr, QStringLiteral("Choisissez un dossier"), dossier.path());
    d.setOption(QFileDialog::DontUseNativeDialog);
    d.setViewMode(QFileDialog::Detail);
    d.show();
    auto* vue = d.findChild<QTreeView*>(QStringLiteral("treeView"));
    ASSERT_NE(vue, nullptr);
    QAbstractItemModel* modele = vue->model();
    ASSERT_NE(modele, nullptr);
    // The list is filled by a thread of the toolkit: wait for both names.
    QString typeDossier, typeFichier;
    for (int essai = 0; essai < 200 && (typeDossier.isEmpty() || typeFichier.isEmpty()); ++essai) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        const QModelIndex racine = vue->rootIndex();
        for (int r = 0; r < modele->rowCount(racine); ++r) {
            const QString nom = modele->index(r, 0, racine).data().toString();
            const QString type = modele->index(r, 2, racine).data().toString();
            if (nom == QStringLiteral("Romans"))
                typeDossier = type;
            else if (nom == QStringLiteral("notes.zzq"))
                typeFichier = type;
        }
    }
    EXPECT_EQ(typeDossier, QStringLiteral("Dossier"));
    EXPECT_FALSE(typeFichier.isEmpty());
    EXPECT_NE(typeFichier, QStringLiteral("zzq File"));
    QStringList entetes;
    for (int c = 0; c < 4; ++c)
        entetes << modele->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(entetes, (QStringList{QStringLiteral("Nom"), QStringLiteral("Taille"), QStringLiteral("Type"),
                                    QStringLiteral("Dernière modification")}));
    d.close();
    QApplication::removeTranslator(&qt);
}

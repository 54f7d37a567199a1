// A workstation for start-up tests: the user's home and runtime folders lie
// inside the test folder, so that documents, buffer and the single-copy lock
// never touch the real ones, and parallel tests never meet.
#pragma once

#include "Choix_Eleve.h"
#include "DossierTest.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace oka::test {

struct Poste {
    DossierTest d{true};
    QByteArray home = qgetenv("HOME");
    QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    Poste()
    {
        const QString m = d.racine() + QStringLiteral("maison");
        QDir().mkpath(m + QStringLiteral("/Documents"));
        QDir().mkpath(m + QStringLiteral("/run"));
        QFile::setPermissions(m + QStringLiteral("/run"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("HOME", m.toLocal8Bit());
        qputenv("XDG_RUNTIME_DIR", (m + QStringLiteral("/run")).toLocal8Bit());
        // Start-up resolves the working folders itself.
        QDir(d.ctx().dossierEtablissement).removeRecursively();
        QDir(d.ctx().dossierTampon).removeRecursively();
        QDir(d.ctx().dossierDocuments).removeRecursively();
        QDir(d.ctx().dossierMAJ).removeRecursively();
        d.ctx().dossierEtablissement.clear();
        d.ctx().dossierTampon.clear();
        d.ctx().dossierDocuments.clear();
    }
    ~Poste()
    {
        qputenv("HOME", home);
        if (runtime.isEmpty())
            qunsetenv("XDG_RUNTIME_DIR");
        else
            qputenv("XDG_RUNTIME_DIR", runtime);
    }
    QString documents() const { return d.racine() + QStringLiteral("maison/Documents/"); }

    // The real sign-in window, started, shown at 1366 x 768, about box closed.
    std::unique_ptr<Choix_Eleve> accueil()
    {
        auto w = std::make_unique<Choix_Eleve>(d.ctx());
        EXPECT_TRUE(w->demarre());
        w->resize(1366, 768);
        w->show();
        // The about box comes just after the window's first paint.
        QDialog* a = nullptr;
        for (int i = 0; i < 100 && !(a = w->findChild<QDialog*>(QStringLiteral("frmSplash"))); ++i)
            QTest::qWait(10);
        EXPECT_TRUE(a) << "pas de boîte « A propos » au démarrage";
        if (a)
            a->close();
        QCoreApplication::processEvents();
        return w;
    }
};

} // namespace oka::test

// The maintenance key of the real sign-in window opens the depot-server
// parameters window once the access code is given.
#include "CreationLogFTP.h"
#include "InteractionTest.h"
#include "ParametresFTP.h"
#include "Poste.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace oka;
using namespace oka::test;

namespace {

TEST(Maintenance, F6OuvreLesParametresDuDepot)
{
    Poste p;
    InteractionTest ui;
    QDir().mkpath(p.d.racine() + QStringLiteral("etablissement"));
    auto w = p.accueil();
    Contexte& ctx = p.d.ctx();
    ASSERT_FALSE(ctx.config.codeMaintenance.isEmpty());
    int ouvertures = 0;
    ui.pilote(QStringLiteral("CréationLogFTP"), [&](QDialog* f) {
        ++ouvertures;
        EXPECT_EQ(f->windowTitle(),
                  Contexte::titrePrincipal() + QStringLiteral(" - Paramètres de connexion au serveur de dépôt"));
        auto* hote = enfant<QLineEdit>(f, QStringLiteral("Saisie(2)"));
        ASSERT_NE(hote, nullptr);
        QTest::keyClicks(hote, QStringLiteral("depot.exemple.org"));
        QTest::mouseClick(enfant<QPushButton>(f, QStringLiteral("Btn_Quitter")), Qt::LeftButton);
    });
    // A wrong code opens nothing; the right one opens the window.
    ui.attendSaisie(QStringLiteral("DN8"), ctx.config.codeMaintenance + QLatin1Char('0'));
    QTest::keyClick(w.get(), Qt::Key_F6);
    QCoreApplication::processEvents();
    EXPECT_EQ(ouvertures, 0);
    ui.attendSaisie(QStringLiteral("DN8"), ctx.config.codeMaintenance);
    QTest::keyClick(w.get(), Qt::Key_F6);
    QCoreApplication::processEvents();
    EXPECT_EQ(ouvertures, 1);
    ParametresFTP lus;
    ASSERT_TRUE(LitParametresFTP(ctx, lus));
    EXPECT_EQ(lus.hote, QStringLiteral("depot.exemple.org"));
}

} // namespace

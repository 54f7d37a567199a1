// The consultation window: its list, and printing it in list order to a PDF
// printer (checked with qpdf and pdftotext), or a clear message without one.
#include "Consultation.h"

#include "OutilsProf.h"

#include <QCoreApplication>
#include <QFont>
#include <QFontInfo>
#include <QListWidget>
#include <QPrinterInfo>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <gtest/gtest.h>

using namespace oka;
using oka::test::DossierTest;
using oka::test::InteractionTest;

namespace {

// Runs a tool; its standard output.
QString sortie(const QString& programme, const QStringList& arguments, int* code = nullptr)
{
    QProcess p;
    p.start(programme, arguments);
    p.waitForFinished(30000);
    if (code)
        *code = p.exitCode();
    return QString::fromUtf8(p.readAllStandardOutput());
}

QStringList lignesPdf(const QString& pdf)
{
    QStringList r;
    for (const QString& l : sortie(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")})
                                .split(QLatin1Char('\n'))) {
        QString t = l;
        t.remove(QLatin1Char('\f'));
        if (!t.trimmed().isEmpty())
            r << t.trimmed();
    }
    return r;
}

struct Impression : ::testing::Test {
    InteractionTest ui;
    DossierTest d;
    QByteArray ancien = qgetenv("OKA_IMPRIMANTE_PDF");
    QString pdf = d.racine() + QStringLiteral("impression.pdf");

    Impression() { qputenv("OKA_IMPRIMANTE_PDF", pdf.toLocal8Bit()); }
    ~Impression() override
    {
        if (ancien.isEmpty())
            qunsetenv("OKA_IMPRIMANTE_PDF");
        else
            qputenv("OKA_IMPRIMANTE_PDF", ancien);
    }
    void imprime(Consultation& w)
    {
        w.show();
        QCoreApplication::processEvents();
        QTest::mouseClick(oka::test::enfant<QPushButton>(&w, QStringLiteral("Btn_Imprimer")), Qt::LeftButton);
    }
    void pdfValide()
    {
        int code = -1;
        sortie(QStringLiteral("qpdf"), {QStringLiteral("--check"), pdf}, &code);
        EXPECT_EQ(code, 0);
    }
};

TEST_F(Impression, LaFenetreEtSaListe)
{
    Consultation w(d.ctx());
    EXPECT_EQ(w.objectName(), QStringLiteral("Consultation"));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("OKA6 - Parcours des Romans - Consultation du bilan"));
    EXPECT_EQ(w.liste()->objectName(), QStringLiteral("Liste_affichage"));
    EXPECT_EQ(w.liste()->font().family(), QStringLiteral("Courier New"));
    EXPECT_DOUBLE_EQ(w.liste()->font().pointSizeF(), 9.75);
    // Whatever font the system gives for it, the columns stay aligned.
    EXPECT_TRUE(QFontInfo(w.liste()->font()).fixedPitch()) << QFontInfo(w.liste()->font()).family().toStdString();
    EXPECT_EQ(w.liste()->palette().color(QPalette::Text), QColor(0, 0, 128));
    EXPECT_EQ(oka::test::enfant<QPushButton>(&w, QStringLiteral("Btn_Imprimer"))->text(), QStringLiteral("&Imprimer"));
    w.ajoute(QStringLiteral("une"));
    w.efface();
    EXPECT_EQ(w.liste()->count(), 0);
    w.show();
    QTest::mouseClick(oka::test::enfant<QPushButton>(&w, QStringLiteral("btn_Fermer")), Qt::LeftButton);
    EXPECT_FALSE(w.isVisible());
}

TEST_F(Impression, LesLignesSontImprimeesDansLOrdreDeLaListe)
{
    Consultation w(d.ctx());
    const QStringList lignes = {QStringLiteral("Statistiques du questionnaire : Zazie dans le métro"),
                                QStringLiteral("Chapitre 1     Question 2     75 %"),
                                QStringLiteral("Élèves : 12    Réussite : 9"), QStringLiteral("zzz dernière ligne")};
    for (const QString& l : lignes)
        w.ajoute(l);
    imprime(w);
    oka::test::capture(&w, QStringLiteral("consultation"));
    pdfValide();
    const QStringList lus = lignesPdf(pdf);
    ASSERT_EQ(lus.size(), lignes.size());
    for (int i = 0; i < lignes.size(); ++i)
        EXPECT_EQ(lus[i].simplified(), lignes[i].simplified()) << i;
    EXPECT_EQ(ui.sabliers(), 0);
}

TEST_F(Impression, UneLongueListeContinueSurLesPagesSuivantes)
{
    Consultation w(d.ctx());
    for (int i = 1; i <= 300; ++i)
        w.ajoute(QStringLiteral("Ligne %1").arg(i, 3, 10, QLatin1Char('0')));
    imprime(w);
    pdfValide();
    const QStringList lus = lignesPdf(pdf);
    ASSERT_EQ(lus.size(), 300);
    for (int i = 0; i < 300; ++i)
        EXPECT_EQ(lus[i], QStringLiteral("Ligne %1").arg(i + 1, 3, 10, QLatin1Char('0')));
    EXPECT_TRUE(sortie(QStringLiteral("pdfinfo"), {pdf}).contains(QRegularExpression(QStringLiteral("Pages:\\s+[2-9]"))));
}

TEST_F(Impression, UneListeVideImprimeUnDocumentVide)
{
    Consultation w(d.ctx());
    imprime(w);
    pdfValide();
    EXPECT_TRUE(lignesPdf(pdf).isEmpty());
}

TEST_F(Impression, UneImprimanteQuiNePeutCommencerEstSignalee)
{
    qputenv("OKA_IMPRIMANTE_PDF", (d.racine() + QStringLiteral("absent/dossier/x.pdf")).toLocal8Bit());
    Consultation w(d.ctx());
    w.ajoute(QStringLiteral("une"));
    ui.attendMessage(w.windowTitle(),
                     QStringLiteral("L'impression n'a pas pu commencer.\nVérifiez que l'imprimante est allumée et "
                                    "prête, puis recommencez."),
                     Icone::Avertissement, Boutons::Ok, Reponse::Ok);
    imprime(w);
}

TEST_F(Impression, SansImprimanteUnMessageClair)
{
    qunsetenv("OKA_IMPRIMANTE_PDF");
    if (!QPrinterInfo::defaultPrinter().isNull())
        GTEST_SKIP() << "une imprimante est installée sur ce poste";
    Consultation w(d.ctx());
    w.ajoute(QStringLiteral("une"));
    ui.attendMessage(w.windowTitle(),
                     QStringLiteral("Aucune imprimante n'est installée sur cet ordinateur.\nInstallez une imprimante "
                                    "(ou choisissez une imprimante par défaut), puis recommencez."),
                     Icone::Avertissement, Boutons::Ok, Reponse::Ok);
    imprime(w);
}

} // namespace

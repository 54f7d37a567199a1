// The book choice on real archives and a real index, driven offscreen.
#include "Eleve_ChoixQuestionnaire.h"

#include "BoutonImage.h"
#include "DossierTest.h"
#include "EncapsulationZIP.h"
#include "Enregistrement.h"
#include "IndexQuestionnaires.h"
#include "ImpressionQt.h"
#include "InteractionTest.h"
#include "Questionnaire.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QLinearGradient>
#include <QListWidget>
#include <QMap>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

using namespace oka;
using oka::test::DossierTest;
using oka::test::InteractionTest;
using oka::test::enfant;

namespace {

// A novel to pack: its questions.txt fields and the files beside it.
struct Roman {
    Roman(const QString& a, const QString& t, const QString& au = QString(), int n = 1)
        : archive(a), titre(t), auteur(au), chapitres(n)
    {
    }
    QString archive;
    QString titre;
    QString auteur;
    int chapitres = 1;                 // chapters "00".. numbered without gap
    QMap<QString, QString> champs;     // more keys, "[____odescriptif]" -> value
    QMap<QString, QByteArray> fichiers;
};

QByteArray imageJpeg(int w, int h, const QString& texte)
{
    QImage i(w, h, QImage::Format_RGB32);
    QPainter p(&i);
    QLinearGradient g(0, 0, w, h);
    g.setColorAt(0, QColor(255, 140, 60));
    g.setColorAt(1, QColor(70, 90, 200));
    p.fillRect(i.rect(), g);
    p.setPen(Qt::white);
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(h / 12);
    f.setBold(true);
    p.setFont(f);
    p.drawText(i.rect().adjusted(10, 10, -10, -10), Qt::AlignCenter | Qt::TextWordWrap, texte);
    p.end();
    QByteArray octets;
    QBuffer b(&octets);
    b.open(QIODevice::WriteOnly);
    EXPECT_TRUE(i.save(&b, "JPG"));
    return octets;
}

class Choix : public ::testing::Test {
protected:
    InteractionTest seam;
    DossierTest d;
    Contexte& ctx() { return d.ctx(); }

    // Packs the novel into the questionnaires folder and adds it to the index.
    void ajoute(const Roman& r)
    {
        const QString src = d.racine() + QStringLiteral("src/");
        QDir(src).removeRecursively();
        QString q = QStringLiteral("[____otitre]") + r.titre + QStringLiteral("\r\n[____oauteur]") + r.auteur
            + QStringLiteral("\r\n[____oniveau]CM1\r\n");
        for (int c = 0; c < r.chapitres; ++c)
            q += QStringLiteral("[%1__titre]Chapitre %2\r\n[%1__page]pages %3 à %4\r\n[%10000q]Question ?\r\n")
                     .arg(deuxChiffres(c))
                     .arg(c + 1)
                     .arg(c * 10 + 1)
                     .arg(c * 10 + 10);
        for (auto it = r.champs.begin(); it != r.champs.end(); ++it)
            q += it.key() + it.value() + CRLF;
        d.ecrit(src + QStringLiteral("questions.txt"), q);
        for (auto it = r.fichiers.begin(); it != r.fichiers.end(); ++it)
            d.ecritOctets(src + it.key(), it.value());
        const QString chemin = ctx().dossierExercices + r.archive;
        QFile::remove(chemin);
        CompresseDossier(src, chemin);
        ASSERT_TRUE(QFileInfo::exists(chemin));
        ASSERT_TRUE(MajIndex(ctx(), QStringLiteral("A"), r.archive));
    }

    void selection(const QString& groupe, const QString& texte)
    {
        d.ecrit(ctx().dossierEtablissement + groupe + QStringLiteral("_questionnaires.dat"), texte);
    }

    static QListWidget* liste(QWidget* w) { return enfant<QListWidget>(w, QStringLiteral("Liste_Questionnaires")); }
    static QStringList elements(QWidget* w)
    {
        QStringList l;
        for (int i = 0; i < liste(w)->count(); ++i)
            l << liste(w)->item(i)->text();
        return l;
    }
    static QString descriptif(QWidget* w)
    {
        return enfant<QPlainTextEdit>(w, QStringLiteral("Saisie_Descriptif"))->toPlainText();
    }
    static QString etiq(QWidget* w) { return enfant<QLabel>(w, QStringLiteral("etiq"))->text(); }
    static QAbstractButton* choisir(QWidget* w) { return enfant<QAbstractButton>(w, QStringLiteral("Btn_Choisir")); }
    static QAbstractButton* annuler(QWidget* w) { return enfant<QAbstractButton>(w, QStringLiteral("Btn_Annuler")); }
    static QLabel* illustration(QWidget* w) { return enfant<QLabel>(w, QStringLiteral("Illustration")); }

    // Opens the window as the work button does, for group `groupe`, lets
    // `action` act on it and returns the hand-over text left.
    QString ouvre(const QString& groupe, const std::function<void(QDialog*)>& action)
    {
        seam.pilote(QStringLiteral("Eleve_ChoixQuestionnaire"), [&](QDialog* w) { action(w); });
        ctx().transfert = QStringLiteral("[GRP]") + groupe;
        Eleve_ChoixQuestionnaire w(ctx());
        ui().ouvreModal(&w);
        return ctx().transfert;
    }

    static void clique(QAbstractButton* b) { QTest::mouseClick(b, Qt::LeftButton); }
    static void cliqueLigne(QListWidget* l, int i)
    {
        QListWidgetItem* it = l->item(i);
        ASSERT_NE(it, nullptr);
        l->scrollToItem(it);
        QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, l->visualItemRect(it).center());
    }
};

void capture(QWidget* w, const char* nom)
{
    oka::test::capture(w, QStringLiteral("choix_") + QString::fromUtf8(nom));
}

} // namespace

TEST_F(Choix, TheGroupSelectionFiltersTheIndexAndListsByTitle)
{
    ajoute(Roman{QStringLiteral("oka6_000C.zip"), QStringLiteral("Zazie dans le métro"), QStringLiteral("Queneau")});
    ajoute(Roman{QStringLiteral("oka6_000A.zip"), QStringLiteral("bêtes de la forêt"), QString()});
    ajoute(Roman{QStringLiteral("oka6_000B.zip"), QStringLiteral("Alice au pays des merveilles"), QStringLiteral("Carroll")});
    const QString a = CadreGauche(QStringLiteral("bêtes de la forêt"), 75) + QStringLiteral("|oka6_000A.zip");
    const QString b =
        CadreGauche(QStringLiteral("Alice au pays des merveilles (Carroll)"), 75) + QStringLiteral("|oka6_000B.zip");
    const QString c = CadreGauche(QStringLiteral("Zazie dans le métro (Queneau)"), 75) + QStringLiteral("|oka6_000C.zip");

    // No file, an empty file: every novel, in title order whatever the case.
    // The group window's file: only the novels it names; a name whose
    // archive left the index offers nothing; names match without regard to case.
    const struct {
        const char* nom;
        const char* groupe;
        QString fichier;   // null: no file
        QStringList attendu;
    } cas[] = {
        {"sans fichier", "04", QString(), {b, a, c}},
        {"fichier vide", "05", QStringLiteral(""), {b, a, c}},
        {"sélection", "06", QStringLiteral(" 63 \r\noka6_000C.zip\r\noka6_DEAD.zip\r\n"), {c}},
        {"casse", "07", QStringLiteral(" 16 \r\nOKA6_000A.ZIP\r\noka6_000B.zip\r\n"), {b, a}},
        {"rien ne correspond", "08", QStringLiteral(" 63 \r\noka6_DEAD.zip\r\n"), {}},
    };
    for (const auto& k : cas) {
        SCOPED_TRACE(k.nom);
        if (!k.fichier.isNull())
            selection(QString::fromLatin1(k.groupe), k.fichier);
        EXPECT_EQ(OuvragesProposes(ctx(), QString::fromLatin1(k.groupe)), k.attendu);
        ouvre(QString::fromLatin1(k.groupe), [&](QDialog* w) {
            EXPECT_EQ(elements(w), k.attendu);
            if (!k.attendu.isEmpty()) {
                EXPECT_EQ(liste(w)->currentRow(), 0) << "the first novel is selected at opening";
                EXPECT_FALSE(etiq(w).isEmpty());
            }
        });
    }
}

TEST_F(Choix, NoIndexLeavesOnlyGivingUp)
{
    EXPECT_TRUE(OuvragesProposes(ctx(), QStringLiteral("00")).isEmpty());
    const QString fin = ouvre(QStringLiteral("00"), [&](QDialog* w) {
        EXPECT_EQ(liste(w)->count(), 0);
        EXPECT_EQ(descriptif(w), QString());
        EXPECT_EQ(etiq(w), QString());
        clique(choisir(w));
        EXPECT_TRUE(w->isVisible()) << "choosing with nothing selected does nothing";
        clique(annuler(w));
        EXPECT_FALSE(w->isVisible());
    });
    EXPECT_EQ(fin, QStringLiteral("[FC]"));
    EXPECT_EQ(LitCle(QStringLiteral("[FC]"), fin), QString());
}

TEST_F(Choix, DescriptionFirstReadingAndCover)
{
    Roman r{QStringLiteral("oka6_00C1.zip"), QStringLiteral("Le Tour du monde en quatre-vingts jours"),
            QStringLiteral("Jules Verne"), 12};
    r.champs[QStringLiteral("[____odescriptif]")] = QStringLiteral("Phileas Fogg parie|qu'il fera le tour du monde.");
    r.champs[QStringLiteral("[____opages]")] = QStringLiteral("250");
    r.champs[QStringLiteral("[____oimage]")] = QStringLiteral("Couverture.jpg");
    r.fichiers[QStringLiteral("couverture.JPG")] = imageJpeg(400, 600, QStringLiteral("Le Tour du monde en quatre-vingts jours"));
    ajoute(r);
    Roman s{QStringLiteral("oka6_00C2.zip"), QStringLiteral("Une seule histoire"), QString(), 1};
    s.champs[QStringLiteral("[____oimage]")] = QStringLiteral("absente.jpg");   // named but missing
    s.champs[QStringLiteral("[____opages]")] = QStringLiteral("12");
    ajoute(s);

    ouvre(QStringLiteral("00"), [&](QDialog* w) {
        ASSERT_EQ(liste(w)->count(), 2);
        EXPECT_EQ(nomArchiveDe(liste(w)->item(0)->text()), r.archive);
        EXPECT_EQ(descriptif(w), QStringLiteral("Phileas Fogg parie\nqu'il fera le tour du monde.\n\n"
                                                "=== 250 pages - Il faudra répondre à 12 questionnaires. ==="));
        EXPECT_EQ(etiq(w), QStringLiteral("Première interrogation\nChapitre 1\npages 1 à 10"));
        // The cover, fitted into its frame and centred: 400 x 600 -> 233 x 350.
        QLabel* image = illustration(w);
        auto* cadre = enfant<QFrame>(w, QStringLiteral("CadreIllustration"));
        ASSERT_TRUE(image->isVisible());
        EXPECT_EQ(cadre->size(), QSize(320, 350));
        EXPECT_EQ(image->geometry(), QRect(43, 0, 233, 350));
        EXPECT_FALSE(image->pixmap().isNull());
        EXPECT_FALSE(enfant<QLabel>(w, QStringLiteral("apercu"))->isVisible());
        capture(w, "couverture");

        // Another novel: unpacked and shown in its turn; its cover is missing.
        cliqueLigne(liste(w), 1);
        EXPECT_EQ(QuestionnaireDuTampon(ctx()).titre(), s.titre);
        EXPECT_EQ(descriptif(w), QStringLiteral("\n\n=== 12 pages - Il faudra répondre à un seul questionnaire. ==="));
        EXPECT_EQ(etiq(w), QStringLiteral("Interrogation sur \nChapitre 1\npages 1 à 10"));
        EXPECT_FALSE(image->isVisible());
    });
}

TEST_F(Choix, ChapterCountsAcrossGapsAndEmptyFirstChapter)
{
    // Chapters 00, 01 and 03 (a gap at 02): three are counted.
    const Questionnaire trou(QStringLiteral("[00__titre]Début\r\n[01__page]p. 20\r\n[03__titre]Après le trou\r\n"));
    EXPECT_EQ(TexteDescriptif(trou), QStringLiteral("\n\n===  pages - Il faudra répondre à 3 questionnaires. ==="));
    EXPECT_EQ(TextePremiereLecture(trou), QStringLiteral("Première interrogation\nDébut\n"));
    // Only chapter 24.
    const Questionnaire dernier(QStringLiteral("[24__titre]Fin\r\n"));
    EXPECT_EQ(TextePremiereLecture(dernier), QStringLiteral("Interrogation sur \n\n"));
    // No chapter at all.
    EXPECT_EQ(TexteDescriptif(Questionnaire()),
              QStringLiteral("\n\n===  pages - Il faudra répondre à 0 questionnaires. ==="));
}

TEST_F(Choix, LongTitleIsCutAndTheArchiveNameKept)
{
    const QString titre = QStringLiteral("Les aventures extraordinaires et tout à fait véridiques d'un petit "
                                         "garçon parti");
    ajoute(Roman{QStringLiteral("oka6_7E57.zip"), titre, QStringLiteral("Anonyme")});
    const QString fin = ouvre(QStringLiteral("02"), [&](QDialog* w) {
        ASSERT_EQ(liste(w)->count(), 1);
        const QString item = liste(w)->item(0)->text();
        EXPECT_EQ(item, (titre + QStringLiteral(" (Anonyme)")).left(75) + QStringLiteral("|oka6_7E57.zip"));
        EXPECT_EQ(item.size(), 75 + 1 + 13);
        // The pupil sees the title, not the archive name.
        EXPECT_EQ(liste(w)->item(0)->data(Qt::AccessibleTextRole).toString(),
                  (titre + QStringLiteral(" (Anonyme)")).left(75));
        clique(choisir(w));
        EXPECT_FALSE(w->isVisible());
    });
    EXPECT_EQ(fin, QStringLiteral("[FC]100oka6_7E57.zip"));
}

TEST_F(Choix, HelpDocumentIsOfferedThenTheNovelChosen)
{
    Roman r{QStringLiteral("oka6_D0C1.zip"), QStringLiteral("Le Petit Prince"), QStringLiteral("Saint-Exupéry")};
    r.champs[QStringLiteral("[____odocument]")] = QStringLiteral("Guide.rtf");
    r.champs[QStringLiteral("[____ocommentaires]")] = QStringLiteral("Un guide de lecture|à imprimer.");
    r.fichiers[QStringLiteral("guide.RTF")] = "{\\rtf1 Guide}";
    ajoute(r);
    Roman manquant{QStringLiteral("oka6_D0C2.zip"), QStringLiteral("Sans guide joint"), QString()};
    manquant.champs[QStringLiteral("[____odocument]")] = QStringLiteral("Absent.pdf");
    ajoute(manquant);
    const QString question = QStringLiteral("Un guide de lecture\nà imprimer.\nVoulez-vous l'afficher pour l'imprimer "
                                            "(conseillé) ?");
    const QString titre = QStringLiteral("OKA - Document d'accompagnement");

    // Yes: the document of the buffer is launched; No: nothing is launched.
    for (Reponse reponse : {Reponse::Oui, Reponse::Non}) {
        SCOPED_TRACE(reponse == Reponse::Oui ? "oui" : "non");
        const int avant = seam.lancements().size();
        seam.attendMessage(titre, question, Icone::Information, Boutons::OuiNon, reponse);
        const QString fin = ouvre(QStringLiteral("00"), [&](QDialog* w) {
            ASSERT_EQ(liste(w)->count(), 2);
            ASSERT_EQ(nomArchiveDe(liste(w)->item(0)->text()), r.archive);
            auto* f = static_cast<Eleve_ChoixQuestionnaire*>(w);
            EXPECT_EQ(f->document(), QStringLiteral("Guide.rtf"));
            clique(choisir(w));
        });
        EXPECT_EQ(fin, QStringLiteral("[FC]100oka6_D0C1.zip"));
        const QStringList lances = seam.lancements().mid(avant);
        if (reponse == Reponse::Oui) {
            ASSERT_EQ(lances.size(), 1);
            EXPECT_EQ(lances[0], ctx().dossierTampon + QStringLiteral("guide.RTF"));
            EXPECT_TRUE(QFileInfo(lances[0]).isFile());
        } else {
            EXPECT_TRUE(lances.isEmpty());
        }
    }

    // A named document missing from the archive: the launcher reports it and
    // the novel is still chosen. No description: the question alone.
    seam.codeLancement(2);
    seam.attendMessage(titre, QStringLiteral("\nVoulez-vous l'afficher pour l'imprimer (conseillé) ?"),
                       Icone::Information, Boutons::OuiNon, Reponse::Oui);
    seam.attendMessage(QStringLiteral("OKA6 - Problème"), QStringLiteral("Fichier non trouvé"), Icone::Avertissement,
                       Boutons::Ok, Reponse::Ok);
    const QString fin = ouvre(QStringLiteral("00"), [&](QDialog* w) {
        cliqueLigne(liste(w), 1);
        ASSERT_EQ(nomArchiveDe(liste(w)->currentItem()->text()), manquant.archive);
        clique(choisir(w));
    });
    EXPECT_EQ(fin, QStringLiteral("[FC]100oka6_D0C2.zip"));
    EXPECT_EQ(seam.lancements().last(), ctx().dossierTampon + QStringLiteral("Absent.pdf"));
}

TEST_F(Choix, DocumentNameOutsideTheBufferStaysInIt)
{
    Roman r{QStringLiteral("oka6_BAD1.zip"), QStringLiteral("Chemin bizarre"), QString()};
    r.champs[QStringLiteral("[____odocument]")] = QStringLiteral("../../secret.txt");
    ajoute(r);
    d.ecrit(QStringLiteral("secret.txt"), QStringLiteral("hors du tampon"));
    seam.codeLancement(2);
    seam.attendMessage(QStringLiteral("\nVoulez-vous l'afficher pour l'imprimer (conseillé) ?"), Reponse::Oui);
    seam.attendMessage(QStringLiteral("Fichier non trouvé"));
    ouvre(QStringLiteral("00"), [&](QDialog* w) { clique(choisir(w)); });
    ASSERT_FALSE(seam.lancements().isEmpty());
    EXPECT_EQ(seam.lancements().last(), ctx().dossierTampon + QStringLiteral("secret.txt"));
}

TEST_F(Choix, TheCloseBoxLeavesNoProgressCode)
{
    ajoute(Roman{QStringLiteral("oka6_0001.zip"), QStringLiteral("Un livre"), QString()});
    const QString fin = ouvre(QStringLiteral("03"), [&](QDialog* w) { w->close(); });
    EXPECT_EQ(fin, QStringLiteral("[GRP]03"));
    EXPECT_FALSE(fin.contains(QLatin1String("[FC]")));
}

TEST_F(Choix, WindowAndControls)
{
    ajoute(Roman{QStringLiteral("oka6_0001.zip"), QStringLiteral("Un livre"), QString()});
    ouvre(QStringLiteral("00"), [&](QDialog* w) {
        EXPECT_EQ(w->windowTitle(), QStringLiteral("OKA6 - Choix d'un ouvrage"));
        EXPECT_EQ(w->size(), QSize(994, 575));
        EXPECT_EQ(w->minimumSize(), w->maximumSize()) << "fixed border";
        EXPECT_FALSE(w->windowFlags() & Qt::WindowMaximizeButtonHint);
        EXPECT_FALSE(w->windowFlags() & Qt::WindowMinimizeButtonHint);
        EXPECT_EQ(choisir(w)->toolTip(), QStringLiteral("Choisir ce questionnaire"));
        EXPECT_EQ(choisir(w)->accessibleName(), QStringLiteral("Choisir ce questionnaire"));
        EXPECT_EQ(annuler(w)->toolTip(), QStringLiteral("Abandonner"));
        EXPECT_EQ(annuler(w)->accessibleName(), QStringLiteral("Abandonner"));
        // The pictures of the resources folder.
        auto* b = qobject_cast<BoutonImage*>(choisir(w));
        ASSERT_NE(b, nullptr);
        EXPECT_TRUE(b->aImage());
        EXPECT_FALSE(liste(w)->accessibleName().isEmpty());
        EXPECT_EQ(liste(w)->font().family(), QStringLiteral("Courier New"));
        EXPECT_FALSE(enfant<QPlainTextEdit>(w, QStringLiteral("Saisie_Descriptif"))->accessibleName().isEmpty());
        clique(annuler(w));
    });
}

// A long back-cover text: written smaller until the whole description fits
// its box, so that its last line (how many questionnaires) shows without
// scrolling; the list and the description that has the focus show a thick
// frame.
TEST_F(Choix, UnLongResumeMontreSaDerniereLigneEtLeFocusSeVoit)
{
    Roman r(QStringLiteral("oka6_AAAA.zip"), QStringLiteral("Un très long résumé"), QStringLiteral("Anne"), 12);
    QString resume;
    // Fourteen lines at the usual size: more than the box shows.
    for (int i = 0; i < 7; ++i)
        resume += QStringLiteral("Une longue phrase du résumé de ce roman, qui continue encore un peu et encore "
                                 "un peu plus loin.|");
    r.champs.insert(QStringLiteral("[____odescriptif]"), resume);
    r.champs.insert(QStringLiteral("[____opages]"), QStringLiteral("120"));
    ajoute(r);
    ouvre(QStringLiteral("00"), [](QDialog* w) {
        w->activateWindow();
        QApplication::setActiveWindow(w);
        QCoreApplication::processEvents();
        auto* d = enfant<QPlainTextEdit>(w, QStringLiteral("Saisie_Descriptif"));
        EXPECT_TRUE(d->toPlainText().endsWith(QStringLiteral("Il faudra répondre à 12 questionnaires. ===")));
        EXPECT_LT(d->font().pointSizeF(), 11.25) << d->font().pointSizeF();
        EXPECT_EQ(d->verticalScrollBar()->maximum(), 0) << "il faut faire défiler pour voir la dernière ligne";
        // The frame of the one that has the focus differs from the other's.
        auto* l = liste(w);
        l->setFocus();
        QCoreApplication::processEvents();
        const QImage avecFocus = l->grab().toImage();
        d->setFocus();
        QCoreApplication::processEvents();
        const QImage sansFocus = l->grab().toImage();
        EXPECT_EQ(avecFocus.pixelColor(1, avecFocus.height() / 2), QColor(0, 0, 128));
        EXPECT_NE(sansFocus.pixelColor(1, sansFocus.height() / 2), QColor(0, 0, 128));
        oka::test::capture(w, QStringLiteral("choix_long_resume"));
    });
}

// The questionnaire management window and the editor on real archives and a
// real index, driven offscreen: sort orders, detail views, delete with its
// once-per-opening confirmation, a failed packing that keeps the stored
// archive, a questionnaire created in the editor (pictures, cut and paste
// across chapters, the tick warning, a trial in the quiz window), the
// exports, the statistics and the library count.
#include "Gestion_Questionnaires.h"

#include "DossierTest.h"
#include "Editeur.h"
#include "EncapsulationZIP.h"
#include "Enregistrement.h"
#include "Fichiers.h"
#include "ImpressionQt.h"
#include "IndexQuestionnaires.h"
#include "InteractionTest.h"
#include "ParametresFTP.h"
#include "ServeurFTP.h"
#include "ccZip.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QTimer>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

using namespace oka;
using oka::test::DossierTest;
using oka::test::InteractionTest;
using oka::test::enfant;

namespace {

// Counts the resizes of a control (the progress bar moving).
class Compteur : public QObject {
public:
    int n = 0;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Resize)
            ++n;
        return false;
    }
};

QString u(const char* s)
{
    return QString::fromUtf8(s);
}

// Counts the paint events of a window.
class CompteurPeintures : public QObject {
public:
    int n = 0;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            ++n;
        return false;
    }
};

const QString kTitre = u("OKA6 - Parcours des Romans - Gestion des questionnaires");
const QString kTitreEditeur = u("OKA6 - Parcours des Romans - Editeur de questions");
const QString kConfirme = u("Voulez vous effacer définitivement le questionnaire sélectionné ?\n"
                            "La question ne sera plus posée pour les effacements suivants tant\n"
                            "que la fenêtre de gestion des questionnaires sera ouverte.");
const QString kAucuneCoche =
    u("Aucune réponse n'a été cochée comme juste ou possible pour la question que vous venez de quitter.");

struct Livre {
    const char* archive;
    const char* titre;
    const char* auteur;
    const char* redacteur;
    const char* date;
    const char* niveau;
};
const Livre kLivres[] = {
    {"oka6_000A.zip", "Zazie dans le métro", "Queneau", "Paul", "2023-10-02", "COL 3e"},
    {"oka6_000B.zip", "Alice", "Carroll", "Zoé", "2021-01-15", "CM1"},
    {"oka6_000C.zip", "Bambi", "Salten", "Anne", "2022-12-31", "CP"},
};

QStringList elements(QListWidget* l)
{
    QStringList r;
    for (int i = 0; i < l->count(); ++i)
        r << l->item(i)->text();
    return r;
}

template <typename T = QWidget>
T* c(QWidget* w, const QString& nom)
{
    return enfant<T>(w, nom);
}
QPushButton* bouton(QWidget* w, const QString& nom)
{
    return c<QPushButton>(w, nom);
}
void clique(QWidget* w, const QString& nom)
{
    QPushButton* b = bouton(w, nom);
    ASSERT_TRUE(b);
    ASSERT_TRUE(b->isEnabled()) << nom.toStdString();
    QTest::mouseClick(b, Qt::LeftButton);
}
QListWidget* liste(QWidget* w)
{
    return c<QListWidget>(w, u("Liste_Questionnaires"));
}
void choisit(QWidget* w, int ligne)
{
    QListWidget* l = liste(w);
    ASSERT_LT(ligne, l->count());
    l->scrollToItem(l->item(ligne));
    QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, l->visualItemRect(l->item(ligne)).center());
    ASSERT_TRUE(l->item(ligne)->isSelected());
}
void option(QWidget* w, const QString& nom)
{
    auto* o = c<QRadioButton>(w, nom);
    QTest::mouseClick(o, Qt::LeftButton, {}, QPoint(6, o->height() / 2));
    ASSERT_TRUE(o->isChecked()) << nom.toStdString();
}
void coche(QCheckBox* b)
{
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
}
QString fiche(QWidget* w)
{
    return c<QPlainTextEdit>(w, u("Fiche"))->toPlainText();
}
void capture(QWidget* w, const QString& nom)
{
    oka::test::capture(w, u("questionnaires_") + nom);
}

class GestionQuestionnaires : public ::testing::Test {
protected:
    InteractionTest seam;
    DossierTest d;
    Contexte& ctx() { return d.ctx(); }

    void SetUp() override
    {
        for (const Livre& l : kLivres)
            archive(l);
    }

    QString questions(const Livre& l)
    {
        return u("[____otitre]") + u(l.titre) + u("\r\n[____oauteur]") + u(l.auteur) + u("\r\n[____qauteur]")
            + u(l.redacteur) + u("\r\n[____qdate]") + u(l.date) + u("\r\n[____oniveau]") + u(l.niveau)
            + u("\r\n[____oediteur]Ed\r\n[____oisbn]12\r\n[____opages]40\r\n[____oimage]Couv.jpg\r\n"
                "[00__titre]Un\r\n[0000q]Q ?\r\n[0000r1]j|Oui\r\n[0000r2]p|Peut-être\r\n[0000r3]p|j|Les deux\r\n"
                "[01__titre]Deux\r\n");
    }

    void archive(const Livre& l, bool indexe = true)
    {
        const QString src = d.racine() + u("src/");
        QDir(src).removeRecursively();
        QDir().mkpath(src);
        d.ecrit(src + u("questions.txt"), questions(l));
        QImage img(40, 60, QImage::Format_RGB32);
        img.fill(Qt::darkGreen);
        ASSERT_TRUE(img.save(src + u("couv.jpg"), "JPG"));
        const QString chemin = ctx().dossierExercices + u(l.archive);
        QFile::remove(chemin);
        CompresseDossier(src, chemin);
        ASSERT_TRUE(QFileInfo::exists(chemin));
        if (indexe) {
            ASSERT_TRUE(MajIndex(ctx(), u("A"), u(l.archive)));
        }
    }

    void ouvre(const std::function<void(QDialog*)>& action)
    {
        seam.pilote(u("Gestion_Questionnaires"), [&](QDialog* w) { action(w); });
        Gestion_Questionnaires w(ctx());
        ui().ouvreModal(&w);
    }

    QByteArray octets(const QString& chemin)
    {
        QFile f(chemin);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QString index() { return d.lit(ctx().dossierExercices + u("index.txt")); }
};

QString parTitre(const Livre& l)
{
    return CadreGauche(u(l.titre), 45) + '|' + CadreGauche(u(l.auteur), 30) + '|' + CadreGauche(u(l.redacteur), 20)
        + '|' + u(l.archive);
}

} // namespace

TEST_F(GestionQuestionnaires, ListsTheIndexInEverySortOrder)
{
    ouvre([&](QDialog* w) {
        EXPECT_EQ(w->windowTitle(), kTitre);
        EXPECT_EQ(w->size(), QSize(994, 575));
        EXPECT_EQ(liste(w)->font().family(), u("Courier New"));
        EXPECT_EQ(c<QLabel>(w, u("Etiq_Nb"))->text(), u("3 questionnaires"));
        EXPECT_EQ(elements(liste(w)), QStringList({parTitre(kLivres[1]), parTitre(kLivres[2]), parTitre(kLivres[0])}));
        // Nothing selected yet: only what needs no selection is enabled.
        for (const char* b : {"Btn_Editeur", "Btn_Partager", "Btn_Supprimer", "Btn_BilanQuestionnaire", "Btn_ImprimerFiche"})
            EXPECT_FALSE(bouton(w, u(b))->isEnabled()) << b;
        for (const char* b : {"Btn_EditeurNouveau", "Btn_Compiler", "Btn_ImprimerListe", "Btn_Quitter"})
            EXPECT_TRUE(bouton(w, u(b))->isEnabled()) << b;
        capture(w, u("tri_titre"));

        choisit(w, 2);
        EXPECT_EQ(c<QLabel>(w, u("etiq_nomfic"))->text(), u("oka6_000A.zip"));
        for (const char* b : {"Btn_Editeur", "Btn_Partager", "Btn_Supprimer", "Btn_BilanQuestionnaire", "Btn_ImprimerFiche"})
            EXPECT_TRUE(bouton(w, u(b))->isEnabled()) << b;

        const struct {
            int tri;
            const char* nom;
            QStringList premieres;   // first columns in list order
            int largeur;
        } tris[] = {
            {1, "auteur", {"Carroll", "Queneau", "Salten"}, 30},
            {2, "redacteur", {"Anne", "Paul", "Zoé"}, 20},
            {3, "date", {"2021-01-15", "2022-12-31", "2023-10-02"}, 10},
            {4, "niveau", {"CM1", "COL 3e", "CP"}, 14},
            {0, "titre2", {"Alice", "Bambi", "Zazie dans le métro"}, 45},
        };
        for (const auto& t : tris) {
            option(w, QStringLiteral("Option_Tri(%1)").arg(t.tri));
            QStringList premieres;
            for (const QString& e : elements(liste(w))) {
                const int longueurs[] = {111, 111, 111, 101, 105};
                EXPECT_EQ(e.size(), longueurs[t.tri]) << e.toStdString();
                premieres << e.left(t.largeur).trimmed();
            }
            EXPECT_EQ(premieres, t.premieres) << t.nom;
            // The selection follows its archive.
            EXPECT_EQ(c<QLabel>(w, u("etiq_nomfic"))->text(), u("oka6_000A.zip")) << t.nom;
            capture(w, u("tri_") + u(t.nom));
        }
    });
}

TEST_F(GestionQuestionnaires, DetailViews)
{
    ouvre([&](QDialog* w) {
        choisit(w, 0);   // Alice
        const Questionnaire q(ChargeFichier(ctx().dossierTampon + u("questions.txt")));
        EXPECT_EQ(q.titre(), u("Alice")) << "the selection is unpacked into the buffer";
        auto sansCR = [](QString t) { return t.replace(CRLF, u("\n")); };
        EXPECT_TRUE(c<QRadioButton>(w, u("Option_Detail(1)"))->isChecked());
        EXPECT_EQ(fiche(w), sansCR(TexteFiche(q, true)));
        EXPECT_FALSE(c<QCheckBox>(w, u("Coche_AvecCorrige"))->isVisible());
        capture(w, u("fiche_prof"));
        option(w, u("Option_Detail(0)"));
        EXPECT_EQ(fiche(w), sansCR(TexteFiche(q, false)));
        capture(w, u("fiche_eleve"));
        option(w, u("Option_Detail(2)"));
        EXPECT_FALSE(c<QPlainTextEdit>(w, u("Fiche"))->isVisible());
        EXPECT_TRUE(c<QLabel>(w, u("Illustration"))->isVisible());
        EXPECT_FALSE(c<QLabel>(w, u("Illustration"))->pixmap().isNull()) << "the cover, found whatever its case";
        capture(w, u("couverture"));
        option(w, u("Option_Detail(3)"));
        auto* corrige = c<QCheckBox>(w, u("Coche_AvecCorrige"));
        EXPECT_TRUE(corrige->isVisible());
        EXPECT_TRUE(fiche(w).contains(u("     1) Oui\n     2) Peut-être")));
        coche(corrige);
        EXPECT_TRUE(fiche(w).contains(u("     1) *Oui\n     2) °Peut-être")));
        capture(w, u("questions_corrige"));
    });
}

TEST_F(GestionQuestionnaires, DeleteAsksOncePerOpening)
{
    const QString indexAvant = index();
    ouvre([&](QDialog* w) {
        choisit(w, 2);   // Zazie, the last item
        seam.attendMessage(kTitre, kConfirme, Icone::Erreur, Boutons::OuiNonDefautNon, Reponse::Non);
        clique(w, u("Btn_Supprimer"));
        EXPECT_EQ(liste(w)->count(), 3);
        EXPECT_EQ(index(), indexAvant) << "No keeps everything";

        seam.attendMessage(kTitre, kConfirme, Icone::Erreur, Boutons::OuiNonDefautNon, Reponse::Oui);
        clique(w, u("Btn_Supprimer"));
        EXPECT_FALSE(QFileInfo::exists(ctx().dossierExercices + u("oka6_000A.zip")));
        EXPECT_EQ(liste(w)->count(), 2);
        EXPECT_EQ(liste(w)->currentRow(), 1) << "the new last item";
        EXPECT_EQ(c<QLabel>(w, u("Etiq_Nb"))->text(), u("2 questionnaires"));

        // The second deletion is not confirmed again.
        choisit(w, 0);
        clique(w, u("Btn_Supprimer"));
        EXPECT_EQ(elements(liste(w)), QStringList({parTitre(kLivres[2])}));
        EXPECT_EQ(liste(w)->currentRow(), 0);
    });
    EXPECT_EQ(LitIndex(ctx()).size(), 1);
    EXPECT_EQ(LitIndex(ctx()).first().archive, u("oka6_000C.zip"));
    // A new opening asks again.
    ouvre([&](QDialog* w) {
        choisit(w, 0);
        seam.attendMessage(kTitre, kConfirme, Icone::Erreur, Boutons::OuiNonDefautNon, Reponse::Non);
        clique(w, u("Btn_Supprimer"));
        EXPECT_EQ(liste(w)->count(), 1);
    });
}

TEST_F(GestionQuestionnaires, AnItemWithoutArchiveLeavesTheIndexAlone)
{
    QFile::remove(ctx().dossierExercices + u("oka6_000B.zip"));
    const QString indexAvant = index();
    ouvre([&](QDialog* w) {
        choisit(w, 0);   // Alice, its archive gone
        EXPECT_TRUE(c<QLabel>(w, u("etiq_nomfic"))->text().isEmpty());
        EXPECT_FALSE(c<QPlainTextEdit>(w, u("Fiche"))->isVisible());
        clique(w, u("Btn_Editeur"));   // does nothing: no editor opens
        seam.attendMessage(kConfirme, Reponse::Oui);
        clique(w, u("Btn_Supprimer"));
        EXPECT_EQ(liste(w)->count(), 2);
    });
    EXPECT_EQ(index(), indexAvant);
}

TEST_F(GestionQuestionnaires, AFailedPackingKeepsTheStoredArchiveAndIndex)
{
    const QString chemin = ctx().dossierExercices + u("oka6_000A.zip");
    const QByteArray avant = octets(chemin);
    const QString indexAvant = index();
    // Something in the way of the new archive: the packing fails.
    const QString obstacle = chemin + u(".nouveau");
    QDir().mkpath(obstacle + u("/x"));
    int editions = 0;
    seam.pilote(u("Editeur"), [&](QDialog* e) {
        ++editions;
        EXPECT_EQ(e->windowTitle(), kTitreEditeur + u(" - oka6_000A.zip"));
        EXPECT_EQ(c<QLineEdit>(e, u("Saisie_Meta(0)"))->text(), editions == 1 ? u("Zazie dans le métro") : u("Zazie 2"));
        c<QLineEdit>(e, u("Saisie_Meta(0)"))->setText(u("Zazie 2"));
        if (editions == 2)
            QDir(obstacle).removeRecursively();   // the teacher made room
        clique(e, u("Btn_EnregistrerQuitter"));
    });
    ouvre([&](QDialog* w) {
        choisit(w, 2);
        seam.attendMessage(kTitre, u("Une erreur est survenue lors de l'enregistrement. Voulez-vous revenir à l'éditeur ?"),
                           Icone::Erreur, Boutons::OuiNon, Reponse::Non);
        clique(w, u("Btn_Editeur"));
        EXPECT_EQ(octets(chemin), avant) << "the stored archive is untouched";
        EXPECT_EQ(index(), indexAvant);
        EXPECT_TRUE(d.existe(ctx().dossierTampon + u("questions.txt"))) << "the work is still in the buffer";

        // Again, back to the editor after the failure: packed this time.
        QDir().mkpath(obstacle + u("/x"));
        seam.attendMessage(kTitre, u("Une erreur est survenue lors de l'enregistrement. Voulez-vous revenir à l'éditeur ?"),
                           Icone::Erreur, Boutons::OuiNon, Reponse::Oui);
        editions = 0;
        clique(w, u("Btn_Editeur"));
        EXPECT_EQ(editions, 2);
    });
    EXPECT_NE(octets(chemin), avant);
    EXPECT_FALSE(QFileInfo::exists(obstacle));
    EXPECT_EQ(LitQuestionnaireArchive(ctx(), u("oka6_000A.zip")).titre(), u("Zazie 2"));
    EXPECT_TRUE(index().contains(u("[otitre]Zazie 2|")));
    EXPECT_EQ(LitIndex(ctx()).size(), 3);
}

TEST_F(GestionQuestionnaires, CreateInTheEditorWithPicturesCutPasteTestAndSave)
{
    // Pictures outside the buffer.
    const QString photos = d.racine() + u("photos/");
    QDir().mkpath(photos);
    QImage img(30, 20, QImage::Format_RGB32);
    img.fill(Qt::red);
    ASSERT_TRUE(img.save(photos + u("couverture.jpg"), "JPG"));
    ASSERT_TRUE(img.save(photos + u("debut.jpg"), "JPG"));
    d.ecrit(photos + u("faux.jpg"), u("pas une image"));

    QString nom;
    bool teste = false;
    ctx().fenetres.interrogation = [&](Contexte& x, QWidget* parent) {
        QDialog quiz(parent);
        quiz.setObjectName(u("Interrogation"));
        EXPECT_EQ(x.transfert, u("[_NOM]") + nom + u("\r\n[FC]301") + nom + u("\r\n[LIMITE]000"));
        const Questionnaire q = QuestionnaireDuTampon(x);
        EXPECT_EQ(q.texteQuestion(1, 0), u("Qui part ?")) << "the pasted question is in the buffer's questions.txt";
        ui().ouvreModal(&quiz);
    };
    seam.pilote(u("Interrogation"), [&](QDialog*) { teste = true; });

    seam.pilote(u("Editeur"), [&](QDialog* e) {
        nom = nomArchiveDe(e->windowTitle());
        EXPECT_EQ(e->windowTitle(), kTitreEditeur + u(" - ") + nom);
        EXPECT_TRUE(nom.startsWith(u("oka6_")) && nom.endsWith(u(".zip")) && nom.size() == 13);
        EXPECT_TRUE(bouton(e, u("Btn_Import"))->isEnabled()) << "a new questionnaire may be imported";
        capture(e, u("editeur_vide"));
        auto meta = [&](int i) { return c<QLineEdit>(e, QStringLiteral("Saisie_Meta(%1)").arg(i)); };
        auto chap = [&](int i) { return c<QLineEdit>(e, QStringLiteral("Saisie_Chapitre(%1)").arg(i)); };
        auto cas = [&](int i) { return c<QPlainTextEdit>(e, QStringLiteral("Saisie_Question(%1)").arg(i)); };
        auto juste = [&](int r) { return c<QCheckBox>(e, QStringLiteral("Coche_Juste(%1)").arg(r)); };
        auto possible = [&](int r) { return c<QCheckBox>(e, QStringLiteral("Coche_Possible(%1)").arg(r)); };
        QTest::keyClicks(meta(0), u("le voyage:un"));
        meta(0)->insert(u(" départ"));
        meta(1)->setText(u("Verne"));
        c<QPlainTextEdit>(e, u("Saisie_Meta(4)"))->setPlainText(u("Un résumé\nsur deux lignes"));
        // The cover: picked outside the buffer, copied in.
        seam.attendFichier(photos + u("couverture.jpg"));
        clique(e, u("Btn_Parcourir(1)"));
        EXPECT_EQ(seam.appels().last().titre, u("Le fichier sera copiée dans le tampon du questionnaire."));
        EXPECT_EQ(meta(5)->text(), u("Couverture.jpg"));
        EXPECT_EQ(meta(5)->palette().color(QPalette::Text), QColor(0, 0, 128)) << "present in the buffer";
        EXPECT_EQ(LitCleFichier(u("[source_image]"), ctx().cheminParam()), photos);
        // Not a picture: refused.
        seam.attendFichier(photos + u("faux.jpg"));
        seam.attendMessage(u("Le fichier faux.jpg n'est pas une image lisible (BMP, JPEG ou GIF).\n"
                             "Il n'a pas été ajouté au questionnaire."));
        clique(e, u("Btn_Parcourir(3)"));
        EXPECT_TRUE(chap(1)->text().isEmpty());
        EXPECT_FALSE(d.existe(ctx().dossierTampon + u("faux.jpg")));
        // The start picture: the picker starts in the folder used last.
        seam.attendFichier(photos + u("debut.jpg"));
        clique(e, u("Btn_Parcourir(3)"));
        EXPECT_EQ(seam.appels().last().texte, photos);
        EXPECT_EQ(chap(1)->text(), u("Debut.jpg"));
        // The help document: any file, copied in too.
        d.ecrit(photos + u("guide.rtf"), u("{\\rtf1 guide}"));
        seam.attendFichier(photos + u("guide.rtf"));
        clique(e, u("Btn_Parcourir(7)"));
        EXPECT_EQ(seam.appels().last().titre, u("Le fichier se trouve dans le tampon du questionnaire."));
        EXPECT_EQ(meta(14)->text(), u("Guide.rtf"));
        EXPECT_TRUE(d.existe(ctx().dossierTampon + u("guide.rtf")));
        // A typed name with a folder part keeps only its bare name.
        meta(14)->setText(u("../../secret.txt"));
        clique(e, u("Btn_Date"));
        EXPECT_EQ(meta(7)->text(), QDate::currentDate().toString(u("yyyy-MM-dd")));

        // Chapter 1: two questions; the second has no tick.
        chap(0)->setText(u("le départ"));
        chap(3)->setText(u("p. 1-10"));
        cas(0)->setPlainText(u("qui voyage ?"));
        cas(1)->setPlainText(u("Phileas"));
        cas(3)->setPlainText(u("Passepartout"));
        coche(juste(0));
        coche(juste(1));
        coche(possible(1));
        clique(e, u("Btn_Question(1)"));
        EXPECT_FALSE(bouton(e, u("Btn_Question(0)"))->icon().isNull()) << "question 1 is marked";
        cas(0)->setPlainText(u("qui part ?"));
        cas(1)->setPlainText(u("Fix"));
        seam.attendMessage(kTitreEditeur + u(" - ") + nom, kAucuneCoche, Icone::Information, Boutons::Ok, Reponse::Ok);
        clique(e, u("Btn_Question(2)"));
        // Back to question 2: cut it.
        clique(e, u("Btn_Question(1)"));
        EXPECT_EQ(cas(0)->toPlainText(), u("Qui part ?"));
        coche(possible(0));
        clique(e, u("Btn_Couper"));
        // The copied question is kept in param.txt, flags and all, not normalised.
        const QString param = d.lit(ctx().cheminParam());
        EXPECT_TRUE(param.contains(u("[q]Qui part ?\r\n")));
        EXPECT_TRUE(param.contains(u("[r1]p|Fix\r\n")));
        EXPECT_TRUE(cas(0)->toPlainText().isEmpty());
        EXPECT_TRUE(bouton(e, u("Btn_Question(1)"))->icon().isNull());
        EXPECT_EQ(bouton(e, u("Btn_Coller"))->palette().color(QPalette::Button), QColor(240, 255, 255));
        capture(e, u("editeur_chapitre1"));

        // Chapter 2: paste it as its first question.
        clique(e, u("Btn_Chapitre(1)"));
        EXPECT_FALSE(bouton(e, u("Btn_Chapitre(0)"))->icon().isNull());
        EXPECT_EQ(bouton(e, u("Btn_Chapitre(1)"))->palette().color(QPalette::Button), QColor(128, 128, 255));
        EXPECT_EQ(bouton(e, u("Btn_Chapitre(0)"))->palette().color(QPalette::Button), QColor(255, 255, 255));
        chap(0)->setText(u("l'arrivée"));
        clique(e, u("Btn_Coller"));
        EXPECT_EQ(cas(0)->toPlainText(), u("Qui part ?"));
        EXPECT_TRUE(possible(0)->isChecked());
        EXPECT_EQ(bouton(e, u("Btn_Coller"))->palette().color(QPalette::Button), QColor(255, 255, 255));
        // Pasting over a question asks first.
        seam.attendMessage(kTitreEditeur + u(" - ") + nom, u("Voulez-vous écraser la question actuelle ?"),
                           Icone::Question, Boutons::OuiNonDefautNon, Reponse::Non);
        clique(e, u("Btn_Coller"));
        capture(e, u("editeur_chapitre2"));

        clique(e, u("Btn_Tester"));
        EXPECT_TRUE(teste);
        clique(e, u("Btn_EnregistrerQuitter"));
    });
    ouvre([&](QDialog* w) {
        clique(w, u("Btn_EditeurNouveau"));
        EXPECT_EQ(c<QLabel>(w, u("etiq_nomfic"))->text(), nom) << "the new questionnaire is selected";
        EXPECT_EQ(c<QLabel>(w, u("Etiq_Nb"))->text(), u("4 questionnaires"));
    });

    // The archive: questions.txt and the two pictures, under bare names.
    ccZip zip;
    zip.Init(ctx().dossierExercices + nom);
    QStringList entrees = zip.Col();
    entrees.sort();
    EXPECT_EQ(entrees, QStringList({"couverture.jpg", "debut.jpg", "guide.rtf", "questions.txt"}));
    QByteArray brut;
    ASSERT_EQ(ccZip::LitEntree(ctx().dossierExercices + nom, u("questions.txt"), brut), 0);
    const QString jour = QDate::currentDate().toString(u("yyyy-MM-dd"));
    EXPECT_EQ(depuis1252(brut), u("[0000q]Qui voyage ?\r\n"
                                  "[0000r1]j|Phileas\r\n"
                                  "[0000r2]p|j|Passepartout\r\n")
                                  + u("[00__imagedebut]Debut.jpg\r\n"
                                      "[00__page]P. 1-10\r\n"
                                      "[00__titre]Le départ\r\n"
                                      "[0100q]Qui part ?\r\n"
                                      "[0100r1]p|Fix\r\n"
                                      "[01__titre]L'arrivée\r\n"
                                      "[____oauteur]Verne\r\n"
                                      "[____odescriptif]Un résumé|sur deux lignes\r\n"
                                      "[____odocument]Secret.txt\r\n"
                                      "[____oimage]Couverture.jpg\r\n"
                                      "[____otitre]Le voyage : un départ\r\n"
                                      "[____qdate]")
                                  + jour + u("\r\n"));
    // Its index line, appended.
    const QStringList lignes = lignesIndex(ctx());
    ASSERT_EQ(lignes.size(), 4);
    EXPECT_EQ(lignes.last(), u("[otitre]Le voyage : un départ|[oauteur]Verne|[oniveau]|[qdate]") + jour
                                 + u("|[qauteur]|[fichier]") + nom);
    // The buffer was emptied after packing; the detail view of the new
    // selection unpacked it again.
    EXPECT_EQ(QuestionnaireDuTampon(ctx()).texte(), depuis1252(brut).replace(u("\r\n"), u("\r\n")));
}

TEST_F(GestionQuestionnaires, CancelAfterTestDiscardsEverything)
{
    ctx().fenetres.interrogation = [](Contexte&, QWidget* parent) {
        QDialog quiz(parent);
        quiz.setObjectName(u("Interrogation"));
        ui().ouvreModal(&quiz);
    };
    seam.pilote(u("Interrogation"), [](QDialog*) {});
    const QString indexAvant = index();
    seam.pilote(u("Editeur"), [&](QDialog* e) {
        c<QLineEdit>(e, u("Saisie_Chapitre(0)"))->setText(u("Essai"));
        clique(e, u("Btn_Tester"));
        EXPECT_TRUE(d.existe(ctx().dossierTampon + u("questions.txt")));
        clique(e, u("Btn_Annuler"));
    });
    ouvre([&](QDialog* w) {
        choisit(w, 1);
        clique(w, u("Btn_Editeur"));
    });
    EXPECT_EQ(index(), indexAvant);
    EXPECT_EQ(LitQuestionnaireArchive(ctx(), u("oka6_000C.zip")).titreChapitre(0), u("Un"));
    EXPECT_EQ(QuestionnaireDuTampon(ctx()).titreChapitre(0), u("Un")) << "the buffer holds the stored archive again";
}

TEST_F(GestionQuestionnaires, EditorFieldsTicksLevelAndFileRemoval)
{
    seam.pilote(u("Editeur"), [&](QDialog* e) {
        const QString titre = e->windowTitle();
        EXPECT_FALSE(bouton(e, u("Btn_Import"))->isEnabled()) << "no import into an existing questionnaire";
        auto* ed = static_cast<Editeur*>(e);
        EXPECT_EQ(ed->chapitreCourant(), 0);
        EXPECT_EQ(c<QPlainTextEdit>(e, u("Saisie_Question(3)"))->toPlainText(), u("Peut-être"));
        EXPECT_TRUE(c<QCheckBox>(e, u("Coche_Possible(1)"))->isChecked());
        EXPECT_TRUE(c<QCheckBox>(e, u("Coche_Juste(0)"))->isChecked());
        // Both flags, the possible one first: both ticks, no flag in the text.
        EXPECT_EQ(c<QPlainTextEdit>(e, u("Saisie_Question(5)"))->toPlainText(), u("Les deux"));
        EXPECT_TRUE(c<QCheckBox>(e, u("Coche_Juste(2)"))->isChecked());
        EXPECT_TRUE(c<QCheckBox>(e, u("Coche_Possible(2)"))->isChecked());
        // Level picker from niveaux.txt.
        auto* niveaux = c<QListWidget>(e, u("Liste_niveaux"));
        EXPECT_FALSE(niveaux->isVisible());
        clique(e, u("Btn_Niveau"));
        EXPECT_TRUE(niveaux->isVisible());
        EXPECT_EQ(niveaux->count(), ChargeNiveaux(ctx()).size());
        EXPECT_EQ(niveaux->currentItem()->text(), u("COL 3e"));
        capture(e, u("editeur_niveaux"));
        const QList<QListWidgetItem*> cm2 = niveaux->findItems(u("CM2"), Qt::MatchExactly);
        ASSERT_EQ(cm2.size(), 1);
        QTest::mouseClick(niveaux->viewport(), Qt::LeftButton, {}, niveaux->visualItemRect(cm2[0]).center());
        EXPECT_FALSE(niveaux->isVisible());
        EXPECT_EQ(c<QLineEdit>(e, u("Saisie_Meta(13)"))->text(), u("CM2"));
        // Removing the cover: Cancel puts it back, No keeps the file, Yes deletes it.
        auto* couverture = c<QLineEdit>(e, u("Saisie_Meta(5)"));
        const QString q = u("On supprime également le fichier\nCouv.jpg\ndans le dossier du questionnaire ?");
        seam.attendMessage(titre, q, Icone::Question, Boutons::OuiNonAnnuler, Reponse::Annuler);
        clique(e, u("Btn_Supprimer(0)"));
        EXPECT_EQ(couverture->text(), u("Couv.jpg"));
        seam.attendMessage(titre, q, Icone::Question, Boutons::OuiNonAnnuler, Reponse::Non);
        clique(e, u("Btn_Supprimer(0)"));
        EXPECT_TRUE(couverture->text().isEmpty());
        EXPECT_TRUE(d.existe(ctx().dossierTampon + u("couv.jpg"))) << "No: the file stays in the buffer";
        couverture->setText(u("Couv.jpg"));
        seam.attendMessage(titre, q, Icone::Question, Boutons::OuiNonAnnuler, Reponse::Oui);
        clique(e, u("Btn_Supprimer(0)"));
        EXPECT_TRUE(couverture->text().isEmpty());
        EXPECT_FALSE(d.existe(ctx().dossierTampon + u("couv.jpg")));
        // A name typed for a missing file shows red.
        couverture->setText(u("absent.gif"));
        seam.attendFichier(QString());
        clique(e, u("Btn_Parcourir(0)"));   // cancelled: nothing changes
        ed->enregistreMeta();
        clique(e, u("Btn_EnregistrerQuitter"));
    });
    ouvre([&](QDialog* w) {
        choisit(w, 2);
        clique(w, u("Btn_Editeur"));
    });
    const Questionnaire q = LitQuestionnaireArchive(ctx(), u("oka6_000A.zip"));
    EXPECT_EQ(q.niveau(), u("CM2"));
    EXPECT_EQ(q.image(), u("Absent.gif"));
    EXPECT_EQ(q.question(0, 0, u("r2")), u("p|Peut-être"));
    EXPECT_EQ(q.question(0, 0, u("r3")), u("p|j|Les deux")) << "stored again as it was";
    EXPECT_TRUE(index().contains(u("[otitre]Zazie dans le métro|[oauteur]Queneau|[oniveau]CM2|")));
    EXPECT_EQ(lignesIndex(ctx()).size(), 3) << "the line is replaced in place";
}

TEST_F(GestionQuestionnaires, ExportsStatisticsAndCount)
{
    d.ecrit(ctx().cheminParam(), u("[SEPARATEUR]2\r\n"));
    d.ecrit(ctx().dossierEtablissement + u("0100_elv.txt"),
            u("[DT]20240101|[FC]100oka6_000B.zip|[DET]j0p1-|[SC]100\r\n"));
    ouvre([&](QDialog* w) {
        const QString docs = ctx().dossierDocuments;
        seam.attendMessage(kTitre,
                           u("Le fichier OKA6_Liste_Romans.csv a été créé dans le dossier \n") + docs
                               + u("\nVoulez-vous l'ouvrir avec le tableur pour l'imprimer ?"),
                           Icone::Question, Boutons::OuiNon, Reponse::Oui);
        Compteur barre;
        c<QFrame>(w, u("Barre"))->installEventFilter(&barre);
        clique(w, u("Btn_ImprimerListe"));
        EXPECT_GE(barre.n, 3) << "the bar moves once a novel, then is reset";
        EXPECT_EQ(seam.lancements(), QStringList({docs + u("OKA6_Liste_Romans.csv")}));
        EXPECT_EQ(d.lit(docs + u("OKA6_Liste_Romans.csv")),
                  u("Alice;Carroll;Ed;ISBN 12;40 pages;CM1\r\nBambi;Salten;Ed;ISBN 12;40 pages;CP\r\n"
                    "Zazie dans le métro;Queneau;Ed;ISBN 12;40 pages;COL 3e\r\n"));
        EXPECT_EQ(LitCleFichier(u("[____otitre]"), ctx().dossierTampon + u("questions.txt")), u("Zazie dans le métro"))
            << "the buffer holds the last archive of the walk";
        EXPECT_EQ(c<QFrame>(w, u("Barre"))->width(), 1);

        choisit(w, 0);
        seam.attendMessage(kTitre,
                           u("Le fichier OKA6_Fiche.txt a été créé dans le dossier \n") + docs
                               + u("\nVoulez-vous l'ouvrir avec l'éditeur de texte pour l'imprimer ?"),
                           Icone::Question, Boutons::OuiNon, Reponse::Non);
        clique(w, u("Btn_ImprimerFiche"));
        EXPECT_EQ(d.lit(docs + u("OKA6_Fiche.txt")), TexteFiche(LitQuestionnaireArchive(ctx(), u("oka6_000B.zip")), true));

        QStringList bilan;
        seam.pilote(u("Consultation"), [&](QDialog* cw) {
            auto* l = c<QListWidget>(cw, u("Liste_affichage"));
            for (int i = 0; i < l->count(); ++i)
                bilan << l->item(i)->text();
            capture(cw, u("statistiques"));
        });
        clique(w, u("Btn_BilanQuestionnaire"));
        ASSERT_EQ(bilan.size(), 17);
        EXPECT_EQ(bilan[0], u("oka6_000B.zip - Alice(premier passage) ----------"));
        EXPECT_TRUE(bilan[4].startsWith(u("01|  1|   |"))) << bilan[4].toStdString();

        barre.n = 0;
        seam.attendMessage(kTitre, u("Questionnaires : 6\nQuestions : 3"), Icone::Information, Boutons::Ok, Reponse::Ok);
        QTest::keyClick(liste(w), Qt::Key_F6);
        EXPECT_TRUE(QDir(ctx().dossierTampon).entryList(QDir::Files).isEmpty()) << "the count empties the buffer";
        EXPECT_GE(barre.n, 3);
        c<QFrame>(w, u("Barre"))->removeEventFilter(&barre);
    });
}

TEST_F(GestionQuestionnaires, IndexRebuildAndShareRefused)
{
    archive({"oka6_0001.zip", "Hors index", "X", "Y", "2020-01-01", "CE1"}, false);
    QFile::remove(ctx().dossierExercices + u("oka6_000C.zip"));
    ouvre([&](QDialog* w) {
        EXPECT_EQ(liste(w)->count(), 3);
        clique(w, u("Btn_Compiler"));
        EXPECT_EQ(liste(w)->count(), 3);
        QStringList archives;
        for (const QString& e : elements(liste(w)))
            archives << nomArchiveDe(e);
        archives.sort();
        EXPECT_EQ(archives, QStringList({"oka6_0001.zip", "oka6_000A.zip", "oka6_000B.zip"}));
        EXPECT_EQ(c<QFrame>(w, u("Barre"))->width(), 1);
        EXPECT_TRUE(w->isEnabled());

        choisit(w, 0);
        seam.attendMessage(kTitre,
                           u("Le questionnaire va être déposé sur le serveur pour être relu par M. Dorval.\n"
                             "Pendant le transfert, seul le bouton « Annuler » reste actif. Voulez-vous continuer ?"),
                           Icone::Question, Boutons::OuiNon, Reponse::Non);
        clique(w, u("Btn_Partager"));
    });
    const QStringList l = lignesIndex(ctx());
    ASSERT_EQ(l.size(), 3);
    EXPECT_EQ(nomArchiveDe(l[0]), u("oka6_0001.zip"));
}

TEST_F(GestionQuestionnaires, ShareUploadsTheArchiveToTheDepotServer)
{
    QTemporaryDir racine;
    ASSERT_TRUE(racine.isValid());
    const QString servie = racine.path() + u("/racine/");
    QDir().mkpath(servie + u("oka6q"));
    oka::test::ServeurFTP::Options o;
    o.racine = servie;
    oka::test::ServeurFTP serveur(o);
    ASSERT_TRUE(serveur.pret()) << serveur.journal().toStdString();
    ParametresFTP p;
    p.hote = serveur.hote();
    p.utilisateur = o.utilisateur;
    p.motPasse = o.motPasse;
    ASSERT_TRUE(EcritParametresFTP(ctx(), p));
    ouvre([&](QDialog* w) {
        choisit(w, 0);   // Alice
        seam.attendMessage(kTitre,
                           u("Le questionnaire va être déposé sur le serveur pour être relu par M. Dorval.\n"
                             "Pendant le transfert, seul le bouton « Annuler » reste actif. Voulez-vous continuer ?"),
                           Icone::Question, Boutons::OuiNon, Reponse::Oui);
        seam.attendMessage(u("Transfert terminé"), u("Dépôt du fichier oka6_000B.zip effectué"), Icone::Information,
                           Boutons::Ok, Reponse::Ok);
        clique(w, u("Btn_Partager"));
    });
    QFile recu(servie + u("oka6q/oka6_000B.zip"));
    ASSERT_TRUE(recu.open(QIODevice::ReadOnly)) << serveur.journal().toStdString();
    EXPECT_EQ(recu.readAll(), octets(ctx().dossierExercices + u("oka6_000B.zip")));
}

// Sharing with a server that greets and then says nothing: the management
// window keeps repainting, the transfer window's "Annuler" stops it within a
// second, and the message gives the reason in French.
TEST_F(GestionQuestionnaires, ShareToAStalledServerIsStoppedByAnnuler)
{
    QTemporaryDir racine;
    ASSERT_TRUE(racine.isValid());
    oka::test::ServeurFTP::Options o;
    o.racine = racine.path();
    o.mode = oka::test::ServeurFTP::Mode::Salue;
    oka::test::ServeurFTP serveur(o);
    ASSERT_TRUE(serveur.pret());
    ParametresFTP p;
    p.hote = serveur.hote();
    p.utilisateur = o.utilisateur;
    p.motPasse = o.motPasse;
    ASSERT_TRUE(EcritParametresFTP(ctx(), p));
    ouvre([&](QDialog* w) {
        choisit(w, 0);
        seam.attendMessage(kTitre,
                           u("Le questionnaire va être déposé sur le serveur pour être relu par M. Dorval.\n"
                             "Pendant le transfert, seul le bouton « Annuler » reste actif. Voulez-vous continuer ?"),
                           Icone::Question, Boutons::OuiNon, Reponse::Oui);
        seam.attendMessage(u("Problème !"), u("Problème de connexion. Erreur :  42\nTransfert arrêté."),
                           Icone::Avertissement, Boutons::Ok, Reponse::Ok);
        CompteurPeintures compteur;
        int& peintures = compteur.n;
        w->installEventFilter(&compteur);
        QTimer repeint;
        QObject::connect(&repeint, &QTimer::timeout, w, [w] { w->update(); });
        repeint.start(50);
        QElapsedTimer depuisClic;
        int peinturesAvant = -1;
        QTimer::singleShot(1200, [&] {
            QWidget* t = nullptr;
            for (QWidget* f : QApplication::topLevelWidgets())
                if (f->objectName() == u("Transfert_FTP") && f->isVisible())
                    t = f;
            ASSERT_NE(t, nullptr);
            peinturesAvant = peintures;
            depuisClic.start();
            QTest::mouseClick(c<QPushButton>(t, u("Btn_Annuler")), Qt::LeftButton);
        });
        clique(w, u("Btn_Partager"));
        ASSERT_TRUE(depuisClic.isValid());
        EXPECT_LT(depuisClic.elapsed(), 1000);
        EXPECT_GE(peinturesAvant, 10);
        w->removeEventFilter(&compteur);
    });
    EXPECT_FALSE(seam.resteAttentes());
}

TEST_F(GestionQuestionnaires, DamagedArchiveAndUnwritableBufferLeaveTheLibraryAsItWas)
{
    // A damaged archive in the index: listed, shown empty, never a crash.
    d.ecritOctets(ctx().dossierExercices + u("oka6_000C.zip"), QByteArray("PK\x03\x04 abîmée"));
    const QByteArray abimee = octets(ctx().dossierExercices + u("oka6_000C.zip"));
    const QString indexAvant = index();
    ouvre([&](QDialog* w) {
        choisit(w, 1);   // Bambi
        EXPECT_EQ(c<QLabel>(w, u("etiq_nomfic"))->text(), u("oka6_000C.zip"));
        EXPECT_EQ(fiche(w), u("\n\n") + QString(40, QLatin1Char('-')) + u("\n\n=== QUESTIONNAIRE ==============\n\n"));
        option(w, u("Option_Detail(2)"));
        EXPECT_FALSE(c<QLabel>(w, u("Illustration"))->isVisible() && !c<QLabel>(w, u("Illustration"))->pixmap().isNull());
        seam.pilote(u("Consultation"), [](QDialog*) {});
        clique(w, u("Btn_BilanQuestionnaire"));
    });
    EXPECT_EQ(octets(ctx().dossierExercices + u("oka6_000C.zip")), abimee);
    EXPECT_EQ(index(), indexAvant);

    // A buffer folder that cannot be written: the editor says so and stays open.
    d.ecrit(u("bloque"), u("un fichier, pas un dossier"));
    ctx().dossierTampon = d.racine() + u("bloque/tampon/");
    bool ferme = true;
    seam.pilote(u("Editeur"), [&](QDialog* e) {
        c<QLineEdit>(e, u("Saisie_Meta(0)"))->setText(u("Perdu ?"));
        seam.attendMessage(u("Problème temporaire réseau."),
                           u("Le réseau est occupé. Voulez-vous tenter une nouvelle sauvegarde des modifications ?"),
                           Icone::Avertissement, Boutons::OuiNon, Reponse::Non);
        seam.attendMessage(e->windowTitle(),
                           u("Le questionnaire n'a pas pu être écrit dans le dossier tampon :\n") + ctx().dossierTampon,
                           Icone::Erreur, Boutons::Ok, Reponse::Ok);
        clique(e, u("Btn_EnregistrerQuitter"));
        ferme = !e->isVisible();
        clique(e, u("Btn_Annuler"));
    });
    ouvre([&](QDialog* w) { clique(w, u("Btn_EditeurNouveau")); });
    EXPECT_FALSE(ferme) << "the typed work stays in the editor";
    EXPECT_EQ(index(), indexAvant);
    EXPECT_EQ(QDir(ctx().dossierExercices).entryList(QDir::Files).size(), 4) << "three archives and the index";
}

TEST_F(GestionQuestionnaires, AQuestionWithoutTickWarnsOnTestAndOnSave)
{
    ctx().fenetres.interrogation = [](Contexte&, QWidget* parent) {
        QDialog quiz(parent);
        quiz.setObjectName(u("Interrogation"));
        ui().ouvreModal(&quiz);
    };
    seam.pilote(u("Interrogation"), [](QDialog*) {});
    seam.pilote(u("Editeur"), [&](QDialog* e) {
        c<QLineEdit>(e, u("Saisie_Chapitre(0)"))->setText(u("Un"));
        c<QPlainTextEdit>(e, u("Saisie_Question(0)"))->setPlainText(u("Sans coche ?"));
        seam.attendMessage(e->windowTitle(), kAucuneCoche, Icone::Information, Boutons::Ok, Reponse::Ok);
        clique(e, u("Btn_Tester"));
        seam.attendMessage(e->windowTitle(), kAucuneCoche, Icone::Information, Boutons::Ok, Reponse::Ok);
        clique(e, u("Btn_EnregistrerQuitter"));
    });
    QString nom;
    ouvre([&](QDialog* w) {
        clique(w, u("Btn_EditeurNouveau"));
        nom = c<QLabel>(w, u("etiq_nomfic"))->text();
    });
    EXPECT_EQ(LitQuestionnaireArchive(ctx(), nom).texteQuestion(0, 0), u("Sans coche ?")) << "stored anyway";
}

// The installation script run line by line against a fixture application
// folder: each history line checked as text, each file checked on disk.
#include "ChargeurScript.h"
#include "InteractionTest.h"
#include "OutilsMAJ.h"
#include "Partage.h"
#include "ScriptInstallation.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <functional>

using namespace oka;
using namespace oka::test;

namespace {

// 13 March 2026 at 10:30: the date the script gives the new files.
double joursScript()
{
    return JoursDepuis1899(QDateTime(QDate(2026, 3, 13), QTime(10, 30, 0)));
}

struct Cas {
    const char* nom;
    QStringList script;                              // lines
    std::function<void(DossierMAJ&)> prepare;        // files before the run
    std::function<QStringList(DossierMAJ&)> lignes;  // expected history, without the final dashes
    std::function<void(DossierMAJ&)> verifie;        // files after the run
};

QString tiret30()
{
    return QString(30, '-');
}

void execute(DossierMAJ& m, const QStringList& script)
{
    Journal h(m.maj(), PREFIXE_HISTORIQUE, horlogeTest());
    ExecuteurScript e(m.racine(), m.tampon(), h, m.ctx().config.melSupport);
    e.execute("\r\n" + script.join("\r\n") + "\r\n");
}

class Script : public ::testing::TestWithParam<int> {};

const QList<Cas>& cas()
{
    static const QList<Cas> c = {
        {"entete_avec_commentaire_en_deux_lignes",
         {ligneEntete("12/03/2026", "3", "Nouveaux livres|Corrections")},
         nullptr,
         [](DossierMAJ&) {
             return QStringList{"Mise à jour du 12/03/2026 installée le 14/03/2026 10:30",
                                "Nombre de fichiers traités : 3", "Nouveaux livres", "Corrections"};
         },
         nullptr},
        {"entete_sans_commentaire",
         {ligneEntete("12/03/2026", "0", "")},
         nullptr,
         [](DossierMAJ&) {
             return QStringList{"Mise à jour du 12/03/2026 installée le 14/03/2026 10:30",
                                "Nombre de fichiers traités : 0"};
         },
         nullptr},
        {"suppression_d_un_fichier_present",
         {ligneSuppression("ressources\\vieux.txt")},
         [](DossierMAJ& m) { m.d.ecrit("ressources/vieux.txt", "ancien"); },
         [](DossierMAJ& m) {
             const QString p = m.racine() + "ressources/vieux.txt";
             return QStringList{"> Tentative de suppression de : " + p, "> Suppression réussie de : " + p};
         },
         [](DossierMAJ& m) { EXPECT_FALSE(m.d.existe("ressources/vieux.txt")); }},
        {"suppression_d_un_fichier_absent",
         {ligneSuppression("ressources\\absent.txt")},
         nullptr,
         [](DossierMAJ& m) {
             return QStringList{"> Fichier absent - Echec de suppression de : " + m.racine() + "ressources/absent.txt"};
         },
         nullptr},
        {"suppression_sans_regard_a_la_casse",
         {ligneSuppression("RESSOURCES\\Vieux.TXT")},
         [](DossierMAJ& m) { m.d.ecrit("ressources/vieux.txt", "ancien"); },
         [](DossierMAJ& m) {
             const QString p = m.racine() + "ressources/vieux.txt";
             return QStringList{"> Tentative de suppression de : " + p, "> Suppression réussie de : " + p};
         },
         [](DossierMAJ& m) { EXPECT_FALSE(m.d.existe("ressources/vieux.txt")); }},
        {"fichier_nouveau_dans_un_dossier_existant",
         {ligneFichier("lisez.txt", "ressources\\", joursScript())},
         [](DossierMAJ& m) { m.d.ecrit(m.tampon() + "lisez.txt", "nouveau"); },
         [](DossierMAJ& m) {
             const QString d = m.racine() + "ressources/lisez.txt";
             return QStringList{"> Tentative de copie sans remplacement de : " + d,
                                "> Copie sans remplacement réussie de : " + d};
         },
         [](DossierMAJ& m) {
             EXPECT_EQ(m.d.lit("ressources/lisez.txt"), "nouveau");
             // The installed file carries the script's date.
             EXPECT_EQ(QFileInfo(m.racine() + "ressources/lisez.txt").lastModified(),
                       QDateTime(QDate(2026, 3, 13), QTime(10, 30, 0)));
         }},
        {"fichier_a_la_racine_de_l_application",
         {ligneFichier("Lisez-moi.txt", "", joursScript())},
         [](DossierMAJ& m) { m.d.ecrit(m.tampon() + "Lisez-moi.txt", "racine"); },
         [](DossierMAJ& m) {
             const QString d = m.racine() + "Lisez-moi.txt";
             return QStringList{"> Tentative de copie sans remplacement de : " + d,
                                "> Copie sans remplacement réussie de : " + d};
         },
         [](DossierMAJ& m) { EXPECT_EQ(m.d.lit("Lisez-moi.txt"), "racine"); }},
        {"dossier_absent_cree_avec_ses_deux_lignes",
         {ligneFichier("guide.txt", "documentation\\eleves\\", joursScript())},
         [](DossierMAJ& m) { m.d.ecrit(m.tampon() + "guide.txt", "guide"); },
         [](DossierMAJ& m) {
             const QString f = m.racine() + "documentation/eleves/";
             return QStringList{"Tentative de création du dossier :" + f, "Création réussie du dossier :" + f,
                                "> Tentative de copie sans remplacement de : " + f + "guide.txt",
                                "> Copie sans remplacement réussie de : " + f + "guide.txt"};
         },
         [](DossierMAJ& m) { EXPECT_EQ(m.d.lit("documentation/eleves/guide.txt"), "guide"); }},
        {"fichier_plus_vieux_d_un_jour_remplace",
         {ligneFichier("niveaux.txt", "ressources\\", joursScript())},
         [](DossierMAJ& m) {
             m.d.ecrit(m.tampon() + "niveaux.txt", "CP\r\nCE1\r\n");
             dateFichier(m.racine() + "ressources/niveaux.txt", QDateTime(QDate(2026, 3, 12), QTime(10, 30, 0)));
         },
         [](DossierMAJ& m) {
             const QString d = m.racine() + "ressources/niveaux.txt";
             return QStringList{"> Tentative de suppression de : " + d, "> Suppression réussie de : " + d,
                                "> Tentative de copie de : " + d, "> Copie réussie de : " + d};
         },
         [](DossierMAJ& m) {
             EXPECT_EQ(m.d.lit("ressources/niveaux.txt"), "CP\r\nCE1\r\n");
             QDir d(m.racine() + "ressources");
             EXPECT_EQ(d.entryList({"niveaux.txt*"}, QDir::Files | QDir::Hidden).size(), 1) << "copie laissée à côté";
         }},
        {"fichier_plus_vieux_de_5_secondes_laisse",
         {ligneFichier("niveaux.txt", "ressources\\", joursScript())},
         [](DossierMAJ& m) {
             m.d.ecrit(m.tampon() + "niveaux.txt", "nouveau");
             dateFichier(m.racine() + "ressources/niveaux.txt", QDateTime(QDate(2026, 3, 13), QTime(10, 29, 55)));
         },
         [](DossierMAJ& m) {
             return QStringList{"> Non concerné car le fichier n'est pas plus récent que l'actuel : " + m.racine()
                                + "ressources/niveaux.txt"};
         },
         [](DossierMAJ& m) { EXPECT_NE(m.d.lit("ressources/niveaux.txt"), "nouveau"); }},
        {"fichier_plus_recent_laisse",
         {ligneFichier("niveaux.txt", "ressources\\", joursScript())},
         [](DossierMAJ& m) {
             m.d.ecrit(m.tampon() + "niveaux.txt", "nouveau");
             dateFichier(m.racine() + "ressources/niveaux.txt", QDateTime(QDate(2026, 3, 14), QTime(9, 0, 0)));
         },
         [](DossierMAJ& m) {
             return QStringList{"> Non concerné car le fichier n'est pas plus récent que l'actuel : " + m.racine()
                                + "ressources/niveaux.txt"};
         },
         [](DossierMAJ& m) { EXPECT_NE(m.d.lit("ressources/niveaux.txt"), "nouveau"); }},
        {"date_qui_n_est_pas_un_nombre",
         {"[FICHIER]niveaux.txt" + QString(SEP) + "[CHEMIN]ressources\\" + SEP + "[DATE]demain"},
         [](DossierMAJ& m) {
             m.d.ecrit(m.tampon() + "niveaux.txt", "nouveau");
             dateFichier(m.racine() + "ressources/niveaux.txt", QDateTime(QDate(2000, 1, 1), QTime(0, 0)));
         },
         [](DossierMAJ& m) {
             return QStringList{"> Non concerné car le fichier n'est pas plus récent que l'actuel : " + m.racine()
                                + "ressources/niveaux.txt"};
         },
         [](DossierMAJ& m) { EXPECT_NE(m.d.lit("ressources/niveaux.txt"), "nouveau"); }},
        {"champs_dans_un_autre_ordre_apres_le_genre",
         {"[FICHIER]a.txt" + QString(SEP) + "[DATE]" + DecimalSimple(joursScript()) + SEP + "[CHEMIN]ressources\\"},
         [](DossierMAJ& m) { m.d.ecrit(m.tampon() + "a.txt", "a"); },
         [](DossierMAJ& m) {
             const QString d = m.racine() + "ressources/a.txt";
             return QStringList{"> Tentative de copie sans remplacement de : " + d,
                                "> Copie sans remplacement réussie de : " + d};
         },
         [](DossierMAJ& m) { EXPECT_EQ(m.d.lit("ressources/a.txt"), "a"); }},
        {"lignes_d_aucune_forme_connue_ignorees",
         {"[CHEMIN]ressources\\" + QString(SEP) + "[FICHIER]a.txt", "bonjour", "[fichier]a.txt", "¬¬¬¬¬¬¬¬", "[DAT"},
         [](DossierMAJ& m) { m.d.ecrit(m.tampon() + "a.txt", "a"); },
         [](DossierMAJ&) { return QStringList{}; },
         [](DossierMAJ& m) { EXPECT_FALSE(m.d.existe("ressources/a.txt")); }},
        {"fichier_vide_ou_absent_de_l_archive_saute",
         {"[FICHIER]" + QString(SEP) + "[CHEMIN]ressources\\" + SEP + "[DATE]1",
          ligneFichier("absent.txt", "ressources\\", joursScript())},
         nullptr,
         [](DossierMAJ&) { return QStringList{}; },
         [](DossierMAJ& m) { EXPECT_FALSE(m.d.existe("ressources/absent.txt")); }},
        {"fichier_a_remplacer_en_lecture_seule",
         {ligneFichier("niveaux.txt", "ressources\\", joursScript())},
         [](DossierMAJ& m) {
             m.d.ecrit(m.tampon() + "niveaux.txt", "nouveau");
             const QString d = m.racine() + "ressources/niveaux.txt";
             dateFichier(d, QDateTime(QDate(2020, 1, 1), QTime(0, 0)));
             QFile::setPermissions(d, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
         },
         [](DossierMAJ& m) {
             const QString d = m.racine() + "ressources/niveaux.txt";
             return QStringList{"> Tentative de suppression de : " + d,
                                "> Erreur critique lors de la tentative d'effacement de :" + d,
                                "> Tentative de copie de : " + d,
                                "> Erreur critique lors de la tentative de copie de :" + m.tampon() + "niveaux.txt"};
         },
         [](DossierMAJ& m) {
             EXPECT_NE(m.d.lit("ressources/niveaux.txt"), "nouveau");
             EXPECT_FALSE(m.d.lit("ressources/niveaux.txt").isEmpty());
         }},
        {"sortie_par_point_point",
         {ligneSuppression("..\\dehors.txt"), ligneSuppression("ressources\\vieux.txt")},
         [](DossierMAJ& m) { m.d.ecrit("ressources/vieux.txt", "ancien"); },
         [](DossierMAJ& m) {
             const QString p = m.racine() + "ressources/vieux.txt";
             return QStringList{ExecuteurScript::ligneRefus("..\\dehors.txt"), "> Tentative de suppression de : " + p,
                                "> Suppression réussie de : " + p};
         },
         nullptr},
        {"sortie_par_chemin_absolu_et_lecteur",
         {ligneSuppression("/etc/hostname"), ligneSuppression("C:\\Windows\\win.ini"),
          ligneFichier("a.txt", "/tmp/", joursScript()), ligneFichier("a.txt", "D:\\", joursScript())},
         [](DossierMAJ& m) { m.d.ecrit(m.tampon() + "a.txt", "a"); },
         [](DossierMAJ&) {
             return QStringList{ExecuteurScript::ligneRefus("/etc/hostname"),
                                ExecuteurScript::ligneRefus("C:\\Windows\\win.ini"), ExecuteurScript::ligneRefus("/tmp/"),
                                ExecuteurScript::ligneRefus("D:\\")};
         },
         [](DossierMAJ&) { EXPECT_FALSE(QFileInfo::exists("/tmp/a.txt") && litTout("/tmp/a.txt") == "a"); }},
        {"sortie_par_chemin_ou_fichier",
         {ligneFichier("a.txt", "ressources\\..\\..\\", joursScript()),
          ligneFichier("..\\..\\a.txt", "ressources\\", joursScript()),
          ligneFichier("..\\Tampon\\a.txt", "", joursScript())},
         [](DossierMAJ& m) { m.d.ecrit(m.tampon() + "a.txt", "a"); },
         [](DossierMAJ&) {
             return QStringList{ExecuteurScript::ligneRefus("ressources\\..\\..\\"),
                                ExecuteurScript::ligneRefus("..\\..\\a.txt"),
                                ExecuteurScript::ligneRefus("..\\Tampon\\a.txt")};
         },
         nullptr},
    };
    return c;
}

TEST_P(Script, LigneParLigne)
{
    const Cas& c = cas()[GetParam()];
    SCOPED_TRACE(c.nom);
    InteractionTest ui;
    DossierMAJ m;
    m.d.ecrit("ressources/niveaux.txt", "CM1\r\n");
    dateFichier(m.racine() + "ressources/niveaux.txt", QDateTime(QDate(2026, 3, 1), QTime(8, 0)));
    if (c.prepare)
        c.prepare(m);
    if (QString(c.nom) == "fichier_a_remplacer_en_lecture_seule") {
        ui.attendMessage("Problème !",
                         "Une erreur critique de copie est survenue lors de l'installation :70 Permission refusée\n"
                         "L'historique va s'ouvrir. Vous pouvez l'envoyer à "
                             + m.ctx().config.melSupport,
                         Icone::Erreur, Boutons::Ok, Reponse::Ok);
    }
    execute(m, c.script);
    QStringList attendu = c.lignes(m);
    attendu << tiret30();
    EXPECT_EQ(m.historique(), attendu);
    if (c.verifie)
        c.verifie(m);
    if (QString(c.nom) == "fichier_a_remplacer_en_lecture_seule") {
        EXPECT_EQ(ui.lancements(), QStringList{m.maj() + "MAJ_Historique_2026.txt"});
    }
}

INSTANTIATE_TEST_SUITE_P(Table, Script, ::testing::Range(0, int(cas().size())),
                         [](const ::testing::TestParamInfo<int>& i) { return std::string(cas()[i.param].nom); });

// A link inside the application folder that leads outside is never
// followed: neither for a deletion nor for a destination folder.
TEST(ScriptSortie, LienVersLExterieurRefuse)
{
    InteractionTest ui;
    DossierMAJ m;
    QTemporaryDir dehors;
    const QString victime = dehors.path() + "/victime.txt";
    {
        QFile f(victime);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("intact");
    }
    ASSERT_TRUE(QFile::link(dehors.path(), m.racine() + "lien"));
    ASSERT_TRUE(QFile::link(victime, m.racine() + "ressources/raccourci.txt"));
    m.d.ecrit(m.tampon() + "victime.txt", "remplacé");
    m.d.ecrit(m.tampon() + "nouveau.txt", "dedans");
    execute(m, {ligneSuppression("lien\\victime.txt"), ligneFichier("victime.txt", "lien\\", joursScript()),
                ligneSuppression("ressources\\raccourci.txt"), ligneFichier("raccourci.txt", "ressources\\", 1e6),
                ligneFichier("nouveau.txt", "ressources\\", joursScript())});
    const QString d = m.racine() + "ressources/nouveau.txt";
    EXPECT_EQ(m.historique(),
              (QStringList{ExecuteurScript::ligneRefus("lien\\victime.txt"), ExecuteurScript::ligneRefus("lien\\"),
                           ExecuteurScript::ligneRefus("ressources\\raccourci.txt"),
                           ExecuteurScript::ligneRefus("ressources\\raccourci.txt"),
                           "> Tentative de copie sans remplacement de : " + d,
                           "> Copie sans remplacement réussie de : " + d, tiret30()}));
    EXPECT_EQ(litTout(victime), "intact");
    EXPECT_TRUE(QFileInfo(m.racine() + "ressources/raccourci.txt").isSymLink());
    EXPECT_EQ(QDir(dehors.path()).entryList(QDir::Files).size(), 1);
}

// The application folder's exercices/ made a link by the installation (the
// package links it to /var/lib/oka6/exercices): a questionnaire lands behind
// it. The same link in an application folder the group can write, or under
// another name, is refused as any link.
TEST(ScriptSortie, LeLienDeLInstallationVersLaBibliothequeEstSuivi)
{
    for (const bool ouvert : {false, true}) {
        SCOPED_TRACE(ouvert ? "dossier du programme ouvert au groupe" : "dossier du programme fermé");
        InteractionTest ui;
        DossierMAJ m;
        QTemporaryDir partage;
        const QString bibliotheque = partage.path() + "/exercices";
        ASSERT_TRUE(QDir().mkpath(bibliotheque));
        QDir(m.racine() + "exercices").removeRecursively();
        ASSERT_TRUE(QFile::link(bibliotheque, m.racine() + "exercices"));
        ASSERT_TRUE(QFile::link(bibliotheque, m.racine() + "autre"));
        ASSERT_EQ(::chmod(QFile::encodeName(m.racine()).constData(), ouvert ? 0775 : 0755), 0);
        m.d.ecrit(m.tampon() + "oka6_ZZ01.zip", "questionnaire");
        execute(m, {ligneFichier("oka6_ZZ01.zip", "exercices\\", joursScript()),
                    ligneFichier("oka6_ZZ01.zip", "autre\\", joursScript())});
        const QString d = m.racine() + "exercices/oka6_ZZ01.zip";
        if (ouvert)
            EXPECT_EQ(m.historique(), (QStringList{ExecuteurScript::ligneRefus("exercices\\"),
                                                   ExecuteurScript::ligneRefus("autre\\"), tiret30()}));
        else
            EXPECT_EQ(m.historique(), (QStringList{"> Tentative de copie sans remplacement de : " + d,
                                                   "> Copie sans remplacement réussie de : " + d,
                                                   ExecuteurScript::ligneRefus("autre\\"), tiret30()}));
        EXPECT_EQ(QFileInfo::exists(bibliotheque + "/oka6_ZZ01.zip"), !ouvert);
        EXPECT_TRUE(QFileInfo(m.racine() + "exercices").isSymLink());
        ::chmod(QFile::encodeName(m.racine()).constData(), 0700);
    }
}

TEST(ScriptSortie, CheminDansDossier)
{
    DossierMAJ m;
    const QString a = m.racine();
    EXPECT_EQ(cheminDansDossier(a, ""), a);
    EXPECT_EQ(cheminDansDossier(a, "Ressources\\niveaux.txt"), a + "ressources/niveaux.txt");
    EXPECT_EQ(cheminDansDossier(a, ".\\ressources\\"), a + "ressources/");
    EXPECT_EQ(cheminDansDossier(a, "nouveau\\sous\\"), a + "nouveau/sous/");
    for (const QString& v : QStringList{"..", "..\\", "a\\..\\..\\b", "/etc/passwd", "\\\\serveur\\partage", "C:\\x", "c:x",
                            "a:b", QString("a") + QChar(0) + "b", "a\nb"})
        EXPECT_TRUE(cheminDansDossier(a, v).isEmpty()) << v.toStdString();
}

// The date rule: replaced when the file is older than the script's date by
// more than 0.0001 day (8.64 s).
TEST(ScriptDate, RegleDuDixMillieme)
{
    InteractionTest ui;
    const QDateTime date(QDate(2026, 3, 13), QTime(10, 30, 0));
    struct Ecart {
        int secondes;
        bool remplace;
    };
    for (const Ecart e : {Ecart{5, false}, Ecart{8, false}, Ecart{9, true}, Ecart{86400, true}, Ecart{-60, false}}) {
        DossierMAJ m;
        m.d.ecrit(m.tampon() + "f.txt", "nouveau");
        m.d.ecrit("f.txt", "ancien");
        dateFichier(m.racine() + "f.txt", date.addSecs(-e.secondes));
        execute(m, {ligneFichier("f.txt", "", JoursDepuis1899(date))});
        EXPECT_EQ(m.d.lit("f.txt"), e.remplace ? "nouveau" : "ancien") << e.secondes;
    }
}

// A hundred thousand lines run through in reasonable time, and the line
// after them runs.
TEST(ScriptVolume, CentMilleLignes)
{
    InteractionTest ui;
    DossierMAJ m;
    m.d.ecrit(m.tampon() + "dernier.txt", "fin");
    QStringList script;
    script.reserve(100001);
    for (int i = 0; i < 50000; ++i) {
        script << "ligne sans forme " + QString::number(i);
        script << ligneFichier("absent" + QString::number(i) + ".txt", "ressources\\", 1);
    }
    script << ligneFichier("dernier.txt", "", joursScript());
    QElapsedTimer t;
    t.start();
    execute(m, script);
    EXPECT_LT(t.elapsed(), 60000);
    EXPECT_EQ(m.d.lit("dernier.txt"), "fin");
    EXPECT_EQ(m.historique().size(), 3);
}

TEST(ChargeurScript, LignesNonVidesEtFichierTropLong)
{
    InteractionTest ui;
    DossierMAJ m;
    QString t;
    EXPECT_EQ(ChargeScript(m.racine() + "absent.txt", t), Chargement::Absent);
    EXPECT_TRUE(t.isEmpty());
    m.d.ecritOctets("s.txt", QByteArray("a\r\n\r\nb\rc\n\nd\xAC"));
    EXPECT_EQ(ChargeScript(m.racine() + "s.txt", t), Chargement::Lu);
    EXPECT_EQ(t, "a\r\nb\r\nc\r\nd" + QString(QChar(0x00AC)) + "\r\n");

    // A file too large: the stop message, and the caller is told to end.
    const QString gros = m.racine() + "gros.txt";
    {
        QFile f(gros);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(TAILLE_MAX_SCRIPT + 1));   // sparse: nothing written
    }
    ui.attendMessage("Arrêt du programme",
                     "Le fichier " + gros
                         + " est trop long pour être chargé dans une chaîne de script. Erreur sur Fn_ChargeScript",
                     Icone::Erreur, Boutons::Ok, Reponse::Ok);
    EXPECT_FALSE(Fn_ChargeScript(gros, t));
    EXPECT_TRUE(Fn_ChargeScript(m.racine() + "absent.txt", t));
}

TEST(Journal, AnneeEtLignes)
{
    DossierMAJ m;
    Journal j(m.maj(), PREFIXE_LOG, [] { return QDateTime(QDate(2012, 5, 2), QTime(8, 0)); });
    EXPECT_EQ(j.chemin(), m.maj() + "LOG_Historique_2012.txt");
    EXPECT_TRUE(j.ligne("un"));
    EXPECT_TRUE(j.ligne("deux\ntrois"));
    EXPECT_EQ(m.d.lit("MAJ/LOG_Historique_2012.txt"), "un\r\ndeux\r\ntrois\r\n");
}

// The yearly files lie in the shared MAJ/: a link planted under the name of
// this year's file (to a file that exists, or to one that does not yet) is
// never appended to nor followed to create its target; it is reported, and
// stays as it was.
TEST(Journal, UnLienPlanteALaPlaceDuFichierDeLAnneeNEstPasSuivi)
{
    for (const bool cibleExiste : {true, false}) {
        SCOPED_TRACE(cibleExiste ? "cible présente" : "cible absente");
        DossierMAJ m;
        QTemporaryDir dehors;
        const QString cible = dehors.path() + "/notes.txt";
        if (cibleExiste)
            m.d.ecrit(cible, "notes\r\n");
        Journal j(m.maj(), PREFIXE_HISTORIQUE, [] { return QDateTime(QDate(2026, 12, 1), QTime(8, 0)); });
        ASSERT_TRUE(QFile::link(cible, j.chemin()));
        QStringList signales;
        fixeSignalementLien([&](const QString& c) { signales << c; });
        EXPECT_FALSE(j.ligne("> Copie réussie de : x"));
        fixeSignalementLien({});
        EXPECT_EQ(signales, QStringList{j.chemin()});
        EXPECT_EQ(QFileInfo(j.chemin()).symLinkTarget(), cible);
        EXPECT_EQ(QFileInfo::exists(cible), cibleExiste);
        if (cibleExiste) {
            EXPECT_EQ(litTout(cible), "notes\r\n");
        }
    }
}

} // namespace

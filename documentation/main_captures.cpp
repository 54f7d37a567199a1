// oka_captures: pictures of the program's real windows for the teacher's
// guide, taken by the build.
//
//   oka_captures <application folder> <sample sources exercices/> <output folder>
//
// A sample establishment is made in a scratch folder (a copy of the
// application folder's ressources/ and exercices/, three groups, pupils with
// results), every window is built on it offscreen exactly as the program
// builds it, shown, grabbed with QWidget::grab() and saved as <name>.jpg.
// Message boxes are answered by a quiet seam (No, Cancel) so that nothing
// waits for a click; nothing is launched. Run with QT_QPA_PLATFORM=offscreen.
#include "Bilan.h"
#include "Bilan_Histogramme.h"
#include "Choix_Eleve.h"
#include "Consultation.h"
#include "Contexte.h"
#include "CreationLogFTP.h"
#include "Depart_MAJ.h"
#include "DossiersInstall.h"
#include "Editeur.h"
#include "Eleve_ChoixQuestionnaire.h"
#include "Enregistrement.h"
#include "Fenetres.h"
#include "Gestion_Groupe.h"
#include "Gestion_Questionnaires.h"
#include "Groupes.h"
#include "Interaction.h"
#include "Interrogation.h"
#include "Menu_Professeur.h"
#include "MotPasse.h"
#include "Parametres_Generaux.h"
#include "Telechargement.h"
#include "WebImport.h"
#include "frmSplash.h"
#include "frmTip.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QListWidget>
#include <QLocale>
#include <QPixmap>
#include <QStyleFactory>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <memory>

using namespace oka;

namespace {

// Answers every question with its negative answer and opens no window.
class InteractionMuette : public Interaction {
public:
    Reponse message(QWidget*, const QString&, const QString&, Icone, Boutons b) override
    {
        switch (b) {
        case Boutons::Ok: return Reponse::Ok;
        case Boutons::OkAnnuler: return Reponse::Annuler;
        default: return Reponse::Non;
        }
    }
    bool saisie(QWidget*, const QString&, const QString&, QString&, bool) override { return false; }
    QString choisitFichier(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
    QString choisitDossier(QWidget*, const QString&, const QString&) override { return {}; }
    int lance(const QString&) override { return 42; }
    void sablier(bool) override {}
    void evenements() override { QCoreApplication::processEvents(); }
    int ouvreModal(QDialog*) override { return 0; }
    void montre(QWidget* f) override { f->show(); }
};

bool copieDossier(const QString& source, const QString& cible)
{
    QDir().mkpath(cible);
    QDirIterator it(source, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString s = it.next();
        const QString c = cible + QLatin1Char('/') + QDir(source).relativeFilePath(s);
        if (it.fileInfo().isDir())
            QDir().mkpath(c);
        else if (!QFile::copy(s, c))
            return false;
    }
    return true;
}

QString date(int jour) { return QStringLiteral("202611%1").arg(jour, 2, 10, QLatin1Char('0')); }

// "[DT]date|[FC]code|[DET]detail|[SC]score".
QString entree(int jour, int passe, int chapitre, const QString& archive, const QString& detail, int score)
{
    return QStringLiteral("[DT]") + date(jour) + QStringLiteral("|[FC]") + QString::number(passe)
        + QStringLiteral("%1").arg(chapitre, 2, 10, QLatin1Char('0')) + archive + QStringLiteral("|[DET]") + detail
        + QStringLiteral("|[SC]") + QString::number(score);
}

void ecritGroupe(const Contexte& ctx, int g, const QString& nom, bool mop, const QString& seuil)
{
    SauveEnregistrement(CheminGroupe(ctx, g), QStringLiteral("[NOM]") + nom + CRLF + QStringLiteral("[MOT_PASSE_ELEVE]")
                                                 + (mop ? QStringLiteral("1") : QStringLiteral("0")) + CRLF
                                                 + QStringLiteral("[NBP]") + seuil + CRLF + QStringLiteral("[ABANDON]0") + CRLF);
}

// A class of pupils, some with a book in progress and results.
void etablissementExemple(const Contexte& ctx)
{
    const QString perrault = QStringLiteral("oka6_1A01.zip");
    const QString sophie = QStringLiteral("oka6_1D04.zip");
    const QString fables = QStringLiteral("oka6_1E05.zip");
    ecritGroupe(ctx, 0, QStringLiteral("CE2|Les Écureuils"), false, QStringLiteral("070"));
    ecritGroupe(ctx, 1, QStringLiteral("CM1|Les Hiboux"), true, QStringLiteral("060"));
    ecritGroupe(ctx, 2, QStringLiteral("6e B"), false, QStringLiteral("000"));
    const QStringList noms = {QStringLiteral("Léa"), QStringLiteral("Théo"), QStringLiteral("Zoé"), QStringLiteral("Nathan"),
                              QStringLiteral("Inès"), QStringLiteral("Hugo"), QStringLiteral("Chloé"), QStringLiteral("Louis"),
                              QStringLiteral("Jade"), QStringLiteral("Adam"), QStringLiteral("Manon"), QStringLiteral("Gabriel"),
                              QStringLiteral("Camille"), QStringLiteral("Noé"), QStringLiteral("Lucie"), QStringLiteral("Sacha"),
                              QStringLiteral("Emma"), QStringLiteral("Jules")};
    for (int i = 0; i < noms.size(); ++i) {
        QString t = EnregistrementEleve(noms[i]);
        QStringList lignes;
        const int base = 40 + (i * 37) % 60;
        for (int c = 0; c < 1 + i % 5; ++c)
            lignes << entree(2 + c * 3, 1, c, perrault, QStringLiteral("j0-j1-f2-p3-j4-"), std::min(100, base + c * 7));
        if (i % 3 == 0)
            lignes << entree(18, 2, 1 + i % 5 - 1, perrault, QStringLiteral("j0-j1-j2-j3-j4-"), 90);
        if (i % 4 == 1)
            lignes << entree(20, 1, 0, sophie, QStringLiteral("j0-f1-j2-"), 65 + i);
        t += lignes.join(CRLF) + CRLF;
        t = EcritCle(QStringLiteral("[_AFA]"), t, QStringLiteral("1") + QStringLiteral("%1").arg(1 + i % 5, 2, 10, QLatin1Char('0')) + perrault);
        SauveEnregistrement(CheminEleve(ctx, 0, i), t);
    }
    for (int i = 0; i < 6; ++i)
        SauveEnregistrement(CheminEleve(ctx, 1, i), EnregistrementEleve(noms[(i + 5) % noms.size()]));
    // The books opened to group 00: three novels, every level shown.
    EcritFichier(CheminSelection(ctx, 0), QStringLiteral(" 63 \r\n") + perrault + CRLF + sophie + CRLF + fables + CRLF);
}

struct Capture {
    QString dossier;
    int erreurs = 0;

    void prends(QWidget* w, const QString& nom, QSize taille = QSize())
    {
        if (taille.isValid())
            w->resize(taille);
        w->show();
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        const QImage image = w->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QString chemin = dossier + nom + QStringLiteral(".jpg");
        if (image.isNull() || !image.save(chemin, "JPG", 88)) {
            std::fprintf(stderr, "oka_captures : image %s non écrite\n", qPrintable(chemin));
            ++erreurs;
        }
        w->hide();
    }
};

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage : oka_captures <dossier de l'application> <exercices sources> <dossier des images>\n");
        return 2;
    }
    QApplication app(argc, argv);
    // The about box shows the program's own name and version.
    QApplication::setApplicationName(QStringLiteral("OKA2012"));
    QApplication::setApplicationVersion(QStringLiteral(OKA6_VERSION));
    QApplication::setOrganizationName(QStringLiteral("Norvelia"));
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    const QString application = QFile::decodeName(argv[1]);
    const QString sources = QFile::decodeName(argv[2]);
    Capture cap;
    cap.dossier = QDir(QFile::decodeName(argv[3])).absolutePath() + QLatin1Char('/');
    QDir().mkpath(cap.dossier);

    InteractionMuette muette;
    Interaction::installe(&muette);

    // The scratch workstation: application folder, home and runtime folders.
    QTemporaryDir tmp;
    const QString racine = tmp.path() + QStringLiteral("/app/");
    const QString maison = tmp.path() + QStringLiteral("/maison");
    QDir().mkpath(maison + QStringLiteral("/Documents"));
    QDir().mkpath(maison + QStringLiteral("/run"));
    QFile::setPermissions(maison + QStringLiteral("/run"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("HOME", maison.toLocal8Bit());
    qputenv("XDG_RUNTIME_DIR", (maison + QStringLiteral("/run")).toLocal8Bit());
    if (!copieDossier(application + QStringLiteral("/ressources"), racine + QStringLiteral("ressources"))
        || !copieDossier(application + QStringLiteral("/exercices"), racine + QStringLiteral("exercices"))) {
        std::fprintf(stderr, "oka_captures : copie de %s impossible\n", qPrintable(application));
        return 1;
    }

    Contexte ctx;
    ctx.fixeDossierApplication(racine);
    ctx.config = Configuration::charge(ctx.dossierRessources);
    InstalleFenetres(ctx);
    QDir().mkpath(racine + QStringLiteral("etablissement"));
    ctx.dossierEtablissement = racine + QStringLiteral("etablissement/");
    etablissementExemple(ctx);
    SauveEnregistrement(ctx.dossierEtablissement + QStringLiteral("param.txt"),
                        QStringLiteral("[ASTUCE]1\r\n[ELV_AUTO_INSCRIPTION]1\r\n[ELV_CREER_GROUPE]0\r\n[PLEIN_ECRAN]0\r\n"));

    const QSize ecran(1024, 600);

    // The about box and the sign-in window, as start-up shows them.
    Choix_Eleve accueil(ctx);
    if (!accueil.demarre()) {
        std::fprintf(stderr, "oka_captures : démarrage refusé\n");
        return 1;
    }
    for (QDialog* a : accueil.findChildren<QDialog*>(QStringLiteral("frmSplash")))
        a->close();
    {
        frmSplash apropos(ctx, 0);
        cap.prends(&apropos, QStringLiteral("apropos"));
    }
    cap.prends(&accueil, QStringLiteral("accueil"), QSize(1366, 768));

    auto fenetre = [&](const QString& nom, const QString& transfert, auto fabrique, QSize taille = QSize()) {
        ctx.transfert = transfert;
        std::unique_ptr<QDialog> w = fabrique();
        cap.prends(w.get(), nom, taille);
    };

    fenetre(QStringLiteral("motpasse"), QStringLiteral("[MOP]|[ID_ELV]0101"),
            [&] { return std::make_unique<MotPasse>(ctx); });
    fenetre(QStringLiteral("choix_livre"), QStringLiteral("[GRP]00"),
            [&] { return std::make_unique<Eleve_ChoixQuestionnaire>(ctx); }, ecran);

    // The quiz on the first chapter of the sample tales, unpacked in the buffer.
    QDir(ctx.dossierTampon).removeRecursively();
    copieDossier(sources + QStringLiteral("/oka6_1A01"), ctx.dossierTampon);
    fenetre(QStringLiteral("interrogation"), QStringLiteral("[_NOM]Léa\r\n[FC]100oka6_1A01.zip\r\n[LIMITE]070"),
            [&] { return std::make_unique<Interrogation>(ctx); }, ecran);
    {
        ctx.transfert.clear();
        auto e = std::make_unique<Editeur>(ctx);
        e->setWindowTitle(e->windowTitle() + QStringLiteral(" - oka6_1A01.zip"));
        cap.prends(e.get(), QStringLiteral("editeur"), ecran);
    }

    fenetre(QStringLiteral("menu_professeur"), QStringLiteral("00"),
            [&] { return std::make_unique<Menu_Professeur>(ctx); });
    fenetre(QStringLiteral("gestion_groupe"), QStringLiteral("00"),
            [&] { return std::make_unique<Gestion_Groupe>(ctx); }, ecran);
    fenetre(QStringLiteral("gestion_questionnaires"), QString(),
            [&] { return std::make_unique<Gestion_Questionnaires>(ctx); }, ecran);
    fenetre(QStringLiteral("bilan"), QStringLiteral("00"), [&] { return std::make_unique<Bilan>(ctx); }, ecran);
    fenetre(QStringLiteral("histogramme"),
            QStringLiteral("[NOMFIC_BILAN]") + CheminEleve(ctx, 0, 4) + CRLF + QStringLiteral("[NOM_ELEVE]Inès") + CRLF,
            [&] { return std::make_unique<Bilan_Histogramme>(ctx); }, ecran);
    fenetre(QStringLiteral("parametres"), QString(), [&] { return std::make_unique<Parametres_Generaux>(ctx); });
    {
        // The folders as an installed computer shows them to a teacher's
        // session: the establishment named by the package's chemins.txt, the
        // documents and buffer folders of the session (never this build's
        // scratch folders).
        const QString chemins = racine + QStringLiteral("chemins.txt");
        EcritFichier(chemins, QStringLiteral("[etablissement]/var/lib/oka6/etablissement/\r\n"));
        const QByteArray maisonReelle = qgetenv("HOME");
        qputenv("HOME", "/home/enseignant");
        fenetre(QStringLiteral("dossiers"), QString(), [&] { return std::make_unique<DossiersInstall>(ctx); });
        qputenv("HOME", maisonReelle);
        QFile::remove(chemins);
    }
    fenetre(QStringLiteral("astuce"), QString(), [&] { return std::make_unique<frmTip>(ctx); });
    fenetre(QStringLiteral("depot"), QString(), [&] { return std::make_unique<CreationLogFTP>(ctx); });
    {
        auto c = std::make_unique<Consultation>(ctx);
        c->liste()->addItems({QStringLiteral("Contes de Perrault - oka6_1A01.zip"), QString(),
                              QStringLiteral("Chapitre 1 : Le Petit Chaperon rouge"),
                              QStringLiteral("  Question 1 : 14 réponses, 71 % justes"),
                              QStringLiteral("  Question 2 : 14 réponses, 86 % justes"),
                              QStringLiteral("  Question 3 : 14 réponses, 57 % justes")});
        cap.prends(c.get(), QStringLiteral("consultation"));
    }
    fenetre(QStringLiteral("actualiseur"), QString(), [&] { return std::make_unique<Depart_MAJ>(ctx); });
    // The download window before its connection: nothing is fetched.
    fenetre(QStringLiteral("telechargement"), QString(),
            [&] { return std::make_unique<WebImport>(ctx, ParametresTelechargement(ctx)); });

    return cap.erreurs == 0 ? 0 : 1;
}

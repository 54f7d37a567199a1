#include "DossiersInstall.h"

#include "SaisieValidee.h"

#include "Apparence.h"
#include "Contexte.h"
#include "Dossiers.h"
#include "Enregistrement.h"
#include "Fichiers.h"
#include "Interaction.h"
#include "Lanceur.h"
#include "Partage.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace oka {

namespace {

const QString kSuffixe = QStringLiteral(" - Paramètres d'installation du logiciel");
const QString kPrisEnCompte =
    QStringLiteral("Les modifications seront prises en compte au prochain lancement du logiciel.");
const QString kLectureSeule = QStringLiteral(
    "Le fichier chemins.txt du dossier du logiciel est protégé en écriture : les chemins n'ont pas été "
    "modifiés.\nRetirez cette protection (ou demandez-le à l'administrateur du réseau), puis recommencez.");
const QString kEchec = QStringLiteral(
    "Le fichier chemins.txt n'a pas pu être écrit dans le dossier du logiciel : les chemins n'ont pas été "
    "modifiés.\nVérifiez que ce dossier est accessible en écriture, puis recommencez.");
const QString kACreer = QStringLiteral("Ces dossiers n'existent pas encore :\n");
const QString kCreerMaintenant = QStringLiteral("\nVoulez-vous que le logiciel les crée maintenant ?");
const QString kCopieBilans = QStringLiteral(
    "\nLe dossier des Bilans recevra une copie des groupes, élèves et bilans actuels.");
const QString kCopieImpossible = QStringLiteral(
    "Les groupes, élèves et bilans n'ont pas pu être copiés dans :\n");
const QString kPasModifies = QStringLiteral("\nLes chemins n'ont pas été modifiés.");
const QString kACreerSuite = QStringLiteral(
    "\nAu prochain lancement, le logiciel demandera s'il doit s'arrêter : répondez Non et il les créera.\n"
    "Pensez à copier d'abord le dossier des Bilans à son nouvel emplacement.");
const QString kNonInscriptible = QStringLiteral(
    "Le logiciel ne pourra pas enregistrer ses fichiers dans ce dossier, qui est protégé en écriture :\n");
const QString kQuandMeme = QStringLiteral("\nVoulez-vous enregistrer ce chemin quand même ?");

const struct {
    const char* legende;
    const char* cle;
} kLignes[DossiersInstall::NB_LIGNES] = {
    {"*Bilans, groupes, élèves, suivis :", "etablissement"},
    {"Documents utilisateur, impressions :", "documents"},
    {"**Tampon de décompression des questionnaires :", "tampon"},
};

// A folder as the platform writes it, with its final separator.
QString natif(const QString& dossier)
{
    QString d = QDir::toNativeSeparators(dossier);
    if (!d.endsWith(QDir::separator()))
        d += QDir::separator();
    return d;
}

// Copies every file and folder under `de` into `vers`, which must not exist
// yet. The copy is made beside under a temporary name and renamed at the
// end, so that `vers` holds either the whole copy or nothing.
bool copieDossier(const QString& de, const QString& vers)
{
    QString cible = vers;
    while (cible.endsWith(QLatin1Char('/')))
        cible.chop(1);
    const QString parent = QFileInfo(cible).absolutePath() + QLatin1Char('/');
    if (!DossierExiste(parent) && !CreeDossier(parent))
        return false;
    const QString temp = cible + QStringLiteral(".copie-oka6");
    QDir(temp).removeRecursively();
    bool ok = QDir().mkpath(temp);
    QDirIterator it(de, QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (ok && it.hasNext()) {
        const QString f = it.next();
        const QString rel = QDir(de).relativeFilePath(f);
        if (it.fileInfo().isDir())
            ok = QDir().mkpath(temp + QLatin1Char('/') + rel);
        else
            ok = QFile::copy(f, temp + QLatin1Char('/') + rel);
        ui().evenements();
    }
    ok = ok && QDir().rename(temp, cible);
    if (!ok)
        QDir(temp).removeRecursively();
    return ok;
}

bool protegeEnEcriture(const QString& fichier)
{
    // The file's own attribute, as the teacher or the administrator set it
    // (an administrator's account would otherwise write over it).
    return QFileInfo(fichier).isFile() && !(QFile::permissions(fichier) & QFileDevice::WriteOwner);
}

// When this session cannot replace chemins.txt (the package's file in
// /etc/oka6 belongs to the computer's administrator; a folder of another
// account), the text that says so; empty otherwise. The application folder's
// chemins.txt may be the installation's link to it: the file behind it is
// the one written.
QString ecritureRefusee(const QString& chemins)
{
    QFileInfo fi(chemins);
    QString reel = chemins;
    if (fi.isSymLink()) {
        if (!lienDeConfiance(chemins))
            return QString();   // refused and reported by the write itself
        reel = fi.symLinkTarget();
        fi = QFileInfo(reel);
    }
    const QFileInfo dossier(fi.absolutePath());
    if (!dossier.isDir() || dossier.isWritable())
        return QString();
    const bool administrateur = (fi.exists() ? fi.ownerId() : dossier.ownerId()) == 0;
    return QStringLiteral("Le fichier chemins.txt (") + QDir::toNativeSeparators(reel)
        + QStringLiteral(") ne peut pas être modifié depuis cette session : ")
        + (administrateur ? QStringLiteral("il appartient à l'administrateur de l'ordinateur.")
                          : QStringLiteral("son dossier n'est pas accessible en écriture."))
        + QStringLiteral(" Les chemins n'ont pas été modifiés.\nDemandez au technicien de l'école de modifier ce "
                         "fichier, puis relancez le logiciel.");
}

} // namespace

DossiersInstall::DossiersInstall(Contexte& ctx, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , ctx_(ctx)
{
    setObjectName(QStringLiteral("DossiersInstall"));
    // The defaults, computed once for the whole visit. They are never
    // stored, so they are written in the platform's form.
    const QString docs = DossierSpecial(5);
    // The establishment folder the start-up takes when chemins.txt names
    // none: the box shows the folder really in use.
    defauts_[0] = natif(ctx_.dossierApplication + QStringLiteral("etablissement"));
    defauts_[1] = natif(docs + QStringLiteral("/NORVELIA/OKA6"));
    defauts_[2] = natif(docs + QStringLiteral("/NORVELIA/OKA6/Tampon"));
    construit();

    // Loading.
    AppliqueApparence(this, ctx_);
    setWindowTitle(windowTitle() + kSuffixe);
    parDefaut();
    const QString chemins = resoutNom(ctx_.dossierApplication, QStringLiteral("chemins.txt"));
    if (FichierExiste(chemins)) {
        const QString t = ChargeFichier(chemins);
        for (int i = 0; i < NB_LIGNES; ++i) {
            const QString v = LitCle(QLatin1Char('[') + QString::fromLatin1(kLignes[i].cle) + QLatin1Char(']'), t);
            if (!v.isEmpty())
                ChargeSaisie(saisies_[i], v);
        }
    }
}

void DossiersInstall::construit()
{
    setModal(true);
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(16, 14, 16, 12);
    l->setSpacing(10);

    auto* info = new QLabel(this);
    info->setObjectName(QStringLiteral("Etiq_Information"));
    info->setWordWrap(true);
    info->setText(QStringLiteral(
        "Ces chemins ne doivent être modifiés que dans le cas d'une installation sur réseau, clé USB, ou de "
        "problèmes de fonctionnement du logiciel.\n"
        "1 - Faites une copie du dossier des Bilans à l'endroit souhaité.\n"
        "2 - Modifiez les chemins depuis ici.\n"
        "3 - Effacez éventuellement le dossier d'origine.\n"
        "Pour un dossier du réseau, on peut copier-coller son chemin depuis le gestionnaire de fichiers."));
    l->addWidget(info);

    auto* g = new QGridLayout;
    g->setHorizontalSpacing(6);
    g->setVerticalSpacing(6);
    for (int i = 0; i < NB_LIGNES; ++i) {
        auto* e = new QLabel(QString::fromUtf8(kLignes[i].legende), this);
        e->setObjectName(QStringLiteral("Etiq_Chemin(%1)").arg(i));
        auto* s = new QLineEdit(this);
        s->setObjectName(QStringLiteral("Saisie(%1)").arg(i));
        s->setProperty("tag", QString::fromLatin1(kLignes[i].cle));
        s->setAccessibleName(e->text());
        // A folder is a value of chemins.txt after its key.
        ValideSaisie(s, GenreSaisie::Valeur);
        s->setMinimumWidth(s->fontMetrics().horizontalAdvance(QString(52, QLatin1Char('x'))));
        e->setBuddy(s);
        saisies_[i] = s;
        auto* p = new QToolButton(this);
        p->setObjectName(QStringLiteral("Btn_Parcourir(%1)").arg(i));
        p->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
        p->setToolTip(QStringLiteral("Parcourir"));
        p->setAccessibleName(QStringLiteral("Parcourir"));
        p->setFocusPolicy(Qt::StrongFocus);
        auto* d = new QToolButton(this);
        d->setObjectName(QStringLiteral("Btn_ParDefaut(%1)").arg(i));
        d->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
        d->setToolTip(QStringLiteral("Par défaut"));
        d->setAccessibleName(QStringLiteral("Par défaut"));
        d->setFocusPolicy(Qt::StrongFocus);
        g->addWidget(e, 2 * i, 0, 1, 3);
        g->addWidget(s, 2 * i + 1, 0);
        g->addWidget(p, 2 * i + 1, 1);
        g->addWidget(d, 2 * i + 1, 2);
        connect(p, &QToolButton::clicked, this, [this, i] { parcourir(i); });
        connect(d, &QToolButton::clicked, this, [this, i] { ligneParDefaut(i); });
    }
    g->setColumnStretch(0, 1);
    l->addLayout(g);

    auto* attention = new QLabel(
        QStringLiteral("En réseau, le dossier *Bilans doit être commun à tous les utilisateurs, le dossier **Tampon "
                       "différent pour chacun."),
        this);
    attention->setObjectName(QStringLiteral("Etiq_Reseau"));
    attention->setWordWrap(true);
    QFont fb = attention->font();
    fb.setBold(true);
    attention->setFont(fb);
    QPalette pr = attention->palette();
    pr.setColor(QPalette::WindowText, QColor(192, 0, 0));
    attention->setPalette(pr);
    l->addWidget(attention);

    auto bouton = [this](const char* nom, const char* legende) {
        auto* b = new QPushButton(QString::fromUtf8(legende), this);
        b->setObjectName(QString::fromLatin1(nom));
        b->setAutoDefault(false);
        return b;
    };
    auto* prereglages = new QHBoxLayout;
    QPushButton* defaut = bouton("Btn_Defaut", "Par &défaut");
    QPushButton* usb = bouton("Btn_CleUSB", "Sur &clé USB (rien en dehors du dossier)");
    QPushButton* res = bouton("Btn_Reseau", "En réseau (dossier temporaire de chaque &poste)");
    prereglages->addWidget(defaut);
    prereglages->addWidget(usb);
    prereglages->addWidget(res);
    prereglages->addStretch(1);
    l->addLayout(prereglages);
    auto* fin = new QHBoxLayout;
    QPushButton* ok = bouton("Btn_Ok", "&Appliquer");
    QPushButton* retour = bouton("Btn_Annuler", "&Retour");
    fin->addStretch(1);
    fin->addWidget(ok);
    fin->addWidget(retour);
    l->addLayout(fin);
    l->setSizeConstraint(QLayout::SetFixedSize);

    connect(defaut, &QPushButton::clicked, this, &DossiersInstall::parDefaut);
    connect(usb, &QPushButton::clicked, this, &DossiersInstall::cleUSB);
    connect(res, &QPushButton::clicked, this, &DossiersInstall::reseau);
    connect(ok, &QPushButton::clicked, this, &DossiersInstall::applique);
    connect(retour, &QPushButton::clicked, this, &QDialog::reject);
}

void DossiersInstall::parDefaut()
{
    for (int i = 0; i < NB_LIGNES; ++i)
        saisies_[i]->setText(defauts_[i]);
}

void DossiersInstall::cleUSB()
{
    for (int i = 0; i < NB_LIGNES; ++i)
        saisies_[i]->setText(prereglage::cleUSB[i]);
}

void DossiersInstall::reseau()
{
    for (int i = 0; i < NB_LIGNES; ++i)
        saisies_[i]->setText(prereglage::reseau[i]);
}

void DossiersInstall::ligneParDefaut(int i)
{
    saisies_[i]->setText(defauts_[i]);
}

void DossiersInstall::parcourir(int i)
{
    const QString depart = RemplaceJokers(saisies_[i]->text(), ctx_);
    const QString d = ChoisitDossier(QStringLiteral("Choisissez un dossier"), this, depart);
    if (d.isEmpty())
        return;
    // A folder whose name holds a bracket or a character Windows-1252
    // cannot hold could not be written back: it is not taken, and the box
    // says why.
    const QString n = natif(d);
    if (TexteAdmis(n, GenreSaisie::Valeur) != n) {
        MontreIndiceSaisie(saisies_[i], GenreSaisie::Valeur);
        return;
    }
    saisies_[i]->setText(n);
}

QString DossiersInstall::enregistrement() const
{
    QString t;
    for (int i = 0; i < NB_LIGNES; ++i)
        if (saisies_[i]->text() != defauts_[i])
            t += QLatin1Char('[') + QString::fromLatin1(kLignes[i].cle) + QLatin1Char(']') + saisies_[i]->text()
                + CRLF;
    return t;
}

void DossiersInstall::applique()
{
    const QString chemins = resoutNom(ctx_.dossierApplication, QStringLiteral("chemins.txt"));
    if (protegeEnEcriture(chemins)) {
        ui().message(this, windowTitle(), kLectureSeule, Icone::Avertissement, Boutons::Ok);
        return;
    }
    if (const QString refus = ecritureRefusee(chemins); !refus.isEmpty()) {
        ui().message(this, windowTitle(), refus, Icone::Avertissement, Boutons::Ok);
        return;
    }
    const QString t = enregistrement();
    // The folders are stored as typed. Those that cannot serve are said now,
    // while the teacher can still correct them: the folders that do not
    // exist yet can be created at once (the establishment folder then
    // receives a copy of the current one, as the teacher is told to do by
    // hand); otherwise the next start asks about them and creates them. A
    // folder that exists but cannot be written to is stored only when the
    // teacher confirms it.
    QList<int> aCreer;
    QStringList textes;
    for (int i = 0; i < NB_LIGNES; ++i) {
        if (saisies_[i]->text() == defauts_[i] || saisies_[i]->text().trimmed().isEmpty())
            continue;
        const QString dossier = RemplaceJokers(saisies_[i]->text(), ctx_);
        const QFileInfo fi(dossier);
        if (!fi.isDir()) {
            aCreer << i;
            textes << saisies_[i]->text();
        } else if (!fi.isWritable()) {
            if (ui().message(this, windowTitle(), kNonInscriptible + saisies_[i]->text() + kQuandMeme,
                             Icone::Avertissement, Boutons::OuiNon)
                != Reponse::Oui)
                return;
        }
    }
    if (!aCreer.isEmpty()) {
        const QString question = kACreer + textes.join(QLatin1Char('\n')) + kCreerMaintenant
            + (aCreer.first() == 0 ? kCopieBilans : QString());
        if (ui().message(this, windowTitle(), question, Icone::Question, Boutons::OuiNon) == Reponse::Oui) {
            Sablier sablier;
            for (int i : aCreer) {
                const QString dossier = RemplaceJokers(saisies_[i]->text(), ctx_);
                if (i == 0 && !copieDossier(ctx_.dossierEtablissement, dossier)) {
                    ui().message(this, windowTitle(), kCopieImpossible + saisies_[i]->text() + kPasModifies,
                                 Icone::Avertissement, Boutons::Ok);
                    return;
                }
                if (i != 0 && !CreeDossier(dossier))
                    return;   // CreeDossier has said why
            }
            aCreer.clear();
            textes.clear();
        }
    }
    bool ok = true;
    if (!t.isEmpty())
        ok = SauveEnregistrement(chemins, t);
    else if (QFileInfo::exists(chemins))
        ok = QFile::remove(chemins);
    if (!ok) {
        ui().message(this, windowTitle(), kEchec, Icone::Avertissement, Boutons::Ok);
        return;
    }
    if (!aCreer.isEmpty())
        ui().message(this, windowTitle(), kACreer + textes.join(QLatin1Char('\n')) + kACreerSuite, Icone::Information,
                     Boutons::Ok);
    ui().message(this, windowTitle(), kPrisEnCompte, Icone::Information, Boutons::Ok);
}

} // namespace oka

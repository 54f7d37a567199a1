#include "Editeur.h"

#include "Apparence.h"
#include "Contexte.h"
#include "Dossiers.h"
#include "EncapsulationZIP.h"
#include "Enregistrement.h"
#include "Fichiers.h"
#include "ImportAncien.h"
#include "IndexQuestionnaires.h"
#include "Interaction.h"
#include "SaisieValidee.h"

#include <QCheckBox>
#include <QDate>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace oka {

namespace {

const QString kSuffixe = QStringLiteral(" - Editeur de questions");
const QColor kCourant(128, 128, 255);
const QColor kBlanc(255, 255, 255);
const QColor kPretACopier(240, 255, 255);
const QColor kJauneClair(255, 255, 192);
const QColor kBleuFichier(0, 0, 128);
const QColor kRougeFichier(128, 0, 0);

const QString kAucuneCoche = QStringLiteral(
    "Aucune réponse n'a été cochée comme juste ou possible pour la question que vous venez de quitter.");
const QString kEcraser = QStringLiteral("Voulez-vous écraser la question actuelle ?");
const QString kFiltreImages = QStringLiteral("Images|*.bmp; *.jpg; *.gif");
const QString kFiltreDocument = QStringLiteral("document|*.*");

const char* const kTagsMeta[NB_META] = {
    "____otitre",  "____oauteur",       "____oediteur", "____oisbn",        "____odescriptif",
    "____oimage",  "____ocommentaires", "____qdate",    "____qauteur",      "____qmel",
    "____qcorrections", "____qcommentaires", "____opages", "____oniveau", "____odocument",
};
const char* const kLibellesMeta[NB_META] = {
    "Titre* :",        "Auteur :",   "Editeur :",         "ISBN - EAN :",  "4ème de couverture :",
    "Image couverture :", "Commentaires :", "Date de création :", "Auteur :", "Adresse courriel :",
    "Corrections :",   "Commentaires :", "Nb pages :",    "Niveau :",      "Document aide :",
};
constexpr bool estMulti(int i)
{
    return i == 4 || i == 6 || i == 10 || i == 11;
}
constexpr bool metaFichier(int i)
{
    return i == 5 || i == 14;
}
const char* const kTagsChapitre[NB_CHAMPS_CHAPITRE] = {"__titre", "__imagedebut", "__imagefin", "__page"};
const char* const kLibellesChapitre[NB_CHAMPS_CHAPITRE] = {
    "Titre* :", "Image de début de chapitre  :", "Image de fin de chapitre  :", "Pages ou localisation  :"};

QString nomIndexe(const char* nom, int i)
{
    return QString::fromLatin1(nom) + QLatin1Char('(') + QString::number(i) + QLatin1Char(')');
}

QString texteDe(const QWidget* w)
{
    if (auto* l = qobject_cast<const QLineEdit*>(w))
        return l->text();
    if (auto* p = qobject_cast<const QPlainTextEdit*>(w))
        return p->toPlainText();
    return QString();
}

void fixeTexte(QWidget* w, const QString& t)
{
    // What the questionnaire holds is shown as it is, even a character the
    // check would refuse when typed.
    if (auto* l = qobject_cast<QLineEdit*>(w)) {
        ChargeSaisie(l, t);
        l->setCursorPosition(0);   // the start of a long text is what reads
    }
    else if (auto* p = qobject_cast<QPlainTextEdit*>(w))
        ChargeSaisie(p, t);
}

QString sautsEnBarres(QString t)
{
    t.replace(QLatin1String("\r\n"), QLatin1String("|"));
    t.replace(QLatin1Char('\n'), QLatin1Char('|'));
    t.replace(QLatin1Char('\r'), QLatin1Char('|'));
    return t;
}

QString barresEnSauts(QString t)
{
    t.replace(QLatin1Char('|'), QLatin1Char('\n'));
    return t;
}

void fond(QWidget* w, const QColor& c)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Button, c);
    p.setColor(QPalette::Window, c);
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

// The flags in front of an answer as stored ("j|", "p|", both in any
// order): the ticks they give and the text after them.
QString sansDrapeaux(QString v, bool& juste, bool& possible)
{
    juste = possible = false;
    for (int i = 0; i < 2; ++i) {
        if (v.startsWith(QLatin1String("j|")) && !juste) {
            juste = true;
            v.remove(0, 2);
        } else if (v.startsWith(QLatin1String("p|")) && !possible) {
            possible = true;
            v.remove(0, 2);
        }
    }
    return v;
}

QString dossierDe(const QString& chemin)
{
    const QString c = normaliseSeparateurs(chemin);
    const int barre = c.lastIndexOf(QLatin1Char('/'));
    return barre >= 0 ? c.left(barre + 1) : QString();
}

bool memeDossier(const QString& a, const QString& b)
{
    const QString ca = QFileInfo(a).canonicalFilePath();
    const QString cb = QFileInfo(b).canonicalFilePath();
    if (!ca.isEmpty() && !cb.isEmpty())
        return ca == cb;
    return avecSeparateurFinal(a) == avecSeparateurFinal(b);
}

// Copies `source` into the buffer under `nom`, replacing a file of that name.
bool copieDansTampon(const QString& source, const QString& tampon, const QString& nom)
{
    QDir().mkpath(tampon);
    const QString cible = resoutNom(tampon, nom);
    if (QFileInfo::exists(cible) && !QFile::remove(cible))
        return false;
    return QFile::copy(source, tampon + nom);
}

} // namespace

QString TagMeta(int i)
{
    return i >= 0 && i < NB_META ? QString::fromLatin1(kTagsMeta[i]) : QString();
}

QString TagChapitre(int i)
{
    return i >= 0 && i < NB_CHAMPS_CHAPITRE ? QString::fromLatin1(kTagsChapitre[i]) : QString();
}

QString TagQuestion(int i)
{
    if (i == 0)
        return tag::q;
    if (i < 1 || i >= NB_CASES_QUESTION)
        return QString();
    const int r = (i + 1) / 2;
    return i % 2 == 1 ? tagReponse(r) : tagCommentaire(r);
}

QString NomNu(const QString& nom)
{
    QString n = nom;
    n.replace(QLatin1Char('\\'), QLatin1Char('/'));
    n = n.section(QLatin1Char('/'), -1);
    const QString t = n.trimmed();
    if (t == QLatin1String(".") || t == QLatin1String(".."))
        return QString();
    // A drive letter left alone ("C:x.jpg") is a folder part too.
    const int deuxPoints = n.lastIndexOf(QLatin1Char(':'));
    if (deuxPoints >= 0 && deuxPoints <= 1)
        n = n.mid(deuxPoints + 1);
    return n;
}

Editeur::Editeur(Contexte& ctx, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                          | Qt::MSWindowsFixedSizeDialogHint)
    , ctx_(ctx)
{
    setObjectName(QStringLiteral("Editeur"));
    construit();

    // Opening.
    AppliqueApparence(this, ctx_);
    QPalette p = palette();
    p.setColor(QPalette::Window, kBlanc);
    setPalette(p);
    setWindowTitle(windowTitle() + kSuffixe);
    texte_.clear();
    niveaux_->clear();
    niveaux_->addItems(ChargeNiveaux(ctx_));
    niveaux_->hide();
    for (QPushButton* b : btnChapitre_)
        fond(b, kBlanc);
    for (QPushButton* b : btnQuestion_)
        fond(b, kBlanc);
    fond(coller_, kBlanc);
    rendCourant(btnChapitre_, NB_CHAPITRES, 0);
    rendCourant(btnQuestion_, NB_QUESTIONS, 0);
    if (FichierExiste(cheminQuestionsTampon(ctx_))) {
        texte_ = ChargeFichier(cheminQuestionsTampon(ctx_));
        import_->setEnabled(false);
    }
    montreMeta();
    montreChapitre();
    montreQuestion();
    marqueChapitres();
    marqueQuestions();
}

void Editeur::construit()
{
    setModal(true);
    // 14910 x 8625 twips.
    setFixedSize(994, 575);

    auto bouton = [this](const QString& nom, const QString& legende, const QString& infobulle = QString()) {
        auto* b = new QPushButton(legende, this);
        b->setObjectName(nom);
        b->setAutoDefault(false);
        if (!infobulle.isEmpty())
            b->setToolTip(infobulle);
        const QString sansEsperluette = QString(legende).remove(QLatin1Char('&'));
        b->setAccessibleName(sansEsperluette.isEmpty() || sansEsperluette.size() <= 2 ? infobulle : sansEsperluette);
        return b;
    };
    auto petit = [](QPushButton* b, int largeur) {
        b->setFixedSize(largeur, 22);
        QFont f = b->font();
        f.setPointSizeF(8);
        b->setFont(f);
    };
    auto etiquette = [this](const QString& texte, QWidget* pour) {
        auto* l = new QLabel(texte, this);
        l->setBuddy(pour);
        QFont f = l->font();
        f.setPointSizeF(8.5);
        l->setFont(f);
        return l;
    };
    const QString avertissementSaisie = QStringLiteral("Caractère refusé");
    (void)avertissementSaisie;

    // --- Book and questionnaire fields.
    for (int i = 0; i < NB_META; ++i) {
        QWidget* w;
        if (estMulti(i)) {
            auto* p = new QPlainTextEdit(this);
            p->setTabChangesFocus(true);
            p->setFixedHeight(i == 4 ? 50 : 34);
            ValideSaisie(p, GenreSaisie::ValeurSurUneLigne);
            w = p;
        } else {
            auto* l = new QLineEdit(this);
            l->setFixedHeight(22);
            ValideSaisie(l, GenreSaisie::ValeurSurUneLigne);
            w = l;
        }
        w->setObjectName(nomIndexe("Saisie_Meta", i));
        w->setProperty("tag", TagMeta(i));
        w->setAccessibleName(QString::fromUtf8(kLibellesMeta[i]));
        w->installEventFilter(this);
        meta_[i] = w;
    }
    for (int i : {5, 13, 14}) {
        QPalette pl = meta_[i]->palette();
        pl.setColor(QPalette::Base, kJauneClair);
        meta_[i]->setPalette(pl);
    }
    meta_[1]->setAccessibleName(QStringLiteral("Auteur de l'ouvrage"));
    meta_[6]->setAccessibleName(QStringLiteral("Commentaires sur l'ouvrage"));
    meta_[8]->setAccessibleName(QStringLiteral("Auteur du questionnaire"));
    meta_[11]->setAccessibleName(QStringLiteral("Commentaires sur le questionnaire"));

    for (int i = 0; i < NB_CHAMPS_CHAPITRE; ++i) {
        auto* l = new QLineEdit(this);
        l->setObjectName(nomIndexe("Saisie_Chapitre", i));
        l->setProperty("tag", TagChapitre(i));
        l->setAccessibleName(QStringLiteral("Chapitre : ") + QString::fromUtf8(kLibellesChapitre[i]));
        l->setFixedHeight(22);
        ValideSaisie(l, GenreSaisie::ValeurSurUneLigne);
        l->installEventFilter(this);
        chapitre_[i] = l;
    }
    for (int i : {1, 2}) {
        QPalette pl = chapitre_[i]->palette();
        pl.setColor(QPalette::Base, kJauneClair);
        chapitre_[i]->setPalette(pl);
    }

    for (int i = 0; i < NB_CASES_QUESTION; ++i) {
        auto* p = new QPlainTextEdit(this);
        p->setObjectName(nomIndexe("Saisie_Question", i));
        p->setProperty("tag", TagQuestion(i));
        p->setTabChangesFocus(true);
        p->setFixedHeight(i == 0 ? 44 : 42);
        ValideSaisie(p, GenreSaisie::ValeurSurUneLigne);
        p->installEventFilter(this);
        const int r = (i + 1) / 2;
        p->setAccessibleName(i == 0       ? QStringLiteral("Question")
                                 : i % 2 ? QStringLiteral("Réponse ") + QString::number(r)
                                         : QStringLiteral("Commentaire de la réponse ") + QString::number(r));
        question_[i] = p;
    }
    for (int r = 0; r < NB_REPONSES; ++r) {
        juste_[r] = new QCheckBox(this);
        juste_[r]->setObjectName(nomIndexe("Coche_Juste", r));
        juste_[r]->setAccessibleName(QStringLiteral("Réponse ") + QString::number(r + 1) + QStringLiteral(" juste"));
        possible_[r] = new QCheckBox(this);
        possible_[r]->setObjectName(nomIndexe("Coche_Possible", r));
        possible_[r]->setAccessibleName(QStringLiteral("Réponse ") + QString::number(r + 1)
                                        + QStringLiteral(" possible"));
    }

    for (int c = 0; c < NB_CHAPITRES; ++c) {
        btnChapitre_[c] = bouton(nomIndexe("Btn_Chapitre", c), QString::number(c + 1),
                                 QStringLiteral("Chapitre ") + QString::number(c + 1));
        petit(btnChapitre_[c], 24);
        btnChapitre_[c]->setIconSize(QSize(7, 7));
        connect(btnChapitre_[c], &QPushButton::clicked, this, [this, c] { choisitChapitre(c); });
    }
    for (int q = 0; q < NB_QUESTIONS; ++q) {
        btnQuestion_[q] = bouton(nomIndexe("Btn_Question", q), QString::number(q + 1),
                                 QStringLiteral("Question ") + QString::number(q + 1));
        petit(btnQuestion_[q], 34);
        btnQuestion_[q]->setIconSize(QSize(9, 9));
        connect(btnQuestion_[q], &QPushButton::clicked, this, [this, q] { choisitQuestion(q); });
    }
    for (int i = 0; i < 8; ++i) {
        const bool pair = i % 2 == 0;
        const QString info = i == 6 ? QStringLiteral("Dociment txt, rtf, doc, pdf... dans le dossier tampon")
                             : pair ? QStringLiteral("Images dans le dossier tampon")
                                    : QStringLiteral("Parcourir");
        parcourir_[i] = bouton(nomIndexe("Btn_Parcourir", i), pair ? QStringLiteral("T") : QStringLiteral("..."), info);
        petit(parcourir_[i], 24);
        // Named for a screen reader by what it does and which field it fills.
        const char* const champs[4] = {"couverture", "image de début", "image de fin", "document d'aide"};
        parcourir_[i]->setAccessibleName(info + QStringLiteral(" : ") + QString::fromUtf8(champs[i / 2]));
        connect(parcourir_[i], &QPushButton::clicked, this, [this, i] { parcourir(i); });
    }
    for (int i = 0; i < 4; ++i) {
        supprimer_[i] = bouton(nomIndexe("Btn_Supprimer", i), QStringLiteral("X"), QStringLiteral("Supprimer"));
        petit(supprimer_[i], 24);
        const char* const champs[4] = {"couverture", "image de début", "image de fin", "document d'aide"};
        supprimer_[i]->setAccessibleName(QStringLiteral("Supprimer : ") + QString::fromUtf8(champs[i]));
        connect(supprimer_[i], &QPushButton::clicked, this, [this, i] { supprimeFichier(i); });
    }
    niveau_ = bouton(QStringLiteral("Btn_Niveau"), QStringLiteral("v"), QStringLiteral("Choisir le niveau"));
    petit(niveau_, 24);
    niveau_->setAccessibleName(QStringLiteral("Choisir le niveau"));
    niveaux_ = new QListWidget(this);
    niveaux_->setObjectName(QStringLiteral("Liste_niveaux"));
    niveaux_->setAccessibleName(QStringLiteral("Niveaux"));
    niveaux_->hide();
    date_ = bouton(QStringLiteral("Btn_Date"), QStringLiteral("J"), QStringLiteral("Date du jour"));
    petit(date_, 24);
    date_->setAccessibleName(QStringLiteral("Date du jour"));
    couper_ = bouton(QStringLiteral("Btn_Couper"), QStringLiteral("Co&uper"), QStringLiteral("Coupe la question courante"));
    copier_ = bouton(QStringLiteral("Btn_Copier"), QStringLiteral("&Copier"), QStringLiteral("Copie la question courante"));
    coller_ = bouton(QStringLiteral("Btn_Coller"), QStringLiteral("Co&ller"), QStringLiteral("Colle la question courante"));
    tester_ = bouton(QStringLiteral("Btn_Tester"), QStringLiteral("&Tester ce chapitre"));
    annuler_ = bouton(QStringLiteral("Btn_Annuler"), QStringLiteral("&Annuler et quitter"));
    enregistrer_ = bouton(QStringLiteral("Btn_EnregistrerQuitter"), QStringLiteral("&Enregistrer tout et quitter"));
    import_ = bouton(QStringLiteral("Btn_Import"), QStringLiteral("&Importation depuis ancienne version"));
    for (QPushButton* b : {couper_, copier_, coller_})
        b->setFixedHeight(26);
    for (QPushButton* b : {tester_, annuler_, enregistrer_, import_})
        b->setFixedHeight(28);
    fichiers_ = new QListWidget(this);
    fichiers_->setObjectName(QStringLiteral("Liste_Fichiers"));
    fichiers_->hide();

    // --- Layout. Left: the book and the questionnaire; right: chapters and
    // questions; the window is 994 x 575 so that it fits a 1024 x 600 screen.
    auto* racine = new QHBoxLayout(this);
    racine->setContentsMargins(8, 6, 8, 6);
    racine->setSpacing(10);

    auto ligneFichier = [&](QWidget* champ, QPushButton* a, QPushButton* b, QPushButton* s) {
        auto* h = new QHBoxLayout;
        h->setSpacing(2);
        h->addWidget(champ, 1);
        h->addWidget(a);
        h->addWidget(b);
        h->addWidget(s);
        return h;
    };

    auto* gauche = new QVBoxLayout;
    gauche->setSpacing(4);
    auto* ouvrage = new QGroupBox(QStringLiteral("L'ouvrage"), this);
    ouvrage->setObjectName(QStringLiteral("Support_Ouvrage"));
    auto* go = new QGridLayout(ouvrage);
    go->setContentsMargins(6, 4, 6, 4);
    go->setHorizontalSpacing(4);
    go->setVerticalSpacing(3);
    auto libelle = [&](int i) { return etiquette(QString::fromUtf8(kLibellesMeta[i]), meta_[i]); };
    go->addWidget(libelle(0), 0, 0);
    go->addWidget(meta_[0], 0, 1, 1, 3);
    go->addWidget(libelle(1), 1, 0);
    go->addWidget(meta_[1], 1, 1, 1, 3);
    go->addWidget(libelle(2), 2, 0);
    go->addWidget(meta_[2], 2, 1, 1, 3);
    go->addWidget(libelle(3), 3, 0);
    go->addWidget(meta_[3], 3, 1, 1, 3);
    // The page count and the level each on a row of their own, so that
    // their longest values ("Environ 250", "CM2-COL 6e") show whole.
    go->addWidget(libelle(12), 4, 0);
    go->addWidget(meta_[12], 4, 1, 1, 3);
    go->addWidget(libelle(13), 5, 0);
    auto* ligneNiveau = new QHBoxLayout;
    ligneNiveau->setSpacing(2);
    ligneNiveau->addWidget(meta_[13], 1);
    ligneNiveau->addWidget(niveau_);
    go->addLayout(ligneNiveau, 5, 1, 1, 3);
    go->addWidget(libelle(5), 6, 0);
    go->addLayout(ligneFichier(meta_[5], parcourir_[0], parcourir_[1], supprimer_[0]), 6, 1, 1, 3);
    go->addWidget(libelle(14), 7, 0);
    go->addLayout(ligneFichier(meta_[14], parcourir_[6], parcourir_[7], supprimer_[3]), 7, 1, 1, 3);
    go->addWidget(libelle(4), 8, 0, 1, 4);
    go->addWidget(meta_[4], 9, 0, 1, 4);
    go->addWidget(libelle(6), 10, 0, 1, 4);
    go->addWidget(meta_[6], 11, 0, 1, 4);
    go->setColumnStretch(1, 1);
    go->setColumnStretch(3, 1);
    gauche->addWidget(ouvrage);

    auto* questionnaire = new QGroupBox(QStringLiteral("Le questionnaire"), this);
    questionnaire->setObjectName(QStringLiteral("Support_Questionnaire"));
    auto* gq = new QGridLayout(questionnaire);
    gq->setContentsMargins(6, 4, 6, 4);
    gq->setHorizontalSpacing(4);
    gq->setVerticalSpacing(3);
    gq->addWidget(libelle(7), 0, 0);
    auto* ligneDate = new QHBoxLayout;
    ligneDate->setSpacing(2);
    ligneDate->addWidget(meta_[7], 1);
    ligneDate->addWidget(date_);
    ligneDate->addStretch(1);
    gq->addLayout(ligneDate, 0, 1, 1, 3);
    gq->addWidget(libelle(8), 1, 0);
    gq->addWidget(meta_[8], 1, 1, 1, 3);
    gq->addWidget(libelle(9), 2, 0);
    gq->addWidget(meta_[9], 2, 1, 1, 3);
    gq->addWidget(libelle(10), 3, 0);
    gq->addWidget(meta_[10], 3, 1, 1, 3);
    gq->addWidget(libelle(11), 4, 0);
    gq->addWidget(meta_[11], 4, 1, 1, 3);
    gq->setColumnStretch(1, 1);
    gq->setColumnStretch(3, 1);
    meta_[7]->setFixedWidth(96);
    gauche->addWidget(questionnaire);
    gauche->addStretch(1);
    gauche->addWidget(import_);

    auto* droite = new QVBoxLayout;
    droite->setSpacing(3);
    auto* ligneChapitres = new QHBoxLayout;
    ligneChapitres->setSpacing(0);
    ligneChapitres->addWidget(etiquette(QStringLiteral("Chapitre :"), btnChapitre_[0]));
    ligneChapitres->addSpacing(4);
    for (QPushButton* b : btnChapitre_)
        ligneChapitres->addWidget(b);
    ligneChapitres->addStretch(1);
    droite->addLayout(ligneChapitres);
    auto* gc = new QGridLayout;
    gc->setHorizontalSpacing(4);
    gc->setVerticalSpacing(3);
    auto libChap = [&](int i) { return etiquette(QString::fromUtf8(kLibellesChapitre[i]), chapitre_[i]); };
    gc->addWidget(libChap(0), 0, 0);
    gc->addWidget(chapitre_[0], 0, 1);
    gc->addWidget(libChap(3), 0, 2);
    gc->addWidget(chapitre_[3], 0, 3);
    gc->addWidget(libChap(1), 1, 0);
    gc->addLayout(ligneFichier(chapitre_[1], parcourir_[2], parcourir_[3], supprimer_[1]), 1, 1);
    gc->addWidget(libChap(2), 1, 2);
    gc->addLayout(ligneFichier(chapitre_[2], parcourir_[4], parcourir_[5], supprimer_[2]), 1, 3);
    gc->setColumnStretch(1, 1);
    gc->setColumnStretch(3, 1);
    droite->addLayout(gc);
    auto* ligneQuestions = new QHBoxLayout;
    ligneQuestions->setSpacing(0);
    ligneQuestions->addWidget(etiquette(QStringLiteral("Question :"), btnQuestion_[0]));
    ligneQuestions->addSpacing(4);
    for (QPushButton* b : btnQuestion_)
        ligneQuestions->addWidget(b);
    ligneQuestions->addStretch(1);
    droite->addSpacing(4);
    droite->addLayout(ligneQuestions);
    auto* gr = new QGridLayout;
    gr->setHorizontalSpacing(4);
    gr->setVerticalSpacing(3);
    gr->addWidget(etiquette(QStringLiteral("Question* :"), question_[0]), 0, 0);
    gr->addWidget(question_[0], 0, 1, 1, 4);
    gr->addWidget(etiquette(QStringLiteral("J     Poss."), juste_[0]), 1, 2, 1, 2);
    gr->addWidget(etiquette(QStringLiteral("Commentaire :"), question_[2]), 1, 4);
    for (int r = 0; r < NB_REPONSES; ++r) {
        const QString lib = QStringLiteral("Réponse ") + QString::number(r + 1) + (r < 2 ? QStringLiteral("* :") : QStringLiteral(" :"));
        gr->addWidget(etiquette(lib, question_[1 + 2 * r]), 2 + r, 0);
        gr->addWidget(question_[1 + 2 * r], 2 + r, 1);
        gr->addWidget(juste_[r], 2 + r, 2);
        gr->addWidget(possible_[r], 2 + r, 3);
        gr->addWidget(question_[2 + 2 * r], 2 + r, 4);
    }
    gr->setColumnStretch(1, 3);
    gr->setColumnStretch(4, 2);
    droite->addLayout(gr);
    auto* presse = new QHBoxLayout;
    presse->addWidget(couper_);
    presse->addWidget(copier_);
    presse->addWidget(coller_);
    presse->addStretch(1);
    droite->addLayout(presse);
    droite->addStretch(1);
    auto* actions = new QHBoxLayout;
    actions->addWidget(tester_);
    actions->addStretch(1);
    actions->addWidget(annuler_);
    actions->addWidget(enregistrer_);
    droite->addLayout(actions);

    racine->addLayout(gauche, 38);
    racine->addLayout(droite, 62);

    // Keyboard order: book, questionnaire, import, chapters, chapter fields,
    // questions, question boxes row by row, clipboard, actions.
    QList<QWidget*> ordre{meta_[0], meta_[1], meta_[2], meta_[3], meta_[12], meta_[13], niveau_, meta_[5],
                          parcourir_[0], parcourir_[1], supprimer_[0], meta_[14], parcourir_[6], parcourir_[7],
                          supprimer_[3], meta_[4], meta_[6], meta_[7], date_, meta_[8], meta_[9], meta_[10],
                          meta_[11], import_};
    for (QPushButton* b : btnChapitre_)
        ordre << b;
    ordre << chapitre_[0] << chapitre_[3] << chapitre_[1] << parcourir_[2] << parcourir_[3] << supprimer_[1]
          << chapitre_[2] << parcourir_[4] << parcourir_[5] << supprimer_[2];
    for (QPushButton* b : btnQuestion_)
        ordre << b;
    ordre << question_[0];
    for (int r = 0; r < NB_REPONSES; ++r)
        ordre << question_[1 + 2 * r] << juste_[r] << possible_[r] << question_[2 + 2 * r];
    ordre << couper_ << copier_ << coller_ << tester_ << annuler_ << enregistrer_;
    for (int i = 1; i < ordre.size(); ++i)
        setTabOrder(ordre[i - 1], ordre[i]);

    // --- Wiring.
    connect(niveau_, &QPushButton::clicked, this, &Editeur::basculeNiveaux);
    auto choisitNiveau = [this](QListWidgetItem* it) {
        if (!it)
            return;
        fixeTexte(meta_[13], it->text());
        niveaux_->hide();
        meta_[13]->setFocus();
    };
    connect(niveaux_, &QListWidget::itemClicked, this, choisitNiveau);
    connect(niveaux_, &QListWidget::itemActivated, this, choisitNiveau);
    connect(date_, &QPushButton::clicked, this, &Editeur::date);
    connect(couper_, &QPushButton::clicked, this, &Editeur::coupe);
    connect(copier_, &QPushButton::clicked, this, &Editeur::copie);
    connect(coller_, &QPushButton::clicked, this, &Editeur::colle);
    connect(tester_, &QPushButton::clicked, this, &Editeur::teste);
    connect(annuler_, &QPushButton::clicked, this, &Editeur::annuleEtQuitte);
    connect(enregistrer_, &QPushButton::clicked, this, &Editeur::enregistreEtQuitte);
    connect(import_, &QPushButton::clicked, this, &Editeur::importe);
}

bool Editeur::eventFilter(QObject* o, QEvent* e)
{
    // A click or the focus in any text box hides the level list.
    if ((e->type() == QEvent::FocusIn || e->type() == QEvent::MouseButtonPress) && niveaux_ && niveaux_->isVisible()
        && o != niveaux_)
        niveaux_->hide();
    return QDialog::eventFilter(o, e);
}

// ------------------------------------------------------------ current items

void Editeur::rendCourant(QPushButton* const* boutons, int n, int i)
{
    for (int k = 0; k < n; ++k)
        fond(boutons[k], k == i ? kCourant : kBlanc);
}

int Editeur::chapitreCourant() const
{
    for (int c = 0; c < NB_CHAPITRES; ++c)
        if (btnChapitre_[c]->palette().color(QPalette::Button) == kCourant)
            return c;
    return 0;
}

int Editeur::questionCourante() const
{
    for (int q = 0; q < NB_QUESTIONS; ++q)
        if (btnQuestion_[q]->palette().color(QPalette::Button) == kCourant)
            return q;
    return 0;
}

void Editeur::marqueChapitres()
{
    const Questionnaire q(texte_);
    const QIcon actif(resoutNom(ctx_.dossierRessources, QStringLiteral("Btn_actif.gif")));
    for (int c = 0; c < NB_CHAPITRES; ++c)
        btnChapitre_[c]->setIcon(q.chapitreExiste(c) ? actif : QIcon());
}

void Editeur::marqueQuestions()
{
    const Questionnaire q(texte_);
    const int c = chapitreCourant();
    const QIcon actif(resoutNom(ctx_.dossierRessources, QStringLiteral("Btn_actif.gif")));
    for (int k = 0; k < NB_QUESTIONS; ++k)
        btnQuestion_[k]->setIcon(q.questionExiste(c, k) ? actif : QIcon());
}

// ----------------------------------------------------------------- showing

void Editeur::colore(QLineEdit* champ)
{
    const bool present = !fichierDuTampon(ctx_, NomNu(champ->text())).isEmpty();
    QPalette p = champ->palette();
    p.setColor(QPalette::Text, present ? kBleuFichier : kRougeFichier);
    champ->setPalette(p);
}

void Editeur::montreMeta()
{
    for (int i = 0; i < NB_META; ++i) {
        const QString v = LitCle(cleOuvrage(TagMeta(i)), texte_);
        fixeTexte(meta_[i], estMulti(i) ? barresEnSauts(v) : v);
    }
    colore(static_cast<QLineEdit*>(meta_[5]));
}

void Editeur::montreChapitre()
{
    const int c = chapitreCourant();
    for (int i = 0; i < NB_CHAMPS_CHAPITRE; ++i)
        fixeTexte(chapitre_[i], LitCle(cleChapitre(c, TagChapitre(i)), texte_));
    colore(chapitre_[1]);
    colore(chapitre_[2]);
}

void Editeur::videQuestion()
{
    for (QPlainTextEdit* p : question_)
        p->clear();
    for (int r = 0; r < NB_REPONSES; ++r) {
        juste_[r]->setChecked(false);
        possible_[r]->setChecked(false);
    }
}

void Editeur::remplitCase(int i, const QString& valeur)
{
    QString v = valeur;
    if (i % 2 == 1) {
        bool j = false, p = false;
        v = sansDrapeaux(v, j, p);
        const int r = (i - 1) / 2;
        juste_[r]->setChecked(j);
        possible_[r]->setChecked(p);
    }
    ChargeSaisie(question_[i], barresEnSauts(v));
}

void Editeur::montreQuestion()
{
    videQuestion();
    const int c = chapitreCourant();
    const int q = questionCourante();
    for (int i = 0; i < NB_CASES_QUESTION; ++i)
        remplitCase(i, LitCle(cleQuestion(c, q, TagQuestion(i)), texte_));
}

QString Editeur::valeurCase(int i) const
{
    return sautsEnBarres(question_[i]->toPlainText());
}

// ----------------------------------------------------------------- storing

void Editeur::enregistreMeta()
{
    for (int i = 0; i < NB_META; ++i) {
        QString t = sautsEnBarres(texteDe(meta_[i]));
        if (metaFichier(i))
            t = NomNu(t);
        texte_ = EcritCle(cleOuvrage(TagMeta(i)), texte_, NormaliseTexte(t));
    }
}

void Editeur::enregistreChapitre()
{
    const int c = chapitreCourant();
    for (int i = 0; i < NB_CHAMPS_CHAPITRE; ++i) {
        QString t = chapitre_[i]->text();
        if (i == 1 || i == 2)
            t = NomNu(t);
        texte_ = EcritCle(cleChapitre(c, TagChapitre(i)), texte_, NormaliseTexte(t));
    }
}

void Editeur::enregistreQuestion()
{
    const int c = chapitreCourant();
    const int q = questionCourante();
    for (QPlainTextEdit* p : question_) {
        const QString n = NormaliseTexte(p->toPlainText());
        if (n != p->toPlainText())
            ChargeSaisie(p, n);
    }
    bool coche = false;
    bool vide = question_[0]->toPlainText().isEmpty();
    for (int i = 0; i < NB_CASES_QUESTION; ++i) {
        QString v = valeurCase(i);
        if (i % 2 == 1) {
            const int r = (i - 1) / 2;
            vide = vide && v.isEmpty();
            if (juste_[r]->isChecked()) {
                v = QStringLiteral("j|") + v;
                coche = true;
            }
            if (possible_[r]->isChecked()) {
                v = QStringLiteral("p|") + v;
                coche = true;
            }
        }
        texte_ = EcritCle(cleQuestion(c, q, TagQuestion(i)), texte_, v);
    }
    if (!coche && !vide)
        ui().message(this, windowTitle(), kAucuneCoche, Icone::Information, Boutons::Ok);
}

// --------------------------------------------------------------- selection

void Editeur::choisitChapitre(int c)
{
    if (c < 0 || c >= NB_CHAPITRES)
        return;
    enregistreQuestion();
    enregistreChapitre();
    rendCourant(btnChapitre_, NB_CHAPITRES, c);
    marqueChapitres();
    montreChapitre();
    rendCourant(btnQuestion_, NB_QUESTIONS, 0);
    marqueQuestions();
    montreQuestion();
}

void Editeur::choisitQuestion(int q)
{
    if (q < 0 || q >= NB_QUESTIONS)
        return;
    enregistreQuestion();
    rendCourant(btnQuestion_, NB_QUESTIONS, q);
    marqueQuestions();
    montreQuestion();
}

// ------------------------------------------------------------- small tools

void Editeur::basculeNiveaux()
{
    if (niveaux_->isVisible()) {
        niveaux_->hide();
        return;
    }
    const QString v = texteDe(meta_[13]);
    niveaux_->clearSelection();
    for (int i = 0; i < niveaux_->count(); ++i)
        if (!v.isEmpty() && niveaux_->item(i)->text() == v)
            niveaux_->setCurrentRow(i);
    const QPoint bas = niveau_->mapTo(this, QPoint(niveau_->width(), niveau_->height()));
    const int largeur = 180;
    const int hauteur = std::min(260, height() - bas.y() - 4);
    niveaux_->setGeometry(std::max(0, bas.x() - largeur), bas.y(), largeur, std::max(60, hauteur));
    niveaux_->show();
    niveaux_->raise();
    niveaux_->setFocus();
}

void Editeur::date()
{
    fixeTexte(meta_[7], QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
}

QLineEdit* Editeur::champFichier(int i) const
{
    switch (i / 2) {
    case 0:
        return static_cast<QLineEdit*>(meta_[5]);
    case 1:
        return chapitre_[1];
    case 2:
        return chapitre_[2];
    default:
        return static_cast<QLineEdit*>(meta_[14]);
    }
}

void Editeur::parcourir(int i)
{
    if (i < 0 || i > 7)
        return;
    QLineEdit* champ = champFichier(i);
    const bool document = i >= 6;
    QString depart = ctx_.dossierTampon;
    QString titre = QStringLiteral("Le fichier se trouve dans le tampon du questionnaire.");
    if (i == 1 || i == 3 || i == 5) {
        if (!champ->text().isEmpty()) {
            titre = QStringLiteral("Le fichier se trouve dejà dans le tampon du questionnaire.");
        } else {
            titre = QStringLiteral("Le fichier sera copiée dans le tampon du questionnaire.");
            const QString source = LitCleFichier(QStringLiteral("[source_image]"), ctx_.cheminParam());
            depart = source.isEmpty() ? ctx_.dossierDocuments : source;
        }
    }
    const QString choisi = ui().choisitFichier(this, titre, depart, document ? kFiltreDocument : kFiltreImages);
    if (choisi.isEmpty())
        return;
    const QString dossier = dossierDe(choisi);
    const QString nom = NomNu(choisi);
    if (nom.isEmpty() || !QFileInfo(choisi).isFile())
        return;
    // A picture field takes only a file that reads as a picture.
    if (!document && !QImageReader(choisi).canRead()) {
        ui().message(this, windowTitle(),
                     QStringLiteral("Le fichier ") + nom
                         + QStringLiteral(" n'est pas une image lisible (BMP, JPEG ou GIF).\nIl n'a pas été ajouté au "
                                          "questionnaire."),
                     Icone::Avertissement, Boutons::Ok);
        return;
    }
    if (!memeDossier(dossier, ctx_.dossierTampon)) {
        if (!copieDansTampon(choisi, ctx_.dossierTampon, nom)) {
            ui().message(this, windowTitle(),
                         QStringLiteral("Le fichier ") + nom
                             + QStringLiteral(" n'a pas pu être copié dans le tampon du questionnaire."),
                         Icone::Erreur, Boutons::Ok);
            return;
        }
        QString param = ChargeFichier(ctx_.cheminParam());
        param = EcritCle(QStringLiteral("[source_image]"), param, dossier);
        SauveEnregistrement(ctx_.cheminParam(), param);
    }
    champ->setText(nom);
    enregistreMeta();
    enregistreChapitre();
    montreMeta();
    montreChapitre();
}

void Editeur::supprimeFichier(int i)
{
    if (i < 0 || i > 3)
        return;
    QLineEdit* champ = champFichier(i * 2);
    const QString avant = champ->text();
    champ->clear();
    if (avant.isEmpty()) {
        enregistreMeta();
        enregistreChapitre();
        return;
    }
    const Reponse r = ui().message(this, windowTitle(),
                                   QStringLiteral("On supprime également le fichier\n") + avant
                                       + QStringLiteral("\ndans le dossier du questionnaire ?"),
                                   Icone::Question, Boutons::OuiNonAnnuler);
    if (r == Reponse::Annuler) {
        champ->setText(avant);
        return;
    }
    if (r == Reponse::Oui) {
        const QString f = fichierDuTampon(ctx_, NomNu(avant));
        if (!f.isEmpty() && !QFile::remove(f))
            ui().message(this, windowTitle(),
                         QStringLiteral("Le fichier ") + NomNu(avant) + QStringLiteral(" n'a pas pu être supprimé."),
                         Icone::Erreur, Boutons::Ok);
    }
    enregistreMeta();
    enregistreChapitre();
    montreMeta();
    montreChapitre();
}

// --------------------------------------------------------------- clipboard

void Editeur::copie()
{
    QString param = ChargeFichier(ctx_.cheminParam());
    for (int i = 0; i < NB_CASES_QUESTION; ++i) {
        QString v = valeurCase(i);
        if (i % 2 == 1) {
            const int r = (i - 1) / 2;
            if (juste_[r]->isChecked())
                v = QStringLiteral("j|") + v;
            if (possible_[r]->isChecked())
                v = QStringLiteral("p|") + v;
        }
        param = EcritCle(QLatin1Char('[') + TagQuestion(i) + QLatin1Char(']'), param, v);
    }
    SauveEnregistrement(ctx_.cheminParam(), param);
    fond(coller_, kPretACopier);
}

void Editeur::coupe()
{
    copie();
    videQuestion();
    enregistreQuestion();
    marqueQuestions();
}

void Editeur::colle()
{
    const QString param = ChargeFichier(ctx_.cheminParam());
    if (!question_[0]->toPlainText().isEmpty()) {
        if (ui().message(this, windowTitle(), kEcraser, Icone::Question, Boutons::OuiNonDefautNon) != Reponse::Oui)
            return;
    }
    videQuestion();
    for (int i = 0; i < NB_CASES_QUESTION; ++i)
        remplitCase(i, LitCle(QLatin1Char('[') + TagQuestion(i) + QLatin1Char(']'), param));
    enregistreQuestion();
    marqueQuestions();
    fond(coller_, kBlanc);
}

// ----------------------------------------------------------------- actions

QString Editeur::archive() const
{
    return nomArchiveDe(windowTitle());
}

void Editeur::teste()
{
    enregistreMeta();
    enregistreChapitre();
    enregistreQuestion();
    marqueChapitres();
    marqueQuestions();
    QDir().mkpath(ctx_.dossierTampon);
    if (!SauveEnregistrement(ctx_.dossierTampon + QStringLiteral("questions.txt"), texte_)) {
        ui().message(this, windowTitle(),
                     QStringLiteral("Le questionnaire n'a pas pu être écrit dans le dossier tampon :\n")
                         + ctx_.dossierTampon,
                     Icone::Erreur, Boutons::Ok);
        return;
    }
    const QString a = archive();
    const QString avant = ctx_.transfert;
    ctx_.transfert = QStringLiteral("[_NOM]") + a + CRLF + QStringLiteral("[FC]3") + deuxChiffres(chapitreCourant())
        + a + CRLF + QStringLiteral("[LIMITE]000");
    if (ctx_.fenetres.interrogation)
        ctx_.fenetres.interrogation(ctx_, this);
    // Nothing of the trial is kept.
    ctx_.transfert = avant;
}

void Editeur::enregistreEtQuitte()
{
    enregistreMeta();
    enregistreChapitre();
    enregistreQuestion();
    QDir().mkpath(ctx_.dossierTampon);
    if (!SauveEnregistrement(ctx_.dossierTampon + QStringLiteral("questions.txt"), texte_)) {
        // The editor stays open: nothing typed is lost.
        ui().message(this, windowTitle(),
                     QStringLiteral("Le questionnaire n'a pas pu être écrit dans le dossier tampon :\n")
                         + ctx_.dossierTampon,
                     Icone::Erreur, Boutons::Ok);
        return;
    }
    accept();
}

void Editeur::annuleEtQuitte()
{
    VideDossier(ctx_.dossierTampon);
    reject();
}

// ------------------------------------------------------------------ import

void Editeur::importe()
{
    import_->setEnabled(false);
    Sablier sablier;
    ui().evenements();
    texte_.clear();
    for (QWidget* w : meta_)
        fixeTexte(w, QString());
    for (QLineEdit* l : chapitre_)
        l->clear();
    videQuestion();

    const QString source = LitCleFichier(QStringLiteral("[source_import]"), ctx_.cheminParam());
    const QString choisi = ui().choisitDossier(this, QStringLiteral("Choisissez un dossier de questions OKA"),
                                               source.isEmpty() ? QDir::rootPath() : source);
    if (choisi.isEmpty())
        return;
    QString dossier = normaliseSeparateurs(choisi);
    QString nom;
    if (!dossier.endsWith(QLatin1Char('/'))) {
        nom = dossier.section(QLatin1Char('/'), -1);
        dossier += QLatin1Char('/');
    }
    {
        QString param = ChargeFichier(ctx_.cheminParam());
        param = EcritCle(QStringLiteral("[source_import]"), param, dossier);
        SauveEnregistrement(ctx_.cheminParam(), param);
    }

    const QuestionnaireAncien a = LitAncienFormat(dossier, nom);
    if (!a.descriptionTrouvee && a.chapitres.isEmpty() && a.images.isEmpty()) {
        ui().message(this, windowTitle(),
                     QStringLiteral("Ce dossier ne contient pas de questionnaire de l'ancienne version :\n") + dossier,
                     Icone::Avertissement, Boutons::Ok);
    }
    if (a.descriptionTrouvee) {
        fixeTexte(meta_[0], a.titre);
        fixeTexte(meta_[4], barresEnSauts(NormaliseTexte(sautsEnBarres(a.descriptif))));
    }

    rendCourant(btnChapitre_, NB_CHAPITRES, 0);
    for (int i = 0; i < a.chapitres.size(); ++i) {
        const ChapitreAncien& ch = a.chapitres[i];
        ChargeSaisie(chapitre_[0], NormaliseTexte(ch.titre));
        if (!ch.nombreLisible)
            ui().message(this, windowTitle(), QStringLiteral("Problème sur le chapitre ") + QString::number(i),
                         Icone::Avertissement, Boutons::Ok);
        rendCourant(btnQuestion_, NB_QUESTIONS, 0);
        for (int j = 0; j < ch.questions.size(); ++j) {
            const QuestionAncienne& q = ch.questions[j];
            ChargeSaisie(question_[0], NormaliseTexte(q.texte));
            for (int k = 0; k < q.reponses.size(); ++k)
                ChargeSaisie(question_[1 + 2 * k], NormaliseTexte(q.reponses[k]));
            if (q.juste >= 1 && q.juste <= NB_REPONSES)
                juste_[q.juste - 1]->setChecked(true);
            enregistreQuestion();
            if (j + 1 < NB_QUESTIONS)
                rendCourant(btnQuestion_, NB_QUESTIONS, j + 1);
            videQuestion();
        }
        if (ch.tronque)
            ui().message(this, windowTitle(),
                         QStringLiteral("Le chapitre ") + ch.fichier
                             + QStringLiteral(" contient plus que l'éditeur ne peut garder (10 questions, 5 réponses, "
                                              "réponse juste de 1 à 5) : seul ce qui tient a été importé."),
                         Icone::Avertissement, Boutons::Ok);
        if (ch.texteNonTermine)
            ui().message(this, windowTitle(),
                         QStringLiteral("Dans le chapitre ") + ch.fichier
                             + QStringLiteral(", un texte entre guillemets n'est pas fermé : la fin du fichier a été "
                                              "prise comme texte."),
                         Icone::Avertissement, Boutons::Ok);
        if (i == NB_CHAPITRES - 1) {
            ui().message(this, windowTitle(), QStringLiteral("L'importation est limitée à 25 chapitres"),
                         Icone::Avertissement, Boutons::Ok);
            break;
        }
        enregistreChapitre();
        rendCourant(btnChapitre_, NB_CHAPITRES, i + 1);
        for (QLineEdit* l : chapitre_)
            l->clear();
    }

    for (const ImageAncienne& im : a.images) {
        const QString nomImage = NomNu(im.fichier);
        if (nomImage.isEmpty() || !copieDansTampon(dossier + nomImage, ctx_.dossierTampon, nomImage))
            continue;
        if (im.chapitre < 0) {
            fixeTexte(meta_[5], nomImage);
        } else if (im.chapitre < NB_CHAPITRES) {
            texte_ = EcritCle(cleChapitre(im.chapitre, tag::imagefin), texte_, NormaliseTexte(nomImage));
            if (im.chapitre == chapitreCourant())
                chapitre_[2]->setText(nomImage);
        }
    }
    // The pictures were copied into the buffer: the file fields say so
    // (the cover here, the chapters' fields when chapter 1 is shown).
    oublieListage(ctx_.dossierTampon);
    colore(static_cast<QLineEdit*>(meta_[5]));
    choisitChapitre(0);
    ui().evenements();
}

} // namespace oka

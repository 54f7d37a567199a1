#include "InteractionTest.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace oka::test {

namespace {
const char* nomIcone(Icone i)
{
    switch (i) {
    case Icone::Aucune: return "aucune";
    case Icone::Information: return "information";
    case Icone::Question: return "question";
    case Icone::Avertissement: return "avertissement";
    case Icone::Erreur: return "erreur";
    }
    return "?";
}
} // namespace

InteractionTest::InteractionTest()
{
    precedente_ = Interaction::installe(this);
}

InteractionTest::~InteractionTest()
{
    Interaction::installe(precedente_);
    for (const Attente& a : attentes_) {
        ADD_FAILURE() << "attendu mais jamais montré (" << a.genre.toStdString()
                      << ") : " << a.texte.toStdString();
    }
}

InteractionTest& InteractionTest::attendMessage(const QString& texte, Reponse reponse)
{
    Attente a;
    a.genre = QStringLiteral("message");
    a.texte = texte;
    a.reponse = reponse;
    attentes_.append(a);
    return *this;
}

InteractionTest& InteractionTest::attendMessage(const QString& titre, const QString& texte,
                                                Icone icone, Boutons boutons, Reponse reponse)
{
    Attente a;
    a.genre = QStringLiteral("message");
    a.titre = titre;
    a.titreVerifie = true;
    a.texte = texte;
    a.icone = icone;
    a.iconeVerifiee = true;
    a.boutons = boutons;
    a.boutonsVerifies = true;
    a.reponse = reponse;
    attentes_.append(a);
    return *this;
}

InteractionTest& InteractionTest::attendSaisie(const QString& invite, const QString& valeur,
                                               bool annule)
{
    Attente a;
    a.genre = QStringLiteral("saisie");
    a.texte = invite;
    a.valeur = valeur;
    a.annule = annule;
    attentes_.append(a);
    return *this;
}

InteractionTest& InteractionTest::attendFichier(const QString& chemin)
{
    Attente a;
    a.genre = QStringLiteral("fichier");
    a.valeur = chemin;
    attentes_.append(a);
    return *this;
}

InteractionTest& InteractionTest::attendDossier(const QString& chemin)
{
    Attente a;
    a.genre = QStringLiteral("dossier");
    a.valeur = chemin;
    attentes_.append(a);
    return *this;
}

InteractionTest& InteractionTest::codeLancement(int code)
{
    codeLancement_ = code;
    return *this;
}

void InteractionTest::pilote(const QString& nomFenetre, Pilote p)
{
    pilotes_[nomFenetre] = std::move(p);
}

void InteractionTest::retirePilote(const QString& nomFenetre)
{
    pilotes_.remove(nomFenetre);
}

QStringList InteractionTest::messages() const
{
    QStringList l;
    for (const Appel& a : appels_)
        if (a.genre == QLatin1String("message"))
            l << a.texte;
    return l;
}

QStringList InteractionTest::lancements() const
{
    QStringList l;
    for (const Appel& a : appels_)
        if (a.genre == QLatin1String("lance"))
            l << a.texte;
    return l;
}

bool InteractionTest::resteAttentes() const
{
    return !attentes_.isEmpty();
}

InteractionTest::Attente InteractionTest::prochaine(const QString& genre, const QString& description)
{
    if (attentes_.isEmpty() || attentes_.first().genre != genre) {
        ADD_FAILURE() << "appel inattendu (" << genre.toStdString()
                      << ") : " << description.toStdString()
                      << (attentes_.isEmpty() ? std::string(" [aucune attente]")
                                              : " [attendu : " + attentes_.first().genre.toStdString()
                                                    + " " + attentes_.first().texte.toStdString() + "]");
        Attente a;
        a.genre = genre;
        a.reponse = Reponse::Annuler;
        a.annule = true;
        return a;
    }
    return attentes_.takeFirst();
}

Reponse InteractionTest::message(QWidget*, const QString& titre, const QString& texte, Icone icone,
                                 Boutons boutons)
{
    appels_.append({QStringLiteral("message"), titre, texte, icone, boutons});
    Attente a = prochaine(QStringLiteral("message"), texte);
    if (!a.texte.isNull() && a.genre == QLatin1String("message")) {
        EXPECT_EQ(texte.toStdString(), a.texte.toStdString());
        if (a.titreVerifie) {
            EXPECT_EQ(titre.toStdString(), a.titre.toStdString()) << "titre de : " << texte.toStdString();
        }
        if (a.iconeVerifiee) {
            EXPECT_STREQ(nomIcone(icone), nomIcone(a.icone)) << "icône de : " << texte.toStdString();
        }
        if (a.boutonsVerifies) {
            EXPECT_EQ(int(boutons), int(a.boutons)) << "boutons de : " << texte.toStdString();
        }
    }
    return a.reponse;
}

bool InteractionTest::saisie(QWidget*, const QString& titre, const QString& invite, QString& valeur,
                             bool)
{
    appels_.append({QStringLiteral("saisie"), titre, invite});
    Attente a = prochaine(QStringLiteral("saisie"), invite);
    if (!a.texte.isNull()) {
        EXPECT_EQ(invite.toStdString(), a.texte.toStdString());
    }
    if (a.annule)
        return false;
    valeur = a.valeur;
    return true;
}

QString InteractionTest::choisitFichier(QWidget*, const QString& titre, const QString& dossierInitial,
                                        const QString&)
{
    appels_.append({QStringLiteral("fichier"), titre, dossierInitial});
    return prochaine(QStringLiteral("fichier"), titre).valeur;
}

QString InteractionTest::choisitDossier(QWidget*, const QString& titre, const QString& dossierInitial)
{
    appels_.append({QStringLiteral("dossier"), titre, dossierInitial});
    return prochaine(QStringLiteral("dossier"), titre).valeur;
}

int InteractionTest::lance(const QString& cible)
{
    appels_.append({QStringLiteral("lance"), QString(), cible});
    return codeLancement_;
}

void InteractionTest::sablier(bool actif)
{
    sablier_ += actif ? 1 : -1;
}

void InteractionTest::evenements()
{
    QCoreApplication::processEvents();
}

int InteractionTest::ouvreModal(QDialog* fenetre)
{
    const QString nom = fenetre->objectName();
    appels_.append({QStringLiteral("modal"), fenetre->windowTitle(), nom});
    auto it = pilotes_.find(nom);
    if (it == pilotes_.end()) {
        ADD_FAILURE() << "fenêtre modale ouverte sans pilote : " << nom.toStdString();
        return QDialog::Rejected;
    }
    Pilote p = it.value();
    fenetre->setResult(QDialog::Rejected);
    fenetre->show();
    QCoreApplication::processEvents();
    p(fenetre);
    if (fenetre->isVisible())
        fenetre->done(QDialog::Rejected);
    return fenetre->result();
}

void InteractionTest::montre(QWidget* fenetre)
{
    appels_.append({QStringLiteral("montre"), fenetre->windowTitle(), fenetre->objectName()});
    fenetre->show();
}

} // namespace oka::test

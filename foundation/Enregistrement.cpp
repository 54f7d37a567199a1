#include "Enregistrement.h"

#include "Fichiers.h"
#include "Interaction.h"
#include "Partage.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>

#include <cerrno>

namespace oka {

const QString kDisquePleinSauvegarde = QStringLiteral(
    "Le disque est plein : les modifications n'ont pas pu être enregistrées.\n"
    "Libérez de la place sur le disque, puis répondez Oui pour tenter une nouvelle sauvegarde.");

namespace {

// The file's actual name on disk, matched without regard to case.
QString surDisque(const QString& chemin)
{
    const int p = chemin.lastIndexOf(QLatin1Char('/'));
    if (p < 0)
        return chemin;
    return resoutNom(chemin.left(p + 1), chemin.mid(p + 1));
}

QString sansBlancs(const QString& v)
{
    qsizetype debut = 0;
    qsizetype fin = v.size();
    while (debut < fin && v[debut] == QLatin1Char(' '))
        ++debut;
    while (fin > debut && v[fin - 1] == QLatin1Char(' '))
        --fin;
    return v.mid(debut, fin - debut);
}

bool cleBienFormee(const QString& cle)
{
    return cle.startsWith(QLatin1Char('[')) && cle.endsWith(QLatin1Char(']'));
}

} // namespace

QString LitCle(const QString& cle, const QString& texte)
{
    if (!cleBienFormee(cle)) {
        ui().message(nullptr, QStringLiteral("Débogage programme."),
                     QStringLiteral("Attention : Erreur dans la clé ") + cle + QLatin1Char('\n')
                         + QStringLiteral("Le programme va néanmoins continuer."),
                     Icone::Avertissement, Boutons::Ok);
    }
    if (cle.isEmpty())
        return QString();
    const qsizetype p = texte.indexOf(cle);
    if (p < 0)
        return QString();
    const qsizetype debut = p + cle.size();
    qsizetype fin = texte.indexOf(CRLF, debut);
    if (fin < 0)
        fin = texte.size();   // the text is read as if it ended with CR LF
    return sansBlancs(texte.mid(debut, fin - debut));
}

QString EcritCle(const QString& cle, const QString& texte, const QString& valeur)
{
    QString t = texte;
    if (!t.endsWith(CRLF))
        t += CRLF;
    const qsizetype p = cle.isEmpty() ? -1 : t.indexOf(cle);
    if (p < 0)
        return t + cle + valeur + CRLF;
    const qsizetype debut = p + cle.size();
    const qsizetype fin = t.indexOf(CRLF, debut);
    return t.left(debut) + valeur + t.mid(fin);
}

QString TexteEnregistrement(const QByteArray& octets)
{
    const QString brut = depuis1252(octets);
    // Already in the in-memory form (every line ended by CR LF, as the
    // program writes files): nothing to rebuild.
    {
        bool forme = brut.isEmpty() || brut.endsWith(CRLF);
        const QChar* c = brut.constData();
        const qsizetype n = brut.size();
        for (qsizetype i = 0; forme && i < n; ++i) {
            if (c[i] == QLatin1Char('\r'))
                forme = i + 1 < n && c[i + 1] == QLatin1Char('\n') && (++i, true);
            else if (c[i] == QLatin1Char('\n'))
                forme = false;
        }
        if (forme)
            return brut;
    }
    QString r;
    r.reserve(brut.size() + brut.size() / 16 + 2);
    qsizetype debut = 0;
    const qsizetype n = brut.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = brut[i];
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            r.append(QStringView(brut).mid(debut, i - debut));
            r.append(CRLF);
            if (c == QLatin1Char('\r') && i + 1 < n && brut[i + 1] == QLatin1Char('\n'))
                ++i;
            debut = i + 1;
        }
    }
    if (debut < n) {
        r.append(QStringView(brut).mid(debut));
        r.append(CRLF);
    }
    return r;
}

QString ChargeFichier(const QString& chemin)
{
    QString t;
    ChargeEnregistrement(chemin, t);
    return t;
}

bool ChargeEnregistrement(const QString& chemin, QString& texte)
{
    // One open of the name as given (no look before it); another spelling
    // is looked for only when that name is not there.
    QByteArray octets;
    if (!litOctetsSansCasse(chemin, octets)) {
        texte.clear();
        return false;
    }
    texte = TexteEnregistrement(octets);
    return true;
}

bool EcritFichier(const QString& chemin, const QString& texte)
{
    return ecritOctetsAtomique(surDisque(chemin), vers1252(texte));
}

QStringList lignesTriees(const QString& texte)
{
    QString t = texte;
    if (!t.endsWith(CRLF))
        t += CRLF;
    QStringList gardees;
    qsizetype pos = 0;
    while (t.size() - pos > 2) {
        qsizetype fin = t.indexOf(CRLF, pos);
        if (fin < 0)
            fin = t.size();
        const QString ligne = t.mid(pos, fin - pos);
        pos = fin + 2;
        const qsizetype crochet = ligne.indexOf(QLatin1Char(']'));
        if (crochet < 0) {
            if (!ligne.isEmpty())
                gardees << ligne;
        } else if (crochet + 1 < ligne.size()) {
            gardees << ligne;
        }
    }
    trieListe(gardees);
    return gardees;
}

bool SauveEnregistrement(const QString& chemin, const QString& texte)
{
    const QStringList lignes = lignesTriees(texte);
    QString sortie;
    for (const QString& l : lignes)
        sortie += l + CRLF;
    const QString cible = surDisque(chemin);
    const QByteArray octets = vers1252(sortie);
    if (ecritOctetsAtomique(cible, octets))
        return true;
    // The cause read from the failing call itself: a full disk is not a busy
    // network, and trying again at once would only fail again.
    const bool plein = disquePlein(derniereErreurEcriture());
    // A link refused (already reported) or a folder this account may not
    // write to is not a passing trouble of the network: nothing to try again.
    if (!plein && !ecritureEssayable(cible))
        return false;
    const Reponse r = plein
        ? ui().message(nullptr, QStringLiteral("Disque plein."), kDisquePleinSauvegarde, Icone::Avertissement,
                       Boutons::OuiNon)
        : ui().message(
              nullptr, QStringLiteral("Problème temporaire réseau."),
              QStringLiteral("Le réseau est occupé. Voulez-vous tenter une nouvelle sauvegarde des modifications ?"),
              Icone::Avertissement, Boutons::OuiNon);
    if (r != Reponse::Oui)
        return false;
    return ecritOctetsAtomique(cible, octets);
}

QString LitCleFichier(const QString& cle, const QString& chemin)
{
    return LitCle(cle, ChargeFichier(chemin));
}

bool FichierExiste(const QString& chemin)
{
    // One open (and the type from it): no look at the path before.
    return fichierLisible(surDisque(chemin));
}

bool DossierExiste(const QString& chemin)
{
    return estDossier(chemin);
}

QString CauseEchecEcriture()
{
    const int e = derniereErreurEcriture();
    if (disquePlein(e))
        return QStringLiteral("Le disque est plein : il faut libérer de la place sur le disque");
    switch (e) {
    case EROFS: return QStringLiteral("Le dossier de l'établissement est protégé en écriture");
    case EACCES:
    case EPERM: return QStringLiteral("Ce poste n'a pas le droit d'écrire dans le dossier de l'établissement");
    default: return QStringLiteral("Vérifiez que le dossier de l'établissement est accessible");
    }
}

QString ChampListe(const QString& texte, int n)
{
    if (!texte.contains(QLatin1Char('|')))
        return texte;
    const QStringList champs = texte.split(QLatin1Char('|'));
    if (n < 1 || n > champs.size())
        return QString();
    return champs[n - 1];
}

int CompteOccurrences(const QString& texte, const QString& cherche)
{
    if (cherche.isEmpty())
        return 0;
    int n = 0;
    qsizetype p = texte.indexOf(cherche);
    while (p >= 0) {
        ++n;
        p = texte.indexOf(cherche, p + 1);
    }
    return n;
}

QString CadreGauche(const QString& texte, int largeur)
{
    if (texte.size() >= largeur)
        return texte.left(largeur);
    return texte + QString(largeur - texte.size(), QLatin1Char(' '));
}

QString CadreDroite(const QString& texte, int largeur)
{
    if (texte.size() > largeur)
        return QString(largeur, QLatin1Char('#'));
    return QString(largeur - texte.size(), QLatin1Char(' ')) + texte;
}

int ChercheDansListe(QWidget* controle, const QString& texte, bool prefixe, int depart)
{
    if (!controle)
        return -1;
    QStringList items;
    if (auto* l = qobject_cast<QListWidget*>(controle)) {
        for (int i = 0; i < l->count(); ++i)
            items << l->item(i)->text();
    } else if (auto* c = qobject_cast<QComboBox*>(controle)) {
        for (int i = 0; i < c->count(); ++i)
            items << c->itemText(i);
    } else {
        Q_ASSERT_X(false, "ChercheDansListe", "ni liste ni liste déroulante");
        return -1;
    }
    const int n = items.size();
    if (n == 0)
        return -1;
    const int premier = (depart < 0 || depart >= n) ? 0 : depart + 1;
    for (int k = 0; k < n; ++k) {
        const int i = (premier + k) % n;
        const bool ok = prefixe ? items[i].startsWith(texte, Qt::CaseInsensitive)
                                : items[i].compare(texte, Qt::CaseInsensitive) == 0;
        if (ok)
            return i;
    }
    return -1;
}

QString barresEnLignes(const QString& texte)
{
    QString t = texte;
    t.replace(QLatin1Char('|'), CRLF);
    return t;
}

QString lignesEnBarres(const QString& texte)
{
    QString t = texte;
    t.replace(CRLF, QStringLiteral("|"));
    return t;
}

QString barresEnSautsAffichage(const QString& texte)
{
    QString t = texte;
    t.replace(QLatin1Char('|'), QLatin1Char('\n'));
    return t;
}

} // namespace oka

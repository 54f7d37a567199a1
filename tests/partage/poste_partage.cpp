// One workstation of the shared-establishment tests, as a process of its own.
//
//   poste_partage postes APPLICATION ETABLISSEMENT TAMPON NUMERO DEPART FIN
//     From DEPART until FIN (ms since the epoch), over group 01 of the shared
//     establishment folder, with its own buffer folder: fills the grid
//     (reading every record), reserves the first free slot (at the same
//     instants as the other workstations, every 20 ms, so that they meet),
//     names the pupil later or gives the slot up, signs its pupils in and
//     records their result entries with the recording code of the work
//     button, and now and then deletes a pupil (the slot is free again). Workstation 0 also renames its pupils and saves the group
//     through the real group window. At most four pupils per workstation.
//     Prints one line per event, as it happens:
//       reserve S T (T: ms, taken once the slot is reserved)
//       libere S T (T: taken before the record is deleted)
//       nomme S NOM | resultat S DETAIL | groupe NOM
//       illisible WHAT | message TEXT | tient S (still reserved at the end) | fin N
//
//   poste_partage bascule DOSSIER ABSENT PERIODE
//     Renames DOSSIER to ABSENT and back every PERIODE microseconds until
//     stdin closes: a share that keeps vanishing. "p" on stdin pauses with
//     the folder in place (answers "pause"), "r" resumes.
#include "Contexte.h"
#include "Enregistrement.h"
#include "Fichiers.h"
#include "Gestion_Groupe.h"
#include "Groupes.h"
#include "Interaction.h"
#include "Notation.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMap>
#include <QRandomGenerator>
#include <QSet>
#include <QThread>

#include <cstdio>
#include <poll.h>
#include <unistd.h>

using namespace oka;

namespace {

void dit(const QString& ligne)
{
    std::fputs(ligne.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// Every message box is reported; "saved" is the only one expected.
class InteractionPoste : public Interaction {
public:
    QStringList messages;
    Reponse message(QWidget*, const QString&, const QString& texte, Icone, Boutons b) override
    {
        messages << texte;
        if (texte != QStringLiteral("Modifications enregistrées !"))
            dit(QStringLiteral("message ") + QString(texte).replace(QLatin1Char('\n'), QLatin1Char(' ')));
        return b == Boutons::Ok ? Reponse::Ok : b == Boutons::OkAnnuler ? Reponse::Annuler : Reponse::Non;
    }
    bool saisie(QWidget*, const QString&, const QString&, QString&, bool) override { return false; }
    QString choisitFichier(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
    QString choisitDossier(QWidget*, const QString&, const QString&) override { return {}; }
    int lance(const QString&) override { return 2; }
    void sablier(bool) override {}
    void evenements() override {}
    int ouvreModal(QDialog*) override { return 0; }
    void montre(QWidget*) override {}
};

qint64 maintenant() { return QDateTime::currentMSecsSinceEpoch(); }

// Waits for the next instant shared by every workstation.
void attendTop(qint64 pas)
{
    const qint64 top = (maintenant() / pas + 1) * pas;
    while (maintenant() < top - 2)
        QThread::usleep(500);
    while (maintenant() < top)
        ;
}

constexpr int GROUPE = 1;

int postes(const QStringList& a)
{
    Contexte ctx;
    ctx.fixeDossierApplication(a[2]);
    ctx.dossierEtablissement = a[3];
    ctx.dossierTampon = a[4];
    const int numero = a[5].toInt();
    const qint64 depart = a[6].toLongLong();
    const qint64 fin = a[7].toLongLong();
    InteractionPoste seam;
    Interaction::installe(&seam);
    QRandomGenerator hasard(quint32(1000 + numero));

    QMap<int, QString> eleves;   // named pupils of this workstation
    QSet<int> tenus;             // slots reserved, name not typed yet
    int operations = 0;
    int noms = 0;
    int resultats = 0;
    while (maintenant() < depart)
        QThread::usleep(1000);

    while (maintenant() < fin) {
        ++operations;
        // The grid: the group, then every slot's record.
        const Groupe g = ChargeGroupe(ctx, GROUPE);
        const QString tg = ChargeFichier(CheminGroupe(ctx, GROUPE));
        if (LitCle(QStringLiteral("[NOM]"), tg).isEmpty() || LitCle(QStringLiteral("[NBP]"), tg).size() != 3)
            dit(QStringLiteral("illisible groupe (%1 caractères)").arg(tg.size()));
        QList<int> libres;
        for (int s = 0; s <= DERNIER_EMPLACEMENT; ++s) {
            const QString chemin = CheminEleve(ctx, GROUPE, s);
            if (!FichierExiste(chemin)) {
                libres << s;
                continue;
            }
            // A record just created by a reservation may still be empty.
            const QString t = ChargeFichier(chemin);
            if (!t.isEmpty() && (LitCle(QStringLiteral("[_NOM]"), t).isEmpty() || !t.endsWith(CRLF)))
                dit(QStringLiteral("illisible eleve %1").arg(s));
        }

        const int r = int(hasard.bounded(100));
        if (!tenus.isEmpty() && r < 40) {
            // The pupil finishes typing, or gives up (empty entry).
            const int s = *tenus.begin();
            tenus.remove(s);
            if (hasard.bounded(5) == 0) {
                dit(QStringLiteral("libere %1 %2").arg(s).arg(maintenant()));
                if (FermeSaisieNom(ctx, GROUPE, s, QString()) != FinSaisie::Supprime)
                    dit(QStringLiteral("illisible annulation %1").arg(s));
            } else {
                const QString nom = QStringLiteral("P%1-%2").arg(numero).arg(++noms);
                if (FermeSaisieNom(ctx, GROUPE, s, nom) == FinSaisie::Ecrit) {
                    eleves[s] = nom;
                    dit(QStringLiteral("nomme %1 %2").arg(s).arg(nom));
                }
            }
        } else if (r < 60 && eleves.size() + tenus.size() < 4 && !libres.isEmpty()) {
            // A new pupil clicks the first free plate, at the same instant
            // as those of the other workstations.
            attendTop(20);
            if (ReserveEmplacement(ctx, GROUPE, libres.first())) {
                tenus.insert(libres.first());
                dit(QStringLiteral("reserve %1 %2").arg(libres.first()).arg(maintenant()));
            }
        } else if (r < 64 && !eleves.isEmpty()) {
            // A pupil leaves the group: the name entry emptied over the
            // plate, confirmed, deletes the record and its results.
            const int s = eleves.firstKey();
            eleves.remove(s);
            dit(QStringLiteral("libere %1 %2").arg(s).arg(maintenant()));
            if (FermeSaisieNom(ctx, GROUPE, s, QString()) != FinSaisie::Supprime)
                dit(QStringLiteral("illisible suppression %1").arg(s));
        } else if (numero == 0 && r >= 88 && r < 94 && !eleves.isEmpty()) {
            // The teacher corrects a name.
            const int s = eleves.keys().at(int(hasard.bounded(eleves.size())));
            const QString nom = QStringLiteral("P0-%1-corrigé").arg(++noms);
            if (FermeSaisieNom(ctx, GROUPE, s, nom) == FinSaisie::Ecrit) {
                eleves[s] = nom;
                dit(QStringLiteral("nomme %1 %2").arg(s).arg(nom));
            }
        } else if (numero == 0 && r >= 94) {
            // The teacher changes the group's name and threshold.
            ctx.transfert = NumeroGroupe(GROUPE);
            Gestion_Groupe w(ctx);
            const QString nom = QStringLiteral("Groupe partagé %1").arg(operations);
            w.findChild<QLineEdit*>(QStringLiteral("Saisie_NomGroupe"))->setText(nom);
            w.findChild<QAbstractButton*>(QStringLiteral("Option_Second(%1)").arg(operations % NB_SEUILS))->click();
            seam.messages.clear();
            w.findChild<QAbstractButton*>(QStringLiteral("Btn_Ok"))->click();
            if (seam.messages == QStringList{QStringLiteral("Modifications enregistrées !")})
                dit(QStringLiteral("groupe ") + nom);
        } else if (!eleves.isEmpty()) {
            // A pupil signs in, answers a chapter, the result is recorded
            // as the work button records it, and the pupil signs out.
            const int s = eleves.keys().at(int(hasard.bounded(eleves.size())));
            const QString fichier = CheminEleve(ctx, GROUPE, s);
            const QString detail = QStringLiteral("j0-%1-%2-").arg(numero).arg(++resultats);
            const QString code = CodeProgression(1, resultats % 25, QStringLiteral("oka6_TEST.zip"));
            const QString ligne = LigneResultat(QDate(2012, 3, 1), code, detail, QString::number(resultats % 101));
            if (LitCleFichier(QStringLiteral("[_NOM]"), fichier) != eleves[s])
                dit(QStringLiteral("illisible connexion %1").arg(s));
            if (FichierExiste(fichier)) {
                const QString ancien = ChargeFichier(fichier);
                const QString texte = FicheApresTravail(ancien, CodeProgression(1, (resultats + 1) % 25, QStringLiteral("oka6_TEST.zip")), ligne);
                if (EcritFichier(fichier, texte))
                    dit(QStringLiteral("resultat %1 %2").arg(s).arg(detail));
                else
                    dit(QStringLiteral("illisible ecriture %1").arg(s));
            }
        }
        (void)g;
        QThread::usleep(hasard.bounded(1500u));
    }
    for (int s : tenus)
        dit(QStringLiteral("tient %1").arg(s));
    dit(QStringLiteral("fin %1").arg(operations));
    return 0;
}

int bascule(const QStringList& a)
{
    const QString dossier = a[2], absent = a[3];
    const unsigned long periode = a[4].toULong();
    bool actif = true;
    dit(QStringLiteral("pret"));
    pollfd p{STDIN_FILENO, POLLIN, 0};
    for (;;) {
        if (poll(&p, 1, actif ? 0 : 100) > 0) {
            char c = 0;
            if (read(STDIN_FILENO, &c, 1) != 1)
                break;   // stdin closed: stop
            actif = c == 'r';
            if (!actif)
                dit(QStringLiteral("pause"));   // the folder is in place
            continue;
        }
        if (!actif)
            continue;
        QDir().rename(dossier, absent);
        QThread::usleep(periode);
        QDir().rename(absent, dossier);
        QThread::usleep(periode);
    }
    if (!QFileInfo::exists(dossier))
        QDir().rename(absent, dossier);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList a = app.arguments();
    if (a.size() >= 8 && a[1] == QLatin1String("postes"))
        return postes(a);
    if (a.size() >= 5 && a[1] == QLatin1String("bascule"))
        return bascule(a);
    return 2;
}

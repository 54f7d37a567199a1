// One workstation of the shared-establishment tests, as a process of its own.
//
//   poste_partage postes APPLICATION ETABLISSEMENT TAMPON NUMERO DEPART FIN [MINIMUM]
//     From DEPART until FIN (ms since the epoch), and for at least MINIMUM
//     operations (one grid filling and one action each), over group 01 of the shared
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
//   poste_partage matinee APPLICATION ETABLISSEMENT TAMPON NUMERO DEPART FIN PERIODE
//     A workstation through a school morning, on group 02 of the shared
//     establishment folder, with its own buffer folder. At DEPART (the same
//     instant on every workstation: the bell) it starts as the program
//     starts (leftovers swept, the group read, the names grid filled in one
//     folder operation), then its pupil signs in for the first time: one of
//     the first four free plates reserved (at the same instant as the
//     others, several on each plate), the
//     name typed ("M<NUMERO>"), as the name entry closes (another free plate
//     when that one turned out to be another's). Then, every PERIODE ms
//     (give or take a third) until FIN: a start, the pupil signs in (the
//     grid filled, the record read), answers a chapter (its questionnaire
//     unpacked into the buffer folder) and the result is recorded as the
//     work button records it. Prints:
//       eleve S NOM MS (MS: from the bell to the name written) | perdue S
//       resultat S DETAIL MS (MS: the recording's time)
//       refuse S DETAIL WHY (not recorded, and the pupil told so)
//       echec WHAT | fin N
//
//   poste_partage ecrivain ETABLISSEMENT N [sans-reprise]
//     Records N result entries for the pupil of slot 01 of group 01, as the
//     work button records them: the record looked for again for a moment
//     when missing (not with "sans-reprise": missing counts as gone), written
//     again with the pupil's name when gone. Prints "resultat I" for each
//     entry recorded, "recree I" when the record had to be written again,
//     "absente I" (sans-reprise) when nothing was recorded because the
//     record was missing, "echec I" when the write failed, then "fin N".
//
//   poste_partage reserve ETABLISSEMENT TOURS DEPART PAS [sans-jeton|avec-jeton [NUMERO DECALAGE]]
//     Round r (at DEPART + r * PAS ms, plus ((NUMERO / 2 + r) % 4) * DECALAGE
//     ms: the same instant for some workstations, a little later for others)
//     reserves slot r % 35 + 1 of group r / 35 + 2, prints "reserve r" when
//     it got it, then names it "P<NUMERO>-<r>" as a name entry does once the
//     confirmation is due: "gagne r" when the name was written, "detecte r"
//     when the slot turned out to be another workstation's. "sans-jeton":
//     the exclusive creation alone decides (the reservation without its
//     token) and "gagne r" follows it, nothing is named. "lecture-unique":
//     the token read back once after DELAI_JETON_MS decides, and the name is
//     written at once (the reservation without its checks by opening and its
//     confirmation).
//
//   poste_partage lecteur ETABLISSEMENT
//     Opens and reads that record again and again, holding it open a
//     millisecond each time, until stdin closes; prints "fin LECTURES ..."
//     with how often the record was missing, and how often it was there
//     again within the brief retries of a missing record.
//
//   poste_partage montage DOSSIER
//     Prints the warning a start gives for an establishment folder there,
//     on one line, or "convient".
//
//   poste_partage balaie DOSSIER
//     Sweeps DOSSIER as a start does; prints how many temporary files were
//     removed or put in place, then how many are left.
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
#include "MontagePartage.h"
#include "Notation.h"
#include "Questionnaire.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMap>
#include <QRandomGenerator>
#include <QSet>
#include <QThread>

#include <cstdio>
#include <optional>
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
    const int minimum = a.size() >= 9 ? a[8].toInt() : 0;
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

    while (maintenant() < fin || operations < minimum) {
        ++operations;
        // The grid: the group, then every slot's record, in one operation
        // (one listing of the folder for the slots' lookups), as the names
        // grid is filled.
        std::optional<OperationDossiers> grille(std::in_place);
        const Groupe g = ChargeGroupe(ctx, GROUPE);
        // Read as the group is read: again once when it was being replaced.
        QString tg = ChargeFichier(CheminGroupe(ctx, GROUPE));
        if (tg.isEmpty() && FicheEleveExiste(CheminGroupe(ctx, GROUPE)))
            tg = ChargeFichier(CheminGroupe(ctx, GROUPE));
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

        grille.reset();
        const int r = int(hasard.bounded(100));
        if (!tenus.isEmpty() && r < 40) {
            // The pupil finishes typing, or gives up (empty entry).
            const int s = *tenus.begin();
            tenus.remove(s);
            if (hasard.bounded(5) == 0) {
                const qint64 t = maintenant();
                const FinSaisie fin = FermeSaisieNom(ctx, GROUPE, s, QString());
                if (fin == FinSaisie::PlacePrise)
                    dit(QStringLiteral("perdue %1").arg(s));
                else if (fin != FinSaisie::Supprime)
                    dit(QStringLiteral("illisible annulation %1").arg(s));
                else
                    dit(QStringLiteral("libere %1 %2").arg(s).arg(t));
            } else {
                const QString nom = QStringLiteral("P%1-%2").arg(numero).arg(++noms);
                const FinSaisie fin = FermeSaisieNom(ctx, GROUPE, s, nom);
                if (fin == FinSaisie::Ecrit) {
                    eleves[s] = nom;
                    dit(QStringLiteral("nomme %1 %2").arg(s).arg(nom));
                } else if (fin == FinSaisie::PlacePrise) {
                    dit(QStringLiteral("perdue %1").arg(s));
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
    // A reservation still held at the end is confirmed as a name entry
    // would confirm it.
    for (int s : tenus)
        dit(QString::fromLatin1(ConfirmeReservation(ctx, GROUPE, s) ? "tient %1" : "perdue %1").arg(s));
    dit(QStringLiteral("fin %1").arg(operations));
    return 0;
}

// The names grid as a start or a sign-in fills it: the group, then every
// slot's record, in one folder operation. Returns the free slots.
QList<int> remplitGrille(const Contexte& ctx, int groupe)
{
    OperationDossiers grille;
    ChargeGroupe(ctx, groupe);
    QList<int> libres;
    for (int s = 0; s <= DERNIER_EMPLACEMENT; ++s) {
        const QString chemin = CheminEleve(ctx, groupe, s);
        if (!FichierExiste(chemin))
            libres << s;
        else
            ChargeFichier(chemin);
    }
    return libres;
}

int matinee(const QStringList& a)
{
    constexpr int groupe = 2;
    Contexte ctx;
    ctx.fixeDossierApplication(a[2]);
    ctx.dossierEtablissement = a[3];
    ctx.dossierTampon = a[4];
    const int numero = a[5].toInt();
    const qint64 depart = a[6].toLongLong(), fin = a[7].toLongLong(), periode = a[8].toLongLong();
    declareDossierBrouillon(ctx.dossierTampon);
    InteractionPoste seam;
    Interaction::installe(&seam);
    QRandomGenerator hasard(quint32(5000 + numero));
    const QString archive = QStringLiteral("oka6_1A01.zip");
    while (maintenant() < depart)
        QThread::usleep(500);

    // The bell: every workstation starts, and every new pupil clicks the
    // first free plate at once.
    BalayeTemporaires(ctx.dossierEtablissement);
    int place = -1;
    const QString nom = QStringLiteral("M%1").arg(numero);
    // Pupils pick among the first few free plates: several on each at once.
    for (int essai = 0; essai < 60 && place < 0 && maintenant() < fin + 120000; ++essai) {
        const QList<int> libres = remplitGrille(ctx, groupe);
        if (libres.isEmpty()) {
            dit(QStringLiteral("echec aucune place libre"));
            break;
        }
        const int s = libres.at(int(hasard.bounded(quint32(std::min<qsizetype>(libres.size(), 4)))));
        if (!ReserveEmplacement(ctx, groupe, s)) {
            QThread::msleep(hasard.bounded(50u));
            continue;
        }
        const FinSaisie f = FermeSaisieNom(ctx, groupe, s, nom);
        if (f == FinSaisie::Ecrit) {
            place = s;
            dit(QStringLiteral("eleve %1 %2 %3").arg(s).arg(nom).arg(maintenant() - depart));
        } else if (f == FinSaisie::PlacePrise) {
            dit(QStringLiteral("perdue %1").arg(s));
        } else {
            dit(QStringLiteral("echec nom %1 %2").arg(s).arg(int(f)));
        }
    }
    if (place < 0) {
        dit(QStringLiteral("echec pas de place"));
        dit(QStringLiteral("fin 0"));
        return 0;
    }
    const QString fichier = CheminEleve(ctx, groupe, place);
    int n = 0;
    while (maintenant() < fin) {
        const qint64 attente = periode * 2 / 3 + qint64(hasard.bounded(quint32(periode * 2 / 3 + 1)));
        QThread::msleep(static_cast<unsigned long>(std::max<qint64>(0, std::min(attente, fin - maintenant()))));
        if (maintenant() >= fin)
            break;
        // A start, the sign-in, a chapter answered.
        BalayeTemporaires(ctx.dossierEtablissement);
        remplitGrille(ctx, groupe);
        const QString connu = LitCleFichier(QStringLiteral("[_NOM]"), fichier);
        if (connu != nom)
            dit(QStringLiteral("echec connexion %1 [%2]").arg(place).arg(connu));
        if (!ExtraitQuestionnaire(ctx, archive))
            dit(QStringLiteral("echec questionnaire"));
        // The result recorded as the work button records it: the record
        // looked for, read again and written whole once.
        ++n;
        const QString detail = QStringLiteral("m%1-%2-").arg(numero).arg(n);
        const QString code = CodeProgression(1, n % 25, archive);
        const QString ligne = LigneResultat(QDate(2012, 3, 1), code, detail, QString::number(n % 101));
        QElapsedTimer t;
        t.start();
        QString raison;
        if (FicheEleveExiste(fichier)) {
            const QString ancien = ChargeFichier(fichier);
            if (ancien.isEmpty())
                raison = QStringLiteral("illisible");
            else if (!EcritFichier(fichier, FicheApresTravail(ancien, CodeProgression(1, (n + 1) % 25, archive), ligne)))
                raison = QStringLiteral("ecriture errno %1").arg(errno);
        } else {
            raison = QStringLiteral("absente");
        }
        const qint64 ms = t.elapsed();
        // A failure is told to the pupil ("not recorded"): counted apart.
        dit(raison.isEmpty() ? QStringLiteral("resultat %1 %2 %3").arg(place).arg(detail).arg(ms)
                             : QStringLiteral("refuse %1 %2 %3").arg(place).arg(detail, raison));
    }
    dit(QStringLiteral("fin %1").arg(n));
    return 0;
}

const QString kNomEcrivain = QStringLiteral("Léa");

int ecrivain(const QStringList& a)
{
    Contexte ctx;
    ctx.dossierEtablissement = a[2];
    const int n = a[3].toInt();
    const bool sansReprise = a.size() >= 5 && a[4] == QLatin1String("sans-reprise");
    InteractionPoste seam;
    Interaction::installe(&seam);
    const QString fichier = CheminEleve(ctx, GROUPE, 1);
    for (int i = 1; i <= n; ++i) {
        const QString code = CodeProgression(1, (i % 24) + 1, QStringLiteral("oka6_TEST.zip"));
        const QString ligne = LigneResultat(QDate(2012, 3, 1), code, QStringLiteral("e%1-").arg(i), QStringLiteral("50"));
        const bool existe = sansReprise ? FichierExiste(fichier) : FicheEleveExiste(fichier);
        if (!existe) {
            if (sansReprise) {
                dit(QStringLiteral("absente %1").arg(i));
            } else if (creeExclusif(fichier, vers1252(FicheApresTravail(EnregistrementEleve(kNomEcrivain), code, ligne)))) {
                dit(QStringLiteral("recree %1").arg(i));
            } else {
                dit(QStringLiteral("echec %1").arg(i));
            }
            continue;
        }
        const QString ancien = ChargeFichier(fichier);
        if (ancien.isEmpty())
            dit(QStringLiteral("echec %1 illisible").arg(i));
        else if (EcritFichier(fichier, FicheApresTravail(ancien, code, ligne)))
            dit(QStringLiteral("resultat %1").arg(i));
        else
            dit(QStringLiteral("echec %1 ecriture errno %2").arg(i).arg(errno));
    }
    dit(QStringLiteral("fin %1").arg(n));
    return 0;
}

int reserve(const QStringList& a)
{
    Contexte ctx;
    ctx.dossierEtablissement = a[2];
    const int tours = a[3].toInt();
    const qint64 depart = a[4].toLongLong(), pas = a[5].toLongLong();
    const bool sansJeton = a.size() >= 7 && a[6] == QLatin1String("sans-jeton");
    const bool lectureUnique = a.size() >= 7 && a[6] == QLatin1String("lecture-unique");
    const int numero = a.size() >= 8 ? a[7].toInt() : 0;
    const qint64 decalage = a.size() >= 9 ? a[8].toLongLong() : 0;
    InteractionPoste seam;
    Interaction::installe(&seam);
    // Reservations won, named once their confirmation is due (a pupil types
    // a name for longer), as the name entry closes.
    struct Gagnee {
        int tour;
        qint64 quand;
    };
    QList<Gagnee> aNommer;
    auto nomme = [&](const Gagnee& g) {
        const int groupe = g.tour / DERNIER_EMPLACEMENT + 2, place = g.tour % DERNIER_EMPLACEMENT + 1;
        const FinSaisie fin = FermeSaisieNom(ctx, groupe, place, QStringLiteral("P%1-%2").arg(numero).arg(g.tour));
        if (fin == FinSaisie::Ecrit)
            dit(QStringLiteral("gagne %1").arg(g.tour));
        else if (fin == FinSaisie::PlacePrise)
            dit(QStringLiteral("detecte %1").arg(g.tour));
        else
            dit(QStringLiteral("illisible nom %1 %2").arg(g.tour).arg(int(fin)));
    };
    for (int r = 0; r < tours; ++r) {
        const int groupe = r / DERNIER_EMPLACEMENT + 2, place = r % DERNIER_EMPLACEMENT + 1;
        const QString chemin = CheminEleve(ctx, groupe, place);
        // Round after round, other workstations come first: the later ones
        // find a record created a few milliseconds before.
        const qint64 top = depart + r * pas + ((numero / 2 + r) % 4) * decalage;
        while (!aNommer.isEmpty() && aNommer.first().quand + DELAI_CONFIRMATION_MS <= maintenant())
            nomme(aNommer.takeFirst());
        while (maintenant() < top)
            QThread::usleep(200);
        if (sansJeton) {
            if (creeExclusif(chemin, vers1252(EnregistrementEleve(MARQUEUR_OCCUPE))))
                dit(QStringLiteral("gagne %1").arg(r));
        } else if (lectureUnique) {
            // The token read back once, 40 ms after the creation, and the
            // name written at once.
            const QString jeton = NouveauJeton();
            if (creeExclusif(chemin, vers1252(EnregistrementEleve(MARQUEUR_OCCUPE) + JETON_RESERVATION + jeton + CRLF))) {
                QThread::msleep(DELAI_JETON_MS);
                if (LitCle(JETON_RESERVATION, ChargeFichier(chemin)) == jeton
                    && EcritFichier(chemin, EnregistrementEleve(QStringLiteral("P%1-%2").arg(numero).arg(r))))
                    dit(QStringLiteral("gagne %1").arg(r));
            }
        } else if (ReserveEmplacement(ctx, groupe, place)) {
            dit(QStringLiteral("reserve %1").arg(r));
            aNommer.append({r, maintenant()});
        }
    }
    for (const Gagnee& g : std::as_const(aNommer))
        nomme(g);
    dit(QStringLiteral("fin %1").arg(tours));
    return 0;
}

int lecteur(const QStringList& a)
{
    Contexte ctx;
    ctx.dossierEtablissement = a[2];
    const QString fichier = CheminEleve(ctx, GROUPE, 1);
    pollfd p{STDIN_FILENO, POLLIN, 0};
    int lectures = 0, absente = 0, retrouvee = 0;
    while (poll(&p, 1, 0) <= 0) {
        QFile f(fichier);
        if (f.open(QIODevice::ReadOnly)) {
            f.readAll();
            QThread::msleep(1);
            ++lectures;
        } else if (!FichierExiste(fichier)) {
            // Missing at once: would it be there after the brief retries?
            ++absente;
            retrouvee += FicheEleveExiste(fichier);
        }
    }
    dit(QStringLiteral("fin %1 lectures, fiche absente %2 fois, retrouvée %3 fois").arg(lectures).arg(absente).arg(retrouvee));
    return 0;
}

int balaie(const QStringList& a)
{
    const int n = BalayeTemporaires(a[2]);
    int restes = 0;
    for (const QString& f : QDir(a[2]).entryList(QDir::Files | QDir::Hidden))
        restes += estNomTemporaire(f);
    dit(QStringLiteral("balayes %1 restes %2").arg(n).arg(restes));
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
    if (a.size() >= 9 && a[1] == QLatin1String("matinee"))
        return matinee(a);
    if (a.size() >= 8 && a[1] == QLatin1String("postes"))
        return postes(a);
    if (a.size() >= 4 && a[1] == QLatin1String("ecrivain"))
        return ecrivain(a);
    if (a.size() >= 3 && a[1] == QLatin1String("montage")) {
        const QString m = AvertissementMontage(a[2]);
        dit(m.isEmpty() ? QStringLiteral("convient") : QString(m).replace(QLatin1Char('\n'), QLatin1Char(' ')));
        return 0;
    }
    if (a.size() >= 3 && a[1] == QLatin1String("balaie"))
        return balaie(a);
    if (a.size() >= 6 && a[1] == QLatin1String("reserve"))
        return reserve(a);
    if (a.size() >= 3 && a[1] == QLatin1String("lecteur"))
        return lecteur(a);
    if (a.size() >= 5 && a[1] == QLatin1String("bascule"))
        return bascule(a);
    return 2;
}

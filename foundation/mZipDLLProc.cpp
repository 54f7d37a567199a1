#include "mZipDLLProc.h"

#include "ArchivesZIP.h"
#include "Fichiers.h"
#include "Interaction.h"
#include "Modules.h"
#include "ccZip.h"

#include <algorithm>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>

#include <deque>
#include <memory>
#include <set>

namespace oka::mZipDLLProc {

namespace {

// Module state: valid only while one run lasts.
struct Etat {
    ccZip* courant = nullptr;
    bool collecte = false;
    QString info;
};

Etat& etat()
{
    static Etat e;
    return e;
}

// Marks a run as the current one for its duration; a second run while one
// is in progress is refused.
class Course {
public:
    explicit Course(ccZip& zip)
    {
        if (etat().courant) {
            occupe_ = true;
            return;
        }
        etat().courant = &zip;
    }
    ~Course()
    {
        if (!occupe_) {
            etat().courant = nullptr;
            etat().collecte = false;
        }
    }
    bool occupe() const { return occupe_; }

private:
    bool occupe_ = false;
};

void note(const QString& ligne)
{
    etat().info += ligne;
    etat().info += QLatin1Char('\n');
}

QByteArray cheminNatif(const QString& chemin)
{
#ifdef Q_OS_WIN
    return chemin.toUtf8();   // libzip takes UTF-8 paths on Windows
#else
    return QFile::encodeName(chemin);
#endif
}

// The module's file name in the application folder, without the platform's
// prefix and suffix.
const QString kModule = QStringLiteral("ArchivesZIP");

// The ZIP module (libArchivesZIP.so, ArchivesZIP.dll ...; one linked into the
// program itself comes first), loaded by the first ZIP operation of a run and
// kept until the end. Null when it cannot be loaded; `raison` then says why.
FabriqueArchivesZIP* fabrique(QString& raison)
{
    return moduleDuProgramme<FabriqueArchivesZIP>(kModule, raison);
}

FabriqueArchivesZIP* fabrique()
{
    static const bool signale = [] {   // the missing module said once per run
        QString raison;
        if (!fabrique(raison))
            qWarning("%s", qPrintable(messageModuleAbsent(raison)));
        return true;
    }();
    (void)signale;
    QString raison;
    return fabrique(raison);
}

// An open archive, with the entries whose name claimed UTF-8 and was not
// (archives opened through the fallback below): those names are read as
// their raw bytes.
struct Archive {
    std::unique_ptr<ArchiveZIP> za;
    std::set<qint64> brutes;
    ArchiveZIP* operator->() const { return za.get(); }
    explicit operator bool() const { return za != nullptr; }
};

bool estUtf8(const QByteArray& octets)
{
    QStringDecoder d(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString texte = d.decode(octets);   // decoded here: the result is lazy
    return !d.hasError();
}

quint32 lit16(const QByteArray& b, qsizetype p)
{
    return quint32(uchar(b[p])) | (quint32(uchar(b[p + 1])) << 8);
}

quint32 lit32(const QByteArray& b, qsizetype p)
{
    return lit16(b, p) | (lit16(b, p + 2) << 16);
}

// One entry name that says it is UTF-8 (bit 11 of its flags) and is not
// makes libzip refuse the whole archive. The archive is then read from a
// copy in memory where that bit is cleared for those entries only, in the
// central directory and in their local headers; `brutes` receives their
// indexes. Null when the archive has no such name or cannot be read so.
std::unique_ptr<ArchiveZIP> ouvreSansUtf8Faux(const QString& chemin, FabriqueArchivesZIP::Mode mode,
                                              std::set<qint64>& brutes)
{
    QFile f(chemin);
    if (!f.open(QIODevice::ReadOnly) || f.size() > qint64(1) << 31)
        return nullptr;
    QByteArray b = f.readAll();
    const qsizetype n = b.size();
    // The end of central directory record: its signature, from the end,
    // within the longest comment.
    qsizetype fin = -1;
    for (qsizetype p = n - 22; p >= 0 && p >= n - 22 - 0xFFFF; --p)
        if (b[p] == 'P' && b[p + 1] == 'K' && b[p + 2] == '\x05' && b[p + 3] == '\x06') {
            fin = p;
            break;
        }
    if (fin < 0)
        return nullptr;
    const quint32 nombre = lit16(b, fin + 10);
    const quint32 debut = lit32(b, fin + 16);
    if (nombre == 0xFFFF || debut == 0xFFFFFFFFu || debut >= quint32(n))
        return nullptr;   // a ZIP64 archive: left to libzip's verdict
    qsizetype p = debut;
    for (quint32 k = 0; k < nombre; ++k) {
        if (p + 46 > n || lit32(b, p) != 0x02014b50u)
            return nullptr;
        const quint32 drapeaux = lit16(b, p + 8);
        const quint32 lNom = lit16(b, p + 28), lExtra = lit16(b, p + 30), lComm = lit16(b, p + 32);
        const quint32 local = lit32(b, p + 42);
        if (p + 46 + qsizetype(lNom) > n)
            return nullptr;
        if ((drapeaux & 0x0800) && !estUtf8(b.mid(p + 46, lNom))) {
            b[p + 9] = char(uchar(b[p + 9]) & ~0x08);
            if (qsizetype(local) + 30 <= n && lit32(b, local) == 0x04034b50u)
                b[local + 7] = char(uchar(b[local + 7]) & ~0x08);
            brutes.insert(k);
        }
        p += 46 + qsizetype(lNom) + lExtra + lComm;
    }
    if (brutes.empty())
        return nullptr;
    int erreur = 0;
    return fabrique()->ouvreMemoire(b, mode, erreur);
}

// The archive at `chemin`; the module must be loaded.
Archive ouvreArchive(const QString& chemin, FabriqueArchivesZIP::Mode mode, int& erreur)
{
    erreur = 0;
    Archive a;
    a.za = fabrique()->ouvre(cheminNatif(chemin), mode, erreur);
    if (!a && erreur == ErreurIncoherente
        && (mode == FabriqueArchivesZIP::Mode::Lecture || mode == FabriqueArchivesZIP::Mode::Verification)) {
        if ((a.za = ouvreSansUtf8Faux(chemin, mode, a.brutes)))
            erreur = 0;
    }
    return a;
}

// The name of entry i: UTF-8 or CP437 as the archive says, or the raw
// bytes (Windows-1252, the school's own code page) of a name that claimed
// UTF-8 and was not. Null string when libzip has none.
QString nomEntree(const Archive& a, qint64 i)
{
    const bool brut = a.brutes.count(i) != 0;
    QByteArray c;
    if (!a->nom(i, brut, c))
        return QString();
    return brut ? depuis1252(c) : QString::fromUtf8(c);
}

QString texteErreurZip(int code)
{
    return fabrique()->texte(code);
}

// The password of an encrypted entry, asked through the seam's input box.
// An empty or cancelled answer skips the entry.
bool demandeMotDePasse(QByteArray& motDePasse)
{
    QString saisi;
    if (!ui().saisie(nullptr, QCoreApplication::applicationName(),
                     QStringLiteral("Please Enter The Password!"), saisi, true)
        || saisi.isEmpty())
        return false;
    motDePasse = vers1252(saisi);
    return true;
}

enum class Copie { Ecrite, LectureImpossible, EcritureImpossible };

// What one extraction may write. A questionnaire is a few hundred
// kilobytes, an update of the program and the whole library some tens of
// megabytes; text compresses about ten times, pictures hardly at all. An
// archive is refused, before anything is written, when its entries would
// write more than 512 MiB in all, or more than 128 MiB at more than 100
// times the size of the archive (entries that share one data block, or a
// block of zeros, expand thousands of times: 258 KB that would write
// 240 MB). Below 128 MiB the ratio is not looked at: the updater must still
// be able to unpack a script beyond its loader's limit (64 MiB) and say
// so. Each entry is also stopped at its declared size, so that a size that
// lies cannot get past the check.
constexpr qint64 kTotalMaximum = qint64(512) * 1024 * 1024;
constexpr qint64 kTotalSansRapport = qint64(128) * 1024 * 1024;
constexpr qint64 kRapportMaximum = 100;

bool tailleAcceptable(qint64 total, qint64 tailleArchive)
{
    if (total > kTotalMaximum)
        return false;
    return total <= kTotalSansRapport || total <= kRapportMaximum * std::max<qint64>(tailleArchive, 1);
}

// Copies an open entry into `cible` through a file written beside it and
// renamed at the end: a failure leaves no partial file under the name. The
// buffer folder is scratch: its files are not synced (see EcritureAtomique).
// More than `limite` bytes (the entry's declared size) is not written.
Copie copieEntree(FluxZIP& f, const QString& cible, qint64 limite)
{
    qint64 ecrits = 0;
    EcritureAtomique sortie(cible);
    if (!sortie.ouverte())
        return Copie::EcritureImpossible;
    QByteArray tampon(64 * 1024, Qt::Uninitialized);
    for (;;) {
        const qint64 lu = f.lit(tampon.data(), tampon.size());
        if (lu < 0)
            return Copie::LectureImpossible;   // abandoned with `sortie`
        if (lu == 0)
            break;
        ecrits += lu;
        if (ecrits > limite)
            return Copie::LectureImpossible;   // abandoned with `sortie`
        if (!sortie.ecrit(tampon.constData(), lu))
            return Copie::EcritureImpossible;
    }
    return sortie.termine() ? Copie::Ecrite : Copie::EcritureImpossible;
}

Copie copieEtFerme(std::unique_ptr<FluxZIP> f, const QString& cible, qint64 limite)
{
    return copieEntree(*f, cible, limite);
}

// Extracts entry i into `cible`. An encrypted entry is first tried with the
// password that opened the previous encrypted entry of this run, then the
// user is asked, three times at most; an empty or cancelled answer skips
// it. A password is wrong when libzip says so at opening or, since the
// check at opening holds on one byte, when the decrypted data do not read.
Copie extraitEntree(const Archive& za, qint64 i, const QString& nom, const QString& cible,
                    QByteArray& motDePasse)
{
    EntreeZIP st;
    const bool decrite = za->decrit(i, st);
    const bool chiffre = decrite && st.chiffree;
    const qint64 limite = decrite && st.tailleConnue ? st.taille : 0;
    int code = 0;
    QString texte;
    if (!chiffre) {
        std::unique_ptr<FluxZIP> f = za->ouvre(i, nullptr, code, texte);
        return f ? copieEtFerme(std::move(f), cible, limite) : Copie::LectureImpossible;
    }

    for (int tentative = motDePasse.isEmpty() ? 1 : 0; tentative <= 3; ++tentative) {
        QByteArray mdp = motDePasse;
        if (tentative > 0 && !demandeMotDePasse(mdp)) {
            note(QStringLiteral("sans mot de passe, ignoré : ") + nom);
            return Copie::LectureImpossible;
        }
        std::unique_ptr<FluxZIP> f = za->ouvre(i, &mdp, code, texte);
        if (!f) {
            if (code != ErreurMotDePasse) {
                note(QStringLiteral("illisible : ") + nom + QStringLiteral(" (") + texteErreurZip(code)
                     + QLatin1Char(')'));
                return Copie::LectureImpossible;
            }
        } else {
            const Copie c = copieEtFerme(std::move(f), cible, limite);
            if (c == Copie::Ecrite)
                motDePasse = mdp;
            if (c != Copie::LectureImpossible)
                return c;
        }
        if (tentative > 0)
            note(QStringLiteral("mot de passe incorrect : ") + nom);
    }
    return Copie::LectureImpossible;
}

bool estCache(const QFileInfo& fi)
{
    return fi.isHidden() || fi.fileName().startsWith(QLatin1Char('.'));
}

struct Source {
    QString chemin;   // on disk
    QString nom;      // stored name
};

// Files of `dossier` matching `modele`, then (when recursive) those of its
// sub-folders, each level in list order. Hidden files and folders are left out.
void collecteFichiers(const QString& dossier, const QString& relatif, const QRegularExpression& modele,
                      bool recursif, QList<Source>& sortie)
{
    QDir d(dossier);
    QFileInfoList fichiers = d.entryInfoList(QDir::Files | QDir::NoDotAndDotDot);
    std::sort(fichiers.begin(), fichiers.end(),
              [](const QFileInfo& a, const QFileInfo& b) { return ordreListe(a.fileName(), b.fileName()); });
    for (const QFileInfo& fi : fichiers) {
        if (estCache(fi) || !modele.match(fi.fileName()).hasMatch())
            continue;
        sortie.append({fi.filePath(), relatif + fi.fileName()});
    }
    if (!recursif)
        return;
    QFileInfoList sous = d.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    std::sort(sous.begin(), sous.end(),
              [](const QFileInfo& a, const QFileInfo& b) { return ordreListe(a.fileName(), b.fileName()); });
    for (const QFileInfo& fi : sous) {
        if (estCache(fi))
            continue;
        collecteFichiers(fi.filePath() + QLatin1Char('/'), relatif + fi.fileName() + QLatin1Char('/'),
                         modele, true, sortie);
    }
}

} // namespace

void ajouteAuRecueil(ccZip& zip, const QString& nom, bool unique)
{
    if (unique && zip.col_.contains(nom, Qt::CaseInsensitive))
        return;
    zip.col_.append(nom);
}

void fixeCommentaire(ccZip& zip, const QString& commentaire)
{
    zip.comm_ = commentaire;
}

QString information()
{
    return etat().info;
}

QString messageModuleAbsent(const QString& raison)
{
    QString t = QStringLiteral("le module des archives ZIP (") + kModule
        + QStringLiteral(") est absent du dossier du programme ou ne peut être chargé");
    if (!raison.isEmpty())
        t += QStringLiteral(" (") + raison + QLatin1Char(')');
    return t;
}

QString raisonModule()
{
    QString raison;
    return fabrique(raison) ? QString() : raison;
}

// Loads the module if not done yet; when it cannot be loaded, the
// information text says so.
static bool moduleCharge()
{
    if (fabrique())
        return true;
    note(messageModuleAbsent(raisonModule()));
    return false;
}

// Opens the archive for reading; an unreadable one is noted in the
// information text.
static Archive ouvreEnLecture(const ccZip& zip)
{
    int erreur = 0;
    Archive za = ouvreArchive(zip.Name(), FabriqueArchivesZIP::Mode::Lecture, erreur);
    if (!za)
        note(QStringLiteral("archive illisible : ") + zip.Name() + QStringLiteral(" (") + texteErreurZip(erreur)
             + QLatin1Char(')'));
    return za;
}

// The entry `entree` of an open archive read whole into `octets`; the codes
// of litEntree.
static int litEntreeDe(ArchiveZIP& za, const QString& entree, QByteArray& octets, qint64 maximum)
{
    const qint64 idx = za.cherche(entree.toUtf8());
    EntreeZIP st;
    if (idx < 0 || !za.decrit(idx, st) || st.chiffree || (st.tailleConnue && st.taille > maximum))
        return Avertissement;
    int erreur = 0;
    QString texte;
    std::unique_ptr<FluxZIP> f = za.ouvre(idx, nullptr, erreur, texte);
    if (!f)
        return Avertissement;
    if (st.tailleConnue)
        octets.reserve(qsizetype(st.taille));
    QByteArray tampon(64 * 1024, Qt::Uninitialized);
    for (;;) {
        const qint64 lu = f->lit(tampon.data(), tampon.size());
        if (lu < 0 || octets.size() + lu > maximum) {
            octets.clear();
            return Avertissement;
        }
        if (lu == 0)
            return Ok;
        octets.append(tampon.constData(), qsizetype(lu));
    }
}

int litEntree(const QString& archive, const QString& entree, QByteArray& octets, qint64 maximum)
{
    octets.clear();
    if (!QFileInfo(archive).isFile())
        return ArchiveAbsente;
    if (!fabrique())
        return ModuleAbsent;
    int erreur = 0;
    Archive za = ouvreArchive(archive, FabriqueArchivesZIP::Mode::Lecture, erreur);
    if (!za)
        return ArchiveIllisible;
    return litEntreeDe(*za.za, entree, octets, maximum);
}

int litEntreeMemoire(const QByteArray& contenu, const QString& entree, QByteArray& octets, bool& incoherente,
                     qint64 maximum)
{
    octets.clear();
    incoherente = false;
    if (!fabrique())
        return ModuleAbsent;
    int erreur = 0;
    std::unique_ptr<ArchiveZIP> za = fabrique()->ouvreMemoire(contenu, FabriqueArchivesZIP::Mode::Lecture, erreur);
    if (!za) {
        incoherente = erreur == ErreurIncoherente;
        return ArchiveIllisible;
    }
    return litEntreeDe(*za, entree, octets, maximum);
}

int liste(ccZip& zip)
{
    Course course(zip);
    if (course.occupe())
        return Occupe;
    if (!QFileInfo(zip.Name()).isFile())
        return ArchiveAbsente;
    if (!moduleCharge())
        return ModuleAbsent;
    Archive za = ouvreEnLecture(zip);
    if (!za)
        return ArchiveIllisible;
    etat().collecte = true;
    const qint64 n = za->nombre();
    for (qint64 i = 0; i < n; ++i) {
        const QString t = nomEntree(za, i);
        if (t.isNull())
            continue;
        ajouteAuRecueil(zip, t, false);
        note(t);
    }
    const QByteArray c = za->commentaire();
    if (!c.isEmpty()) {
        const QString commentaire = QString::fromUtf8(c);
        fixeCommentaire(zip, commentaire);
        note(commentaire);
    }
    etat().collecte = false;
    return Ok;
}

int extrait(ccZip& zip, const OptionsUnzip& o)
{
    Course course(zip);
    if (course.occupe())
        return Occupe;
    etat().info.clear();
    if (!QFileInfo(zip.Name()).isFile()) {
        note(QStringLiteral("archive absente : ") + zip.Name());
        return ArchiveAbsente;
    }
    if (!moduleCharge())
        return ModuleAbsent;
    Archive za = ouvreEnLecture(zip);
    if (!za)
        return ArchiveIllisible;

    const QString racine = avecSeparateurFinal(normaliseSeparateurs(o.dossierExtraction));
    const qint64 n = za->nombre();
    // What the entries to extract would write, from their declared sizes,
    // before anything is written.
    {
        qint64 total = 0;
        for (qint64 k = 0; k < n; ++k) {
            const QString nom = nomEntree(za, k);
            if (!nom.isNull() && !o.entree.isEmpty() && nom.compare(o.entree, Qt::CaseInsensitive) != 0)
                continue;
            const qint64 plafond = o.limite > 0 ? o.limite : kTotalMaximum;
            EntreeZIP st;
            if (za->decrit(k, st) && st.tailleConnue)
                total += std::min<quint64>(quint64(st.taille), quint64(plafond) + 1);
            if (total > plafond)
                break;
        }
        if (o.limite > 0 ? total > o.limite : !tailleAcceptable(total, QFileInfo(zip.Name()).size())) {
            note(QStringLiteral("refusé, l'archive écrirait ") + QString::number(total)
                 + QStringLiteral(" octets : ") + zip.Name());
            return ArchiveIllisible;
        }
    }
    QDir().mkpath(racine);
    int code = Ok;
    QByteArray motDePasse;
    for (qint64 k = 0; k < n; ++k) {
        ui().evenements();
        const qint64 i = k;
        const QString nom = nomEntree(za, i);
        if (nom.isNull()) {
            code = Avertissement;
            continue;
        }
        if (!o.entree.isEmpty() && nom.compare(o.entree, Qt::CaseInsensitive) != 0)
            continue;
        QString relatif = cheminEntreeSur(nom);
        if (relatif.isEmpty()) {
            note(QStringLiteral("refusé : ") + nom);
            code = Avertissement;
            continue;
        }
        if (relatif.endsWith(QLatin1Char('/'))) {
            if (o.recreeDossiers)
                QDir().mkpath(racine + relatif);
            continue;
        }
        if (!o.recreeDossiers)
            relatif = relatif.section(QLatin1Char('/'), -1);
        const QString cible = racine + relatif;
        QDir().mkpath(QFileInfo(cible).path());

        const Copie c = extraitEntree(za, i, nom, cible, motDePasse);
        if (c != Copie::Ecrite) {
            note(QStringLiteral("non extrait : ") + nom);
            if (code == Ok || c == Copie::EcritureImpossible)
                code = c == Copie::EcritureImpossible ? EcritureImpossible : Avertissement;
        }
    }
    return code;
}

int verifie(ccZip& zip)
{
    Course course(zip);
    if (course.occupe())
        return Occupe;
    etat().info.clear();
    if (!QFileInfo(zip.Name()).isFile()) {
        note(QStringLiteral("archive absente : ") + zip.Name());
        return ArchiveAbsente;
    }
    if (!moduleCharge())
        return ModuleAbsent;
    int erreur = 0;
    Archive za = ouvreArchive(zip.Name(), FabriqueArchivesZIP::Mode::Verification, erreur);
    if (!za) {
        note(QStringLiteral("archive illisible : ") + zip.Name() + QStringLiteral(" (") + texteErreurZip(erreur)
             + QLatin1Char(')'));
        return ArchiveIllisible;
    }
    int code = Ok;
    QByteArray tampon(64 * 1024, Qt::Uninitialized);
    const qint64 n = za->nombre();
    qint64 lus = 0;
    for (qint64 k = 0; k < n && code == Ok; ++k) {
        ui().evenements();
        const qint64 i = k;
        QString nom = nomEntree(za, i);
        if (nom.isNull())
            nom = QString::number(k);
        int erreurEntree = 0;
        QString texte;
        std::unique_ptr<FluxZIP> f = za->ouvre(i, nullptr, erreurEntree, texte);
        if (!f) {
            note(QStringLiteral("illisible : ") + nom + QStringLiteral(" (") + texte + QLatin1Char(')'));
            code = ArchiveIllisible;
            break;
        }
        for (;;) {
            const qint64 lu = f->lit(tampon.data(), tampon.size());
            if (lu == 0)
                break;
            if (lu < 0) {
                note(QStringLiteral("illisible : ") + nom + QStringLiteral(" (") + f->erreur() + QLatin1Char(')'));
                code = ArchiveIllisible;
                break;
            }
            lus += lu;
            if (zip.limite() > 0 && lus > zip.limite()) {
                note(QStringLiteral("refusé, l'archive écrirait plus que ") + QString::number(zip.limite())
                     + QStringLiteral(" octets : ") + zip.Name());
                code = ArchiveIllisible;
                break;
            }
        }
    }
    return code;
}

int compresse(ccZip& zip, const OptionsZip& o, const QString& motif)
{
    Course course(zip);
    if (course.occupe())
        return Occupe;
    etat().collecte = true;

    const QString m = normaliseSeparateurs(motif);
    const int barre = m.lastIndexOf(QLatin1Char('/'));
    const QString dossier = barre >= 0 ? m.left(barre + 1) : QStringLiteral("./");
    QString modele = barre >= 0 ? m.mid(barre + 1) : m;
    if (modele.isEmpty() || modele == QLatin1String("*.*"))
        modele = QStringLiteral("*");
    const QRegularExpression re(QRegularExpression::wildcardToRegularExpression(
                                    modele, QRegularExpression::UnanchoredWildcardConversion)
                                        .prepend(QLatin1Char('^'))
                                        .append(QLatin1Char('$')),
                                QRegularExpression::CaseInsensitiveOption);

    QList<Source> sources;
    collecteFichiers(dossier, QString(), re, o.recursif, sources);
    if (o.sansDossiers) {
        for (Source& s : sources)
            s.nom = s.nom.section(QLatin1Char('/'), -1);
    }
    if (sources.isEmpty())
        return RienAFaire;
    if (!moduleCharge())
        return ModuleAbsent;

    int erreur = 0;
    Archive za = ouvreArchive(zip.Name(),
                              o.ajout ? FabriqueArchivesZIP::Mode::Ajout : FabriqueArchivesZIP::Mode::Remplacement,
                              erreur);
    if (!za) {
        note(QStringLiteral("archive illisible : ") + zip.Name() + QStringLiteral(" (")
             + texteErreurZip(erreur) + QLatin1Char(')'));
        return erreur == ErreurPasZip || erreur == ErreurIncoherente ? ArchiveIllisible : EcritureImpossible;
    }

    const int niveau = std::clamp(o.niveau, 0, 9);
    int code = Ok;
    std::deque<QByteArray> donnees;   // kept alive until the archive is written
    QStringList noms;
    for (const Source& s : sources) {
        ui().evenements();
        if (noms.contains(s.nom, Qt::CaseInsensitive)) {
            note(QStringLiteral("nom en double, ignoré : ") + s.chemin);
            code = Avertissement;
            continue;
        }
        // One open, and the size and date from it (a new year packs every
        // record of a share: each look is a round trip).
        QByteArray octets;
        qint64 modifieMs = 0;
        if (!litOctets(s.chemin, octets, modifieMs)) {
            note(QStringLiteral("illisible : ") + s.chemin);
            code = Avertissement;
            continue;
        }
        donnees.push_back(std::move(octets));
        if (!za->ajoute(s.nom.toUtf8(), donnees.back(), niveau, modifieMs > 0 ? modifieMs / 1000 : -1)) {
            note(QStringLiteral("non ajouté : ") + s.chemin);
            code = Avertissement;
            continue;
        }
        noms << s.nom;
        ajouteAuRecueil(zip, s.nom, true);
        note(s.nom);
    }
    if (o.commentaire && !zip.Comm().isEmpty())
        za->fixeCommentaire(zip.Comm().toUtf8());
    QString texte;
    if (!za->termine(texte)) {
        note(QStringLiteral("écriture impossible : ") + zip.Name() + QStringLiteral(" (") + texte
             + QLatin1Char(')'));
        return EcritureImpossible;
    }
    rendDurable(zip.Name());   // an archive holds the school's data
    return code;
}

} // namespace oka::mZipDLLProc

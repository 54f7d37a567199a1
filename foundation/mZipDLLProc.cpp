#include "mZipDLLProc.h"

#include "Fichiers.h"
#include "Interaction.h"
#include "ccZip.h"

#include <algorithm>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QMutex>
#include <QStringDecoder>

#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <set>
#include <zip.h>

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

// Archives opened through the fallback below, with the entries whose name
// claimed UTF-8 and was not: those names are read as their raw bytes.
QMutex& verrouNomsBruts()
{
    static QMutex m;
    return m;
}

std::map<const zip_t*, std::set<zip_uint64_t>>& nomsBruts()
{
    static std::map<const zip_t*, std::set<zip_uint64_t>> m;
    return m;
}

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
zip_t* ouvreSansUtf8Faux(const QString& chemin, int mode, std::set<zip_uint64_t>& brutes)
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
    zip_error_t e;
    zip_error_init(&e);
    void* copie = std::malloc(size_t(n));
    if (!copie)
        return nullptr;
    std::memcpy(copie, b.constData(), size_t(n));
    zip_source_t* source = zip_source_buffer_create(copie, zip_uint64_t(n), 1, &e);
    if (!source) {
        std::free(copie);
        zip_error_fini(&e);
        return nullptr;
    }
    zip_t* za = zip_open_from_source(source, mode, &e);
    if (!za)
        zip_source_free(source);
    zip_error_fini(&e);
    return za;
}

zip_t* ouvreArchive(const QString& chemin, int mode, int& erreur)
{
    erreur = 0;
    zip_t* za = zip_open(cheminNatif(chemin).constData(), mode, &erreur);
    if (!za && erreur == ZIP_ER_INCONS && (mode & ZIP_RDONLY)) {
        std::set<zip_uint64_t> brutes;
        if ((za = ouvreSansUtf8Faux(chemin, mode, brutes))) {
            erreur = 0;
            const QMutexLocker verrou(&verrouNomsBruts());
            nomsBruts()[za] = std::move(brutes);
        }
    }
    return za;
}

// Closes an archive opened for reading.
void ferme(zip_t* za)
{
    {
        const QMutexLocker verrou(&verrouNomsBruts());
        nomsBruts().erase(za);
    }
    zip_discard(za);
}

// The name of entry i: UTF-8 or CP437 as the archive says, or the raw
// bytes (Windows-1252, the school's own code page) of a name that claimed
// UTF-8 and was not. Null string when libzip has none.
QString nomEntree(zip_t* za, zip_uint64_t i)
{
    bool brut = false;
    {
        const QMutexLocker verrou(&verrouNomsBruts());
        const auto it = nomsBruts().find(za);
        brut = it != nomsBruts().end() && it->second.count(i);
    }
    const char* c = zip_get_name(za, i, brut ? ZIP_FL_ENC_RAW : ZIP_FL_ENC_GUESS);
    if (!c)
        return QString();
    return brut ? depuis1252(QByteArray(c)) : QString::fromUtf8(c);
}

QString texteErreurZip(int code)
{
    zip_error_t e;
    zip_error_init_with_code(&e, code);
    const QString t = QString::fromUtf8(zip_error_strerror(&e));
    zip_error_fini(&e);
    return t;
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
Copie copieEntree(zip_file_t* f, const QString& cible, qint64 limite)
{
    qint64 ecrits = 0;
    EcritureAtomique sortie(cible);
    if (!sortie.ouverte())
        return Copie::EcritureImpossible;
    QByteArray tampon(64 * 1024, Qt::Uninitialized);
    for (;;) {
        const zip_int64_t lu = zip_fread(f, tampon.data(), static_cast<zip_uint64_t>(tampon.size()));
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

Copie copieEtFerme(zip_file_t* f, const QString& cible, qint64 limite)
{
    const Copie c = copieEntree(f, cible, limite);
    zip_fclose(f);
    return c;
}

// Extracts entry i into `cible`. An encrypted entry is first tried with the
// password that opened the previous encrypted entry of this run, then the
// user is asked, three times at most; an empty or cancelled answer skips
// it. A password is wrong when libzip says so at opening or, since the
// check at opening holds on one byte, when the decrypted data do not read.
Copie extraitEntree(zip_t* za, zip_uint64_t i, const QString& nom, const QString& cible,
                    QByteArray& motDePasse)
{
    zip_stat_t st;
    zip_stat_init(&st);
    const bool chiffre = zip_stat_index(za, i, 0, &st) == 0
        && (st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE;
    const qint64 limite = (st.valid & ZIP_STAT_SIZE) ? qint64(st.size) : 0;
    if (!chiffre) {
        zip_file_t* f = zip_fopen_index(za, i, 0);
        return f ? copieEtFerme(f, cible, limite) : Copie::LectureImpossible;
    }

    for (int tentative = motDePasse.isEmpty() ? 1 : 0; tentative <= 3; ++tentative) {
        QByteArray mdp = motDePasse;
        if (tentative > 0 && !demandeMotDePasse(mdp)) {
            note(QStringLiteral("sans mot de passe, ignoré : ") + nom);
            return Copie::LectureImpossible;
        }
        zip_file_t* f = zip_fopen_index_encrypted(za, i, 0, mdp.constData());
        if (!f) {
            const int code = zip_error_code_zip(zip_get_error(za));
            zip_error_clear(za);
            if (code != ZIP_ER_WRONGPASSWD) {
                note(QStringLiteral("illisible : ") + nom + QStringLiteral(" (") + texteErreurZip(code)
                     + QLatin1Char(')'));
                return Copie::LectureImpossible;
            }
        } else {
            const Copie c = copieEtFerme(f, cible, limite);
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

// Opens the archive for reading; an unreadable one is noted in the
// information text.
static zip_t* ouvreEnLecture(const ccZip& zip)
{
    int erreur = 0;
    zip_t* za = ouvreArchive(zip.Name(), ZIP_RDONLY, erreur);
    if (!za)
        note(QStringLiteral("archive illisible : ") + zip.Name() + QStringLiteral(" (") + texteErreurZip(erreur)
             + QLatin1Char(')'));
    return za;
}

int litEntree(const QString& archive, const QString& entree, QByteArray& octets, qint64 maximum)
{
    octets.clear();
    if (!QFileInfo(archive).isFile())
        return ArchiveAbsente;
    int erreur = 0;
    zip_t* za = ouvreArchive(archive, ZIP_RDONLY, erreur);
    if (!za)
        return ArchiveIllisible;
    zip_int64_t idx = zip_name_locate(za, entree.toUtf8().constData(), ZIP_FL_NOCASE | ZIP_FL_ENC_GUESS);
    int code = Avertissement;
    zip_stat_t st;
    zip_stat_init(&st);
    if (idx >= 0 && zip_stat_index(za, static_cast<zip_uint64_t>(idx), 0, &st) == 0
        && !((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE)
        && (!(st.valid & ZIP_STAT_SIZE) || static_cast<qint64>(st.size) <= maximum)) {
        if (zip_file_t* f = zip_fopen_index(za, static_cast<zip_uint64_t>(idx), 0)) {
            QByteArray tampon(64 * 1024, Qt::Uninitialized);
            code = Ok;
            for (;;) {
                const zip_int64_t lu = zip_fread(f, tampon.data(), static_cast<zip_uint64_t>(tampon.size()));
                if (lu < 0 || octets.size() + lu > maximum) {
                    code = Avertissement;
                    octets.clear();
                    break;
                }
                if (lu == 0)
                    break;
                octets.append(tampon.constData(), static_cast<qsizetype>(lu));
            }
            zip_fclose(f);
        }
    }
    ferme(za);
    return code;
}

int liste(ccZip& zip)
{
    Course course(zip);
    if (course.occupe())
        return Occupe;
    if (!QFileInfo(zip.Name()).isFile())
        return ArchiveAbsente;
    zip_t* za = ouvreEnLecture(zip);
    if (!za)
        return ArchiveIllisible;
    etat().collecte = true;
    const zip_int64_t n = zip_get_num_entries(za, 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        const QString t = nomEntree(za, static_cast<zip_uint64_t>(i));
        if (t.isNull())
            continue;
        ajouteAuRecueil(zip, t, false);
        note(t);
    }
    int longueur = 0;
    const char* c = zip_get_archive_comment(za, &longueur, ZIP_FL_ENC_GUESS);
    if (c && longueur > 0) {
        const QString commentaire = QString::fromUtf8(c, longueur);
        fixeCommentaire(zip, commentaire);
        note(commentaire);
    }
    etat().collecte = false;
    ferme(za);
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
    zip_t* za = ouvreEnLecture(zip);
    if (!za)
        return ArchiveIllisible;

    const QString racine = avecSeparateurFinal(normaliseSeparateurs(o.dossierExtraction));
    const zip_int64_t n = zip_get_num_entries(za, 0);
    // What the entries to extract would write, from their declared sizes,
    // before anything is written.
    {
        qint64 total = 0;
        for (zip_int64_t k = 0; k < n; ++k) {
            const QString nom = nomEntree(za, zip_uint64_t(k));
            if (!nom.isNull() && !o.entree.isEmpty() && nom.compare(o.entree, Qt::CaseInsensitive) != 0)
                continue;
            zip_stat_t st;
            zip_stat_init(&st);
            if (zip_stat_index(za, zip_uint64_t(k), 0, &st) == 0 && (st.valid & ZIP_STAT_SIZE))
                total += qint64(std::min<zip_uint64_t>(st.size, zip_uint64_t(kTotalMaximum) + 1));
            if (total > kTotalMaximum)
                break;
        }
        if (!tailleAcceptable(total, QFileInfo(zip.Name()).size())) {
            note(QStringLiteral("refusé, l'archive écrirait ") + QString::number(total)
                 + QStringLiteral(" octets : ") + zip.Name());
            ferme(za);
            return ArchiveIllisible;
        }
    }
    QDir().mkpath(racine);
    int code = Ok;
    QByteArray motDePasse;
    for (zip_int64_t k = 0; k < n; ++k) {
        ui().evenements();
        const auto i = static_cast<zip_uint64_t>(k);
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
    ferme(za);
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
    int erreur = 0;
    zip_t* za = ouvreArchive(zip.Name(), ZIP_RDONLY | ZIP_CHECKCONS, erreur);
    if (!za) {
        note(QStringLiteral("archive illisible : ") + zip.Name() + QStringLiteral(" (") + texteErreurZip(erreur)
             + QLatin1Char(')'));
        return ArchiveIllisible;
    }
    int code = Ok;
    QByteArray tampon(64 * 1024, Qt::Uninitialized);
    const zip_int64_t n = zip_get_num_entries(za, 0);
    for (zip_int64_t k = 0; k < n && code == Ok; ++k) {
        ui().evenements();
        const auto i = static_cast<zip_uint64_t>(k);
        QString nom = nomEntree(za, i);
        if (nom.isNull())
            nom = QString::number(k);
        zip_file_t* f = zip_fopen_index(za, i, 0);
        if (!f) {
            note(QStringLiteral("illisible : ") + nom + QStringLiteral(" (")
                 + QString::fromUtf8(zip_strerror(za)) + QLatin1Char(')'));
            code = ArchiveIllisible;
            break;
        }
        for (;;) {
            const zip_int64_t lu = zip_fread(f, tampon.data(), static_cast<zip_uint64_t>(tampon.size()));
            if (lu == 0)
                break;
            if (lu < 0) {
                note(QStringLiteral("illisible : ") + nom + QStringLiteral(" (")
                     + QString::fromUtf8(zip_file_strerror(f)) + QLatin1Char(')'));
                code = ArchiveIllisible;
                break;
            }
        }
        zip_fclose(f);
    }
    ferme(za);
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

    int erreur = 0;
    zip_t* za = ouvreArchive(zip.Name(), o.ajout ? ZIP_CREATE : (ZIP_CREATE | ZIP_TRUNCATE), erreur);
    if (!za) {
        note(QStringLiteral("archive illisible : ") + zip.Name() + QStringLiteral(" (")
             + texteErreurZip(erreur) + QLatin1Char(')'));
        return erreur == ZIP_ER_NOZIP || erreur == ZIP_ER_INCONS ? ArchiveIllisible : EcritureImpossible;
    }

    const int niveau = std::clamp(o.niveau, 0, 9);
    int code = Ok;
    std::deque<QByteArray> donnees;   // kept alive until zip_close has written them
    QStringList noms;
    for (const Source& s : sources) {
        ui().evenements();
        if (noms.contains(s.nom, Qt::CaseInsensitive)) {
            note(QStringLiteral("nom en double, ignoré : ") + s.chemin);
            code = Avertissement;
            continue;
        }
        QFile f(s.chemin);
        if (!f.open(QIODevice::ReadOnly)) {
            note(QStringLiteral("illisible : ") + s.chemin);
            code = Avertissement;
            continue;
        }
        donnees.push_back(f.readAll());
        const QByteArray& d = donnees.back();
        zip_source_t* src = zip_source_buffer(za, d.constData(), static_cast<zip_uint64_t>(d.size()), 0);
        if (!src) {
            code = Avertissement;
            continue;
        }
        const zip_int64_t idx =
            zip_file_add(za, s.nom.toUtf8().constData(), src, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
        if (idx < 0) {
            zip_source_free(src);
            note(QStringLiteral("non ajouté : ") + s.chemin);
            code = Avertissement;
            continue;
        }
        const auto u = static_cast<zip_uint64_t>(idx);
        if (niveau == 0)
            zip_set_file_compression(za, u, ZIP_CM_STORE, 0);
        else
            zip_set_file_compression(za, u, ZIP_CM_DEFLATE, static_cast<zip_uint32_t>(niveau));
        const QDateTime modif = QFileInfo(s.chemin).lastModified();
        if (modif.isValid())
            zip_file_set_mtime(za, u, static_cast<time_t>(modif.toSecsSinceEpoch()), 0);
        noms << s.nom;
        ajouteAuRecueil(zip, s.nom, true);
        note(s.nom);
    }
    if (o.commentaire && !zip.Comm().isEmpty()) {
        const QByteArray c = zip.Comm().toUtf8().left(0xFFFF);
        zip_set_archive_comment(za, c.constData(), static_cast<zip_uint16_t>(c.size()));
    }
    if (zip_close(za) != 0) {
        note(QStringLiteral("écriture impossible : ") + zip.Name() + QStringLiteral(" (")
             + QString::fromUtf8(zip_strerror(za)) + QLatin1Char(')'));
        zip_discard(za);
        return EcritureImpossible;
    }
    rendDurable(zip.Name());   // an archive holds the school's data
    return code;
}

} // namespace oka::mZipDLLProc

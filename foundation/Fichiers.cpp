#include "Fichiers.h"

#include "Partage.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSysInfo>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <deque>
#include <limits>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#ifdef Q_OS_UNIX
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#else
#include <filesystem>
#include <memory>
#endif

namespace oka {

// ---------------------------------------------------------------- errors

namespace {
thread_local int t_derniereErreur = 0;
void noteErreur(int e)
{
    t_derniereErreur = e;
}
} // namespace

int derniereErreurEcriture()
{
    return t_derniereErreur;
}

bool disquePlein(int e)
{
    return e == ENOSPC
#ifdef EDQUOT
        || e == EDQUOT
#endif
        ;
}

namespace {
// Windows-1252 bytes 0x80..0x9F. Bytes with no character (0x81, 0x8D, 0x8F,
// 0x90, 0x9D) map to the C1 control of the same code, as Windows does, so
// that every byte survives a read and a write.
const char16_t k1252[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

char octet1252(char16_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return char(c);
    for (int i = 0; i < 32; ++i)
        if (k1252[i] == c)
            return char(0x80 + i);
    return '?';
}
} // namespace

QString depuis1252(const QByteArray& octets)
{
    QString s;
    s.resize(octets.size());
    QChar* d = s.data();
    for (qsizetype i = 0; i < octets.size(); ++i) {
        const unsigned char b = static_cast<unsigned char>(octets[i]);
        d[i] = (b >= 0x80 && b < 0xA0) ? QChar(k1252[b - 0x80]) : QChar(char16_t(b));
    }
    return s;
}

QByteArray vers1252(const QString& texte)
{
    QByteArray b;
    b.resize(texte.size());
    char* d = b.data();
    qsizetype n = 0;
    for (qsizetype i = 0; i < texte.size(); ++i) {
        const char16_t c = texte[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < texte.size() && texte[i + 1].isLowSurrogate())
            ++i;   // a character outside the basic plane: one '?'
        d[n++] = (QChar::isSurrogate(c)) ? '?' : octet1252(c);
    }
    b.resize(n);
    return b;
}

bool litOctets(const QString& chemin, QByteArray& octets)
{
    qint64 modifie = 0;
    return litOctets(chemin, octets, modifie);
}

#ifdef Q_OS_UNIX
namespace {

// A plain file opened for reading, its state taken from the open file itself
// (no look at the path before): -1 when it cannot be opened or is not a plain
// file (errno EISDIR then). Not blocking, so that a pipe of that name is
// refused instead of waited on.
int ouvreFichierEnLecture(const QString& chemin, struct stat& st)
{
    const QByteArray nom = QFile::encodeName(chemin);
    compteOperation(OperationFichier::Ouverture, nom);
    const int fd = ::open(nom.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return -1;
    compteOperation(OperationFichier::Etat, nom);
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        errno = EISDIR;
        return -1;
    }
    return fd;
}

} // namespace
#endif

bool litOctets(const QString& chemin, QByteArray& octets, qint64& modifieMs)
{
#ifdef Q_OS_UNIX
    // One open, one fstat and the reads: these files are read by thousands
    // (every pupil file of an establishment for an export).
    struct stat st;
    const int fd = ouvreFichierEnLecture(chemin, st);
    if (fd < 0)
        return false;
    modifieMs = qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000;
    // The announced size, then whatever the file grew by meanwhile.
    qsizetype n = 0;
    octets.resize(qsizetype(st.st_size) + 1);
    for (;;) {
        if (n == octets.size())
            octets.resize(octets.size() * 2 + 4096);
        const ssize_t lu = ::read(fd, octets.data() + n, size_t(octets.size() - n));
        if (lu < 0) {
            if (errno == EINTR)
                continue;
            ::close(fd);
            octets.clear();
            return false;
        }
        if (lu == 0)
            break;
        n += lu;
    }
    ::close(fd);
    octets.resize(n);
    return true;
#else
    QFile f(chemin);
    const QFileInfo fi(chemin);
    if (!fi.isFile() || !f.open(QIODevice::ReadOnly))
        return false;
    modifieMs = fi.lastModified().toMSecsSinceEpoch();
    octets = f.readAll();
    return f.error() == QFileDevice::NoError;
#endif
}

bool fichierLisible(const QString& chemin)
{
#ifdef Q_OS_UNIX
    struct stat st;
    const int fd = ouvreFichierEnLecture(chemin, st);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
#else
    QFile f(chemin);
    return QFileInfo(chemin).isFile() && f.open(QIODevice::ReadOnly);
#endif
}

bool estDossier(const QString& chemin)
{
    if (chemin.isEmpty())
        return false;
#ifdef Q_OS_UNIX
    const QByteArray nom = QFile::encodeName(chemin);
    compteOperation(OperationFichier::Etat, nom);
    struct stat st;
    return ::stat(nom.constData(), &st) == 0 && S_ISDIR(st.st_mode);
#else
    return QFileInfo(chemin).isDir();
#endif
}

namespace {

// ---------------------------------------------------------------- platform

QByteArray natif(const QString& chemin)
{
    return QFile::encodeName(chemin);
}

QString dossierDe(const QString& chemin)
{
    const qsizetype p = chemin.lastIndexOf(QLatin1Char('/'));
    return p < 0 ? QString() : chemin.left(p + 1);
}

bool existeSurDisque(const QString& chemin)
{
#ifdef Q_OS_UNIX
    const QByteArray n = natif(chemin);
    compteOperation(OperationFichier::Etat, n);
    struct stat st;
    return ::stat(n.constData(), &st) == 0;
#else
    return QFileInfo::exists(chemin);
#endif
}

// The system calls a network share can make fail for a moment (a Windows
// server refuses to replace or delete a file another workstation holds
// open; some SMB clients replace a file by "delete, then rename"), and the
// tests' way to make them fail.
AppelsSysteme& appels()
{
    static AppelsSysteme a;
    return a;
}

int renommeSysteme(const QByteArray& de, const QByteArray& vers)
{
    compteOperation(OperationFichier::Renommage, vers);
    if (appels().renomme)
        return appels().renomme(de.constData(), vers.constData());
#ifdef Q_OS_UNIX
    return ::rename(de.constData(), vers.constData());
#else
    return QFile::rename(QFile::decodeName(de), QFile::decodeName(vers)) ? 0 : -1;
#endif
}

int supprimeSysteme(const QByteArray& chemin)
{
    compteOperation(OperationFichier::Suppression, chemin);
    if (appels().supprime)
        return appels().supprime(chemin.constData());
#ifdef Q_OS_UNIX
    return ::unlink(chemin.constData());
#else
    if (QFile::remove(QFile::decodeName(chemin)))
        return 0;
    errno = QFileInfo::exists(QFile::decodeName(chemin)) ? EBUSY : ENOENT;
    return -1;
#endif
}

#ifdef Q_OS_UNIX
int creeSysteme(const QByteArray& chemin)
{
    compteOperation(OperationFichier::Ouverture, chemin);
    if (appels().cree)
        return appels().cree(chemin.constData());
    return ::open(chemin.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
}
#endif

// Tries `essai` again after 2, 4, 8... ms (at most half a second apart)
// until it succeeds or about reprisesMs have passed: sharing violations
// last milliseconds.
// Only the failures a share gives for a moment are tried again (a folder in
// the way or a missing file is not going to change). EEXIST too: an SMB
// client that replaces by "delete, then rename" reports so when the delete
// was refused because another workstation holds the file open.
bool passager(int e)
{
    return e == EBUSY || e == EACCES || e == EPERM || e == ETXTBSY || e == EAGAIN || e == EINTR || e == EIO
        || e == EEXIST
#ifdef ESTALE
        || e == ESTALE
#endif
        ;
}

template <typename Essai>
bool avecReprises(Essai essai)
{
    int attente = 2;
    int total = 0;
    for (;;) {
        if (essai())
            return true;
        if (!passager(errno) || total >= appels().reprisesMs)
            return false;
        QThread::msleep(static_cast<unsigned long>(attente));
        total += attente;
        attente = std::min(attente * 2, 500);
    }
}

std::atomic<qint64> g_syncDonnees{0};
std::atomic<qint64> g_syncDossiers{0};

#ifdef Q_OS_UNIX
// Syncs a folder's entries (after a rename into it). Some file systems
// refuse to sync a folder (EINVAL); the rename itself has then been done by
// the server and nothing more can be asked.
void synchroniseDossier(const QString& dossier)
{
    const QByteArray d = natif(dossier.isEmpty() ? QStringLiteral(".") : dossier);
    compteOperation(OperationFichier::Ouverture, d);
    const int fd = ::open(d.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ++g_syncDossiers;
    ::fsync(fd);
    ::close(fd);
}

bool synchroniseDonnees(int fd)
{
    ++g_syncDonnees;
#if defined(Q_OS_LINUX)
    return ::fdatasync(fd) == 0;
#else
    return ::fsync(fd) == 0;
#endif
}

bool ecritTout(int fd, const char* d, qint64 n)
{
    while (n > 0) {
        const ssize_t e = ::write(fd, d, static_cast<size_t>(std::min<qint64>(n, 1 << 30)));
        if (e < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        d += e;
        n -= e;
    }
    return true;
}
#endif

// ---------------------------------------------------------------- listings

// The key names are compared by: case-folded (ASCII names, nearly all of
// them, the quick way).
QString cleSansCasse(const QString& nom)
{
    const qsizetype n = nom.size();
    const QChar* s = nom.constData();
    for (qsizetype i = 0; i < n; ++i)
        if (s[i].unicode() >= 0x80)
            return nom.toCaseFolded();
    QString r(n, Qt::Uninitialized);
    QChar* d = r.data();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = s[i].unicode();
        d[i] = QChar(char16_t((c >= 'A' && c <= 'Z') ? c + 32 : c));
    }
    return r;
}

// One folder's entries as the system gives them: the names' bytes, each
// followed by a NUL, read in one pass without stat-ing or decoding any of
// them (an establishment folder holds thousands of records; only the names
// looked up, or that look like leftovers, are ever decoded).
struct Listage {
    QByteArray octets;
    QByteArray minuscules;             // the same bytes, ASCII letters lowered
    std::vector<qsizetype> debuts;     // where each name begins
    std::vector<unsigned char> types;  // what the system said each entry is (DT_*), DT_UNKNOWN elsewhere
    std::vector<quint32> cases;             // index table: 0 free, else entry + 1
    std::vector<std::string_view> cles;      // each entry's key (its lowered bytes, or its folded name)
    std::deque<std::string> clesNonAscii;
    bool indexe = false;
    bool doublons = false;   // two names that differ only by case

    QString nom(qsizetype debut) const { return QFile::decodeName(octets.constData() + debut); }
    std::string_view vue(const QByteArray& b, qsizetype debut) const
    {
        return std::string_view(b.constData() + debut);
    }

    bool lit(const QString& dossier)
    {
#ifdef Q_OS_UNIX
        const QByteArray nd = natif(dossier.isEmpty() ? QStringLiteral(".") : dossier);
        compteOperation(OperationFichier::Listage, nd);
        DIR* d = ::opendir(nd.constData());
        if (!d)
            return false;
        octets.reserve(64 * 1024);
        while (const dirent* e = ::readdir(d)) {
            const char* n = e->d_name;
            if (n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0)))
                continue;
            debuts.push_back(octets.size());
            types.push_back(e->d_type);
            octets.append(n, static_cast<qsizetype>(std::strlen(n)) + 1);
        }
        ::closedir(d);
#else
        QDir d(dossier);
        if (!d.exists())
            return false;
        for (const QString& n : d.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::NoSort)) {
            debuts.push_back(octets.size());
            types.push_back(0);
            octets.append(QFile::encodeName(n));
            octets.append('\0');
        }
#endif
        minuscules = octets;
        char* m = minuscules.data();
        for (qsizetype i = 0; i < minuscules.size(); ++i)
            if (m[i] >= 'A' && m[i] <= 'Z')
                m[i] = char(m[i] + 32);
        return true;
    }

    // Of two names that differ only by case, the first in list order wins,
    // as when the folder was searched in order.
    //
    // The index is one flat table (open addressing, linear probing), built in
    // one pass with a single allocation: an establishment folder holds
    // thousands of names and a start looks up a few dozen of them.
    void indexe_()
    {
        const size_t n = debuts.size();
        size_t taille = 16;
        while (taille < 2 * n)
            taille *= 2;
        cases.assign(taille, 0);
        cles.resize(n);
        for (size_t k = 0; k < n; ++k) {
            const qsizetype debut = debuts[k];
            std::string_view cle = vue(minuscules, debut);
            bool ascii = true;
            for (const char c : cle)
                if (static_cast<unsigned char>(c) >= 0x80)
                    ascii = false;
            if (!ascii) {
                clesNonAscii.push_back(QFile::encodeName(cleSansCasse(nom(debut))).toStdString());
                cle = clesNonAscii.back();
            }
            cles[k] = cle;
            for (size_t i = hache(cle) & (taille - 1);; i = (i + 1) & (taille - 1)) {
                if (cases[i] == 0) {
                    cases[i] = static_cast<quint32>(k + 1);
                    break;
                }
                const size_t autre = cases[i] - 1;
                if (cles[autre] == cle) {
                    doublons = true;
                    if (compareListe(nom(debut), nom(debuts[autre])) < 0)
                        cases[i] = static_cast<quint32>(k + 1);
                    break;
                }
            }
        }
        indexe = true;
    }

    static size_t hache(std::string_view v)
    {
        return qHash(QByteArrayView(v.data(), static_cast<qsizetype>(v.size())));
    }

    // The name's entry (any case), or -1.
    qsizetype indice(const QString& n)
    {
        const QString trouve = cherche(n);
        if (trouve.isEmpty())
            return -1;
        const QByteArray o = QFile::encodeName(trouve);
        const std::string_view v(o.constData(), size_t(o.size()));
        for (size_t k = 0; k < debuts.size(); ++k)
            if (vue(octets, debuts[k]) == v)
                return qsizetype(k);
        return -1;
    }

    QString cherche(const QString& n)
    {
        if (!indexe)
            indexe_();
        const QByteArray octetsCle = QFile::encodeName(cleSansCasse(n));
        const std::string_view cle(octetsCle.constData(), static_cast<size_t>(octetsCle.size()));
        const size_t masque = cases.size() - 1;
        for (size_t i = hache(cle) & masque; cases[i] != 0; i = (i + 1) & masque) {
            if (cles[cases[i] - 1] != cle)
                continue;
            const QString trouve = nom(debuts[cases[i] - 1]);
            if (doublons && trouve != n) {
                // The exact spelling first, when the folder holds it too.
                const QByteArray exact = QFile::encodeName(n);
                for (const qsizetype d : debuts)
                    if (vue(octets, d) == std::string_view(exact.constData(), size_t(exact.size())))
                        return n;
            }
            return trouve;
        }
        return QString();
    }
};

struct Listages {
    int profondeur = 0;
    qint64 pris = 0;
    std::unordered_map<QString, Listage> dossiers;
    // Names of a folder found as given by one look during the operation:
    // a path resolved once (by its caller, then by the reader) costs one.
    std::unordered_map<QString, QSet<QString>> vus;
};

Listages& listages()
{
    thread_local Listages l;
    return l;
}

bool listeDossier(const QString& dossier, Listage& l)
{
    ++listages().pris;
    return l.lit(dossier);
}

// The listing of `dossier` kept by the current operation (taken now when
// needed), or null outside an operation or when the folder cannot be read.
Listage* listageOperation(const QString& dossier)
{
    Listages& l = listages();
    if (l.profondeur == 0)
        return nullptr;
    auto it = l.dossiers.find(dossier);
    if (it == l.dossiers.end()) {
        Listage nouveau;
        if (!listeDossier(dossier, nouveau))
            return nullptr;   // a folder that cannot be read is not remembered
        it = l.dossiers.emplace(dossier, std::move(nouveau)).first;
    }
    return &it->second;
}

// The folder's own spelling of `nom`, or an empty text.
QString nomSansCasse(const QString& dossier, const QString& nom)
{
    if (Listage* l = listageOperation(dossier))
        return l->cherche(nom);
    Listage l;
    if (!listeDossier(dossier, l))
        return QString();
    return l.cherche(nom);
}

// ---------------------------------------------------------------- scratch folder

QString& dossierBrouillon()
{
    static QString d;
    return d;
}

// ---------------------------------------------------------------- temporary names

// This workstation, as 8 hexadecimal digits: the same for every process of
// this computer, different (in practice) from the other workstations of a
// share.
QString posteCourant()
{
    static const QString p = [] {
        const QByteArray id = QSysInfo::machineHostName().toUtf8() + '|' + QSysInfo::machineUniqueId();
        quint32 h = 2166136261u;   // FNV-1a
        for (char c : id) {
            h ^= static_cast<unsigned char>(c);
            h *= 16777619u;
        }
        return QStringLiteral("%1").arg(h, 8, 16, QLatin1Char('0'));
    }();
    return p;
}

const QRegularExpression& motifTemporaire()
{
    static const QRegularExpression re(
        QStringLiteral("^.+\\.~oka\\.([0-9a-f]{8})\\.([0-9]{1,10})\\.([0-9A-Za-z]{6}|complet)$"));
    return re;
}

// libzip packs an archive into "<archive>.XXXXXX" and renames it at the end;
// a questionnaire saved from the editor is packed as "<archive>.nouveau"
// (so into "<archive>.nouveau.XXXXXX"), checked, then put in place. Either
// left behind is the trace of a packing that never finished: the archive
// it was to replace is whole.
const QRegularExpression& motifArchiveInterrompue()
{
    static const QRegularExpression re(QStringLiteral("^.+\\.zip(\\.nouveau)?(\\.[0-9A-Za-z]{6})?$"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re;
}

bool estArchiveInterrompue(const QString& nom)
{
    // A plain "<name>.zip" is an archive, not a leftover.
    return motifArchiveInterrompue().match(nom).hasMatch() && !nom.endsWith(QLatin1String(".zip"), Qt::CaseInsensitive);
}

QString alea6()
{
    static const char k[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    QString r(6, QLatin1Char('0'));
    for (int i = 0; i < 6; ++i)
        r[i] = QLatin1Char(k[QRandomGenerator::global()->bounded(62)]);
    return r;
}

bool processusVivant(qint64 pid)
{
#ifdef Q_OS_UNIX
    if (pid <= 0 || pid > std::numeric_limits<pid_t>::max())
        return false;
    if (pid == ::getpid())
        return true;
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
#else
    Q_UNUSED(pid);
    return true;   // unknown here: only the age decides
#endif
}

qint64 processusCourant()
{
    return QCoreApplication::applicationPid();
}

} // namespace

// ---------------------------------------------------------------- writes

EcritureAtomique::EcritureAtomique(const QString& cible, Durabilite durabilite)
    : cible_(cible)
    , durable_(durabilite == Durabilite::Durable && !estBrouillon(cible))
{
    noteErreur(0);
#ifdef Q_OS_UNIX
    // A symbolic link in the target's place is neither written through nor
    // replaced (another account may have put it in a shared folder).
    // A link the installation made (the application folder's chemins.txt
    // leads to /etc/oka6) is the file itself: the write goes beside its
    // target.
    struct stat st;
    compteOperation(OperationFichier::Etat, cible);
    bool present = ::lstat(natif(cible).constData(), &st) == 0;
    if (present && S_ISLNK(st.st_mode) && lienDeConfiance(cible)) {
        const QString vers = QFileInfo(cible).symLinkTarget();
        if (!vers.isEmpty()) {
            cible_ = vers;
            present = ::lstat(natif(cible_).constData(), &st) == 0;
        }
    }
    if (present && S_ISLNK(st.st_mode)) {
        signaleLien(cible_);
        return;
    }
    const bool existe = present && S_ISREG(st.st_mode);
    for (int essai = 0; essai < 16 && fd_ < 0; ++essai) {
        temporaire_ = nomTemporaire(cible_, alea6());
        compteOperation(OperationFichier::Ouverture, cible_);
        fd_ = ::open(natif(temporaire_).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd_ < 0 && errno != EEXIST)
            break;
    }
    if (fd_ < 0) {
        noteErreur(errno);
        temporaire_.clear();
        return;
    }
    // The file keeps its permissions; in a shared folder it is open to the
    // group and closed to the others.
    const int partage = modeFichierPourPartage(cible_, existe ? int(st.st_mode & 07777) : -1);
    if (partage >= 0)
        ::fchmod(fd_, mode_t(partage));
    else if (existe)
        ::fchmod(fd_, st.st_mode & 07777);
#else
    if (QFileInfo(cible).isSymLink()) {
        signaleLien(cible);
        return;
    }
    for (int essai = 0; essai < 16 && fd_ < 0; ++essai) {
        temporaire_ = nomTemporaire(cible, alea6());
        auto f = std::make_unique<QFile>(temporaire_);
        if (f->open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            fichier_ = std::move(f);
            fd_ = 0;
        }
    }
    if (fd_ < 0)
        temporaire_.clear();
#endif
}

EcritureAtomique::~EcritureAtomique()
{
    abandonne();
}

bool EcritureAtomique::ouverte() const
{
    return fd_ >= 0;
}

bool EcritureAtomique::ecrit(const char* donnees, qint64 taille)
{
    if (fd_ < 0 || echec_)
        return false;
#ifdef Q_OS_UNIX
    if (!ecritTout(fd_, donnees, taille)) {
        noteErreur(errno);
        echec_ = true;
    }
#else
    if (fichier_->write(donnees, taille) != taille)
        echec_ = true;
#endif
    return !echec_;
}

void EcritureAtomique::abandonne()
{
    if (fd_ < 0)
        return;
#ifdef Q_OS_UNIX
    ::close(fd_);
    ::unlink(natif(temporaire_).constData());
#else
    fichier_->close();
    fichier_.reset();
    QFile::remove(temporaire_);
#endif
    fd_ = -1;
}

bool EcritureAtomique::termine()
{
    if (fd_ < 0 || echec_) {
        abandonne();
        return false;
    }
#ifdef Q_OS_UNIX
    bool ok = !durable_ || synchroniseDonnees(fd_);
    if (!ok)
        noteErreur(errno);
    if (::close(fd_) != 0) {
        if (ok)
            noteErreur(errno);   // a share or a quota may say "full" only here
        ok = false;
    }
    fd_ = -1;
    if (!ok) {
        // The new data never got whole on the disk: the target is untouched.
        ::unlink(natif(temporaire_).constData());
        oublieListage(dossierDe(cible_));
        return false;
    }
    const QByteArray tmp = natif(temporaire_), cible = natif(cible_);
    if (!avecReprises([&] { return renommeSysteme(tmp, cible) == 0; })) {
        noteErreur(errno);
        if (existeSurDisque(cible_)) {
            ::unlink(tmp.constData());   // the old file is whole and stays
        } else {
            // The target is missing (a share that replaces by "delete, then
            // rename" failed half way): this file is the only whole copy. It
            // is never deleted; it is kept under a name that the next sweep
            // recognises and puts in place (BalayeTemporaires).
            const QString garde = nomCopieComplete(cible_);
            if (renommeSysteme(tmp, natif(garde)) == 0)
                temporaire_ = garde;
        }
        oublieListage(dossierDe(cible_));
        return false;
    }
    if (durable_)
        synchroniseDossier(dossierDe(cible_));
#else
    bool ok = fichier_->flush();
    fichier_->close();
    ok = ok && fichier_->error() == QFileDevice::NoError;
    fichier_.reset();
    fd_ = -1;
    std::error_code e;
    if (ok)
        std::filesystem::rename(std::filesystem::path(temporaire_.toStdWString()),
                                std::filesystem::path(cible_.toStdWString()), e);
    if (!ok || e) {
        QFile::remove(temporaire_);
        oublieListage(dossierDe(cible_));
        return false;
    }
#endif
    oublieListage(dossierDe(cible_));
    return true;
}

bool ecritOctetsAtomique(const QString& chemin, const QByteArray& octets)
{
    EcritureAtomique e(chemin);
    return e.ecrit(octets) && e.termine();
}

bool creeExclusif(const QString& chemin, const QByteArray& octets)
{
    noteErreur(0);
#ifdef Q_OS_UNIX
    const int fd = creeSysteme(natif(chemin));
    if (fd < 0) {
        noteErreur(errno);
        if (estLienSymbolique(chemin))
            signaleLien(chemin);
        return false;
    }
    oublieListage(dossierDe(chemin));
    const int partage = modeFichierPourPartage(chemin, -1);
    if (partage >= 0)
        ::fchmod(fd, mode_t(partage));
    bool ok = ecritTout(fd, octets.constData(), octets.size());
    if (ok && !estBrouillon(chemin))
        ok = synchroniseDonnees(fd);
    if (!ok)
        noteErreur(errno);
    if (::close(fd) != 0) {
        if (ok)
            noteErreur(errno);
        ok = false;
    }
    if (!ok) {
        supprimeSysteme(natif(chemin));
        return false;
    }
    if (!estBrouillon(chemin))
        synchroniseDossier(dossierDe(chemin));
    return true;
#else
    QFile f(chemin);
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    oublieListage(dossierDe(chemin));
    const bool ok = f.write(octets) == octets.size() && f.flush();
    f.close();
    if (!ok) {
        f.remove();
        return false;
    }
    return true;
#endif
}

void rendDurable(const QString& chemin)
{
    oublieListage(dossierDe(chemin));
    ajusteModePartage(chemin);
    if (estBrouillon(chemin))
        return;
#ifdef Q_OS_UNIX
    compteOperation(OperationFichier::Ouverture, chemin);
    const int fd = ::open(natif(chemin).constData(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        synchroniseDonnees(fd);
        ::close(fd);
    }
    synchroniseDossier(dossierDe(chemin));
#endif
}

bool remplaceFichier(const QString& source, const QString& cible)
{
    oublieListage(dossierDe(source));
    oublieListage(dossierDe(cible));
#ifdef Q_OS_UNIX
    if (estLienSymbolique(cible)) {
        signaleLien(cible);
        return false;
    }
    ajusteModePartage(source);
    const QByteArray de = natif(source), vers = natif(cible);
    if (!avecReprises([&] { return renommeSysteme(de, vers) == 0; }))
        return false;
    if (!estBrouillon(cible))
        synchroniseDossier(dossierDe(cible));
    return true;
#else
    std::error_code e;
    std::filesystem::rename(std::filesystem::path(source.toStdWString()), std::filesystem::path(cible.toStdWString()), e);
    return !e;
#endif
}

bool supprimeFichier(const QString& chemin)
{
    oublieListage(dossierDe(chemin));
    const QByteArray c = natif(chemin);
    // A delete refused for a moment (the file open on another workstation)
    // is tried again; a slot must never stay busy because of it.
    return avecReprises([&] { return supprimeSysteme(c) == 0 || errno == ENOENT; });
}

void fixeAppelsSysteme(const AppelsSysteme& a)
{
    appels() = a;
}

void declareDossierBrouillon(const QString& dossier)
{
    dossierBrouillon() = dossier.isEmpty() ? QString() : avecSeparateurFinal(normaliseSeparateurs(dossier));
}

bool estBrouillon(const QString& chemin)
{
    const QString& b = dossierBrouillon();
    return !b.isEmpty() && normaliseSeparateurs(chemin).startsWith(b);
}

// ---------------------------------------------------------------- leftovers

QString nomTemporaire(const QString& cible, const QString& alea)
{
    return cible + QStringLiteral(".~oka.") + posteCourant() + QLatin1Char('.')
        + QString::number(processusCourant()) + QLatin1Char('.') + alea;
}

QString nomCopieComplete(const QString& cible)
{
    return cible + QStringLiteral(".~oka.") + posteCourant() + QLatin1Char('.')
        + QString::number(processusCourant()) + QStringLiteral(".complet");
}

bool estNomTemporaire(const QString& nom)
{
    return motifTemporaire().match(nom).hasMatch();
}

int BalayeTemporaires(const QString& dossier)
{
    // Inside an operation the folder's listing serves the lookups that follow.
    Listage propre;
    Listage* l = listageOperation(dossier);
    if (!l) {
        if (!listeDossier(dossier, propre))
            return 0;
        l = &propre;
    }
    QStringList noms;   // the few names that look like leftovers
    for (const qsizetype debut : l->debuts) {
        const std::string_view m = l->vue(l->minuscules, debut);
        if (m.find(".~oka.") != std::string_view::npos || m.find(".zip.") != std::string_view::npos)
            noms << l->nom(debut);
        else if (m.size() > 12 && m.substr(m.size() - 12) == ".zip.nouveau")
            noms << l->nom(debut);
    }
    const QDateTime limite = QDateTime::currentDateTimeUtc().addSecs(-60);
    int retires = 0;
    for (const QString& n : std::as_const(noms)) {
        const bool ecriture = n.contains(QLatin1String(".~oka."));
        bool retirer = false;
        if (ecriture) {
            const QRegularExpressionMatch m = motifTemporaire().match(n);
            if (!m.hasMatch())
                continue;
            if (m.captured(3) == QLatin1String("complet")) {
                // A whole copy kept by a write whose rename failed: when its
                // target is still missing, it is put in place.
                const QString cible = dossier + n.left(n.indexOf(QLatin1String(".~oka.")));
                if (!existeSurDisque(cible)) {
                    if (renommeSysteme(natif(dossier + n), natif(cible)) == 0) {
                        oublieListage(dossier);
                        ++retires;
                    }
                    continue;
                }
            }
            if (m.captured(1) == posteCourant() && !processusVivant(m.captured(2).toLongLong()))
                retirer = true;   // written here by a process that is gone
        } else if (!estArchiveInterrompue(n)) {
            continue;
        }
        compteOperation(OperationFichier::Etat, dossier + n);
        const QFileInfo fi(dossier + n);
        if (!fi.isFile())
            continue;
        if (!retirer && fi.lastModified().toUTC() >= limite)
            continue;   // perhaps a write in progress on another workstation
        if (supprimeFichier(dossier + n))
            ++retires;
    }
    return retires;
}

// ---------------------------------------------------------------- names

QString resoutNom(const QString& dossier, const QString& nom)
{
    const QString exact = dossier + nom;
    if (nom.isEmpty())
        return exact;
    // A listing the current operation holds answers, without a look at the
    // name on the disk: on a share every look is a round trip, and a grid of
    // 36 names would cost 36 of them. Without one, a single name costs one
    // look, less than listing a folder of thousands.
    {
        Listages& ls = listages();
        if (ls.profondeur > 0) {
            auto it = ls.dossiers.find(dossier);
            if (it != ls.dossiers.end()) {
                const QString trouve = it->second.cherche(nom);
                return trouve.isEmpty() ? exact : dossier + trouve;
            }
            auto v = ls.vus.find(dossier);
            if (v != ls.vus.end() && v->second.contains(nom))
                return exact;
        }
    }
    if (existeSurDisque(exact)) {
        Listages& ls = listages();
        if (ls.profondeur > 0)
            ls.vus[dossier].insert(nom);
        return exact;
    }
    const QString trouve = nomSansCasse(dossier, nom);
    return trouve.isEmpty() ? exact : dossier + trouve;
}

int presenceConnue(const QString& dossier, const QString& nom)
{
    Listages& l = listages();
    if (l.profondeur == 0)
        return -1;
    auto it = l.dossiers.find(dossier);
    if (it == l.dossiers.end())
        return -1;
    return it->second.cherche(nom).isEmpty() ? 0 : 1;
}

bool presentDansDossier(const QString& dossier, const QString& nom)
{
    if (Listage* l = listageOperation(dossier))
        return !l->cherche(nom).isEmpty();
    Listage l;
    if (!listeDossier(dossier, l))
        return false;
    return !l.cherche(nom).isEmpty();
}

void prendListage(const QString& dossier)
{
    listageOperation(dossier);
}

QString fichierDans(const QString& dossier, const QString& nom)
{
    if (nom.isEmpty())
        return QString();
    Listages& ls = listages();
    if (ls.profondeur > 0) {
        auto it = ls.dossiers.find(dossier);
        if (it != ls.dossiers.end()) {
            const qsizetype k = it->second.indice(nom);
            if (k < 0)
                return QString();
            const QString chemin = dossier + it->second.nom(it->second.debuts[size_t(k)]);
            const unsigned char t = it->second.types[size_t(k)];
#ifdef Q_OS_UNIX
            if (t == DT_REG)
                return chemin;
            if (t != DT_LNK && t != DT_UNKNOWN)
                return QString();
#endif
            compteOperation(OperationFichier::Etat, chemin);
            return QFileInfo(chemin).isFile() ? chemin : QString();
        }
    }
#ifdef Q_OS_UNIX
    // One look at the name as given; the folder listed only when it is not
    // there so.
    auto regulier = [](const QString& c, bool& existe) {
        const QByteArray n = natif(c);
        compteOperation(OperationFichier::Etat, n);
        struct stat st;
        existe = ::stat(n.constData(), &st) == 0;
        return existe && S_ISREG(st.st_mode);
    };
    bool existe = false;
    const QString exact = dossier + nom;
    if (regulier(exact, existe)) {
        if (ls.profondeur > 0)
            ls.vus[dossier].insert(nom);
        return exact;
    }
    if (existe)
        return QString();
    const QString trouve = nomSansCasse(dossier, nom);
    if (trouve.isEmpty() || trouve == nom)
        return QString();
    return regulier(dossier + trouve, existe) ? dossier + trouve : QString();
#else
    const QString c = resoutNom(dossier, nom);
    return QFileInfo(c).isFile() ? c : QString();
#endif
}

bool litOctetsSansCasse(const QString& chemin, QByteArray& octets)
{
    const qsizetype p = chemin.lastIndexOf(QLatin1Char('/'));
    if (p < 0 || p + 1 == chemin.size())
        return litOctets(chemin, octets);
    const QString dossier = chemin.left(p + 1), nom = chemin.mid(p + 1);
#ifdef Q_OS_UNIX
    Listages& ls = listages();
    if (ls.profondeur > 0 && ls.dossiers.count(dossier))
        return litOctets(resoutNom(dossier, nom), octets);   // the listing answers the lookup
    if (litOctets(chemin, octets)) {
        if (ls.profondeur > 0)
            ls.vus[dossier].insert(nom);
        return true;
    }
    if (errno != ENOENT)
        return false;
    // Not there as given: another spelling of it, from one listing.
    const QString trouve = nomSansCasse(dossier, nom);
    if (trouve.isEmpty() || trouve == nom) {
        errno = ENOENT;
        return false;
    }
    return litOctets(dossier + trouve, octets);
#else
    return litOctets(resoutNom(dossier, nom), octets);
#endif
}

OperationDossiers::OperationDossiers()
{
    ++listages().profondeur;
}

OperationDossiers::~OperationDossiers()
{
    Listages& l = listages();
    if (--l.profondeur == 0) {
        l.dossiers.clear();
        l.vus.clear();
    }
}

void oublieListage(const QString& dossier)
{
    Listages& l = listages();
    if (!l.dossiers.empty())
        l.dossiers.erase(dossier);
    if (!l.vus.empty())
        l.vus.erase(dossier);
}

qint64 nombreListages()
{
    return listages().pris;
}

Synchronisations nombreSynchronisations()
{
    return {g_syncDonnees.load(), g_syncDossiers.load()};
}

QString resoutChemin(const QString& base, const QString& relatif)
{
    QString courant = avecSeparateurFinal(normaliseSeparateurs(base));
    const QStringList parties = normaliseSeparateurs(relatif).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (int i = 0; i < parties.size(); ++i) {
        courant = resoutNom(courant, parties[i]);
        if (i + 1 < parties.size())
            courant += QLatin1Char('/');
    }
    return courant;
}

QStringList listeFichiers(const QString& dossier, const QString& motif)
{
    const QRegularExpression re(QRegularExpression::wildcardToRegularExpression(motif),
                                QRegularExpression::CaseInsensitiveOption);
    QStringList r;
#ifdef Q_OS_UNIX
    // Inside an operation, the folder's one listing serves this too.
    if (Listage* l = listageOperation(dossier)) {
        const QByteArray nd = natif(dossier.isEmpty() ? QStringLiteral(".") : dossier);
        for (size_t k = 0; k < l->debuts.size(); ++k) {
            const unsigned char t = l->types[k];
            const char* n = l->octets.constData() + l->debuts[k];
            bool fichier = t == DT_REG;
            if (t == DT_LNK || t == DT_UNKNOWN) {
                compteOperation(OperationFichier::Etat, nd);
                struct stat st;
                fichier = ::stat((nd + (nd.endsWith('/') ? "" : "/") + n).constData(), &st) == 0 && S_ISREG(st.st_mode);
            }
            if (!fichier)
                continue;
            const QString nom = QFile::decodeName(n);
            if (re.match(nom).hasMatch())
                r << nom;
        }
        trieListe(r);
        return r;
    }
    // The folder read once, without a look at each entry unless the system
    // does not say what it is (a link is followed: a link to a file counts).
    const QByteArray nd = natif(dossier.isEmpty() ? QStringLiteral(".") : dossier);
    compteOperation(OperationFichier::Listage, nd);
    DIR* d = ::opendir(nd.constData());
    if (!d)
        return r;
    const int fd = ::dirfd(d);
    while (const dirent* e = ::readdir(d)) {
        const char* n = e->d_name;
        if (n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0)))
            continue;
        bool fichier = e->d_type == DT_REG;
        if (e->d_type == DT_LNK || e->d_type == DT_UNKNOWN) {
            compteOperation(OperationFichier::Etat, nd);
            struct stat st;
            fichier = ::fstatat(fd, n, &st, 0) == 0 && S_ISREG(st.st_mode);
        }
        if (!fichier)
            continue;
        const QString nom = QFile::decodeName(n);
        if (re.match(nom).hasMatch())
            r << nom;
    }
    ::closedir(d);
#else
    QDir d(dossier);
    const QStringList entrees = d.entryList(QDir::Files | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QString& e : entrees)
        if (re.match(e).hasMatch())
            r << e;
#endif
    trieListe(r);
    return r;
}

int compareListe(const QString& a, const QString& b)
{
    const int c = a.compare(b, Qt::CaseInsensitive);
    if (c != 0)
        return c;
    return a.compare(b, Qt::CaseSensitive);
}

bool ordreListe(const QString& a, const QString& b)
{
    return compareListe(a, b) < 0;
}

void trieListe(QStringList& liste)
{
    std::stable_sort(liste.begin(), liste.end(), ordreListe);
}

QString normaliseSeparateurs(QString chemin)
{
    chemin.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return chemin;
}

QString avecSeparateurFinal(QString chemin)
{
    if (!chemin.isEmpty() && !chemin.endsWith(QLatin1Char('/')))
        chemin += QLatin1Char('/');
    return chemin;
}

} // namespace oka

// signe_maj: the publishers' tool for signed updates (Ed25519).
//
//   signe_maj cle <secret key file>
//       makes a key pair: writes the secret key (hexadecimal, readable by its
//       owner only) and prints the line "[CLE_PUBLIQUE_MAJ]<64 hex digits>"
//       for the installations (ressources/configuration.txt, or the field of
//       the depot-server window).
//   signe_maj signe [--jours N | --expire yyyymmdd] [--version N] <secret key file> <archive>...
//       writes, in the folder of the archives (all in one folder: the copy of
//       the server's update folder), the catalogue MAJ_Catalogue.txt listing
//       exactly these archives and its signature MAJ_Catalogue.sig. When the
//       folder already holds a catalogue signed with this key, the archives
//       it lists keep their sequence numbers, new ones follow in the order
//       given, the version is one more than its version, and an archive it
//       lists that is not given is withdrawn. The catalogue is valid for N
//       days (180 unless told).
//   signe_maj verifie <public key, 64 hex digits> <folder>
//       exit status 0 when the folder's catalogue verifies with the key and
//       every archive it lists is there with its size and hash.
//
// scripts/signe_maj.sh builds and calls it. The catalogue format is in
// Catalogue.h.
#include "Catalogue.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QString>

#include <cstdio>
#include <sodium.h>

using namespace oka;

namespace {

bool lit(const QString& chemin, QByteArray& octets, qint64 maximum = TAILLE_MAX_CATALOGUE)
{
    QFile f(chemin);
    if (!f.open(QIODevice::ReadOnly) || f.size() > maximum)
        return false;
    octets = f.readAll();
    return f.error() == QFileDevice::NoError;
}

// Written beside, then renamed: a reader of the folder never sees half a file.
bool ecrit(const QString& chemin, const QByteArray& octets, bool prive)
{
    const QString provisoire = chemin + QStringLiteral(".ecriture");
    QFile::remove(provisoire);
    {
        QFile f(provisoire);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        if (prive)
            f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        if (f.write(octets) != octets.size() || !f.flush())
            return false;
    }
    QFile::remove(chemin);
    return QFile::rename(provisoire, chemin);
}

quint32 u16(const uchar* p) { return quint32(p[0]) | quint32(p[1]) << 8; }
quint32 u32(const uchar* p) { return u16(p) | u16(p + 2) << 16; }
quint64 u64(const uchar* p) { return quint64(u32(p)) | quint64(u32(p + 4)) << 32; }

// What the entries of a ZIP archive unpack to, in all, from its central
// directory (ZIP64 included); -1 when it cannot be read.
qint64 tailleDecompressee(const QString& chemin)
{
    QFile f(chemin);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const qint64 taille = f.size();
    const qint64 queue = std::min<qint64>(taille, 65535 + 22);
    if (!f.seek(taille - queue))
        return -1;
    const QByteArray fin = f.read(queue);
    const auto* q = reinterpret_cast<const uchar*>(fin.constData());
    qint64 eocd = -1;
    for (qint64 i = fin.size() - 22; i >= 0; --i)
        if (u32(q + i) == 0x06054b50u) {
            eocd = i;
            break;
        }
    if (eocd < 0)
        return -1;
    quint64 nombre = u16(q + eocd + 10);
    quint64 tailleCD = u32(q + eocd + 12);
    quint64 debutCD = u32(q + eocd + 16);
    if (nombre == 0xFFFF || tailleCD == 0xFFFFFFFFu || debutCD == 0xFFFFFFFFu) {
        if (eocd < 20 || u32(q + eocd - 20) != 0x07064b50u)
            return -1;
        const quint64 position = u64(q + eocd - 20 + 8);
        if (!f.seek(qint64(position)))
            return -1;
        const QByteArray z = f.read(56);
        const auto* r = reinterpret_cast<const uchar*>(z.constData());
        if (z.size() < 56 || u32(r) != 0x06064b50u)
            return -1;
        nombre = u64(r + 32);
        tailleCD = u64(r + 40);
        debutCD = u64(r + 48);
    }
    if (tailleCD > quint64(taille) || !f.seek(qint64(debutCD)))
        return -1;
    const QByteArray cd = f.read(qint64(tailleCD));
    if (quint64(cd.size()) != tailleCD)
        return -1;
    const auto* p = reinterpret_cast<const uchar*>(cd.constData());
    qint64 pos = 0;
    quint64 total = 0;
    for (quint64 k = 0; k < nombre; ++k) {
        if (pos + 46 > cd.size() || u32(p + pos) != 0x02014b50u)
            return -1;
        quint64 decompresse = u32(p + pos + 24);
        const quint32 compresse = u32(p + pos + 20);
        const qint64 nom = u16(p + pos + 28), extra = u16(p + pos + 30), commentaire = u16(p + pos + 32);
        if (pos + 46 + nom + extra + commentaire > cd.size())
            return -1;
        if (decompresse == 0xFFFFFFFFu) {
            qint64 e = pos + 46 + nom;
            const qint64 finExtra = e + extra;
            decompresse = 0;
            bool trouve = false;
            while (e + 4 <= finExtra) {
                const quint32 id = u16(p + e), longueur = u16(p + e + 2);
                if (id == 0x0001 && longueur >= 8 && e + 4 + 8 <= finExtra) {
                    decompresse = u64(p + e + 4);
                    trouve = true;
                    break;
                }
                e += 4 + longueur;
            }
            if (!trouve)
                return -1;
        }
        Q_UNUSED(compresse);
        total += decompresse;
        pos += 46 + nom + extra + commentaire;
    }
    return total > quint64(999999999999ll) ? -1 : qint64(total);
}

int usage()
{
    std::fprintf(stderr, "usage : signe_maj cle <fichier de clé secrète>\n"
                         "        signe_maj signe [--jours N | --expire aaaammjj] [--version N] <fichier de clé "
                         "secrète> <archive>...\n"
                         "        signe_maj verifie <clé publique hexadécimale> <dossier>\n");
    return 2;
}

int cle(const QString& fichier)
{
    unsigned char pk[crypto_sign_PUBLICKEYBYTES];
    unsigned char sk[crypto_sign_SECRETKEYBYTES];
    if (QFile::exists(fichier)) {
        std::fprintf(stderr, "%s existe déjà : rien n'est remplacé\n", qPrintable(fichier));
        return 1;
    }
    crypto_sign_keypair(pk, sk);
    const QByteArray secrete = QByteArray(reinterpret_cast<char*>(sk), sizeof sk).toHex() + '\n';
    sodium_memzero(sk, sizeof sk);
    if (!ecrit(fichier, secrete, true)) {
        std::fprintf(stderr, "écriture impossible : %s\n", qPrintable(fichier));
        return 1;
    }
    std::printf("[CLE_PUBLIQUE_MAJ]%s\n", QByteArray(reinterpret_cast<char*>(pk), sizeof pk).toHex().constData());
    return 0;
}

int signe(const QStringList& args)
{
    int jours = 180;
    QDate expire;
    qint64 version = 0;
    int i = 0;
    for (; i < args.size() && args[i].startsWith(QLatin1String("--")); ++i) {
        if (i + 1 >= args.size())
            return usage();
        bool ok = false;
        if (args[i] == QLatin1String("--jours"))
            jours = args[++i].toInt(&ok);
        else if (args[i] == QLatin1String("--expire"))
            expire = QDate::fromString(args[++i], QStringLiteral("yyyyMMdd")), ok = expire.isValid();
        else if (args[i] == QLatin1String("--version"))
            version = args[++i].toLongLong(&ok), ok = ok && version > 0;
        if (!ok)
            return usage();
    }
    if (args.size() - i < 2)
        return usage();
    QByteArray hex;
    if (!lit(args[i], hex, 4096)) {
        std::fprintf(stderr, "clé secrète illisible : %s\n", qPrintable(args[i]));
        return 1;
    }
    QByteArray sk = QByteArray::fromHex(hex.trimmed());
    sodium_memzero(hex.data(), size_t(hex.size()));
    if (sk.size() != int(crypto_sign_SECRETKEYBYTES)) {
        std::fprintf(stderr, "clé secrète mal formée : %s\n", qPrintable(args[i]));
        return 1;
    }
    unsigned char pk[crypto_sign_PUBLICKEYBYTES];
    crypto_sign_ed25519_sk_to_pk(pk, reinterpret_cast<const unsigned char*>(sk.constData()));
    const QByteArray clePublique(reinterpret_cast<char*>(pk), sizeof pk);

    QString dossier;
    QStringList archives;
    for (++i; i < args.size(); ++i) {
        const QFileInfo fi(args[i]);
        if (!fi.isFile()) {
            std::fprintf(stderr, "archive absente : %s\n", qPrintable(args[i]));
            return 1;
        }
        const QString d = fi.absolutePath() + QLatin1Char('/');
        if (!dossier.isEmpty() && d != dossier) {
            std::fprintf(stderr, "les archives doivent être dans un seul dossier (celui du serveur)\n");
            return 1;
        }
        dossier = d;
        if (!nomArchiveAcceptable(fi.fileName())) {
            std::fprintf(stderr, "nom d'archive refusé (il doit commencer par E-, sans | : [ ]) : %s\n",
                         qPrintable(fi.fileName()));
            return 1;
        }
        archives << fi.fileName();
    }

    // The previous catalogue of the folder, when this key signed it.
    Catalogue ancien;
    const QString cheminCatalogue = dossier + NOM_CATALOGUE;
    const QString cheminSignature = dossier + NOM_SIGNATURE_CATALOGUE;
    if (QFileInfo::exists(cheminCatalogue)) {
        QByteArray octets, sig;
        if (!lit(cheminCatalogue, octets) || !lit(cheminSignature, sig, 4096)
            || !signatureValide(clePublique, octets, sig) || !litCatalogue(octets, ancien)) {
            std::fprintf(stderr, "%s n'est pas un catalogue signé par cette clé : retirez-le d'abord s'il doit "
                                 "être remplacé\n",
                         qPrintable(cheminCatalogue));
            return 1;
        }
    }
    Catalogue c;
    c.version = version > 0 ? version : ancien.version + 1;
    if (version > 0 && version <= ancien.version)
        std::fprintf(stderr, "attention : version %lld, pas plus haute que celle du catalogue en place (%lld) : "
                             "les installations qui ont reçu celui-ci la refuseront\n",
                     static_cast<long long>(version), static_cast<long long>(ancien.version));
    c.expire = expire.isValid() ? expire : QDate::currentDate().addDays(jours);
    if (c.expire < QDate::currentDate())
        std::fprintf(stderr, "attention : ce catalogue est déjà périmé (%s)\n",
                     qPrintable(c.expire.toString(QStringLiteral("dd/MM/yyyy"))));
    qint64 suivante = 0;
    for (const ArchiveCatalogue& a : ancien.archives)
        suivante = std::max(suivante, a.sequence);
    for (const QString& nom : archives) {
        ArchiveCatalogue a;
        a.nom = nom;
        const QString chemin = dossier + nom;
        a.taille = QFileInfo(chemin).size();
        a.sha256 = sha256Fichier(chemin, std::numeric_limits<qint64>::max());
        a.decompresse = tailleDecompressee(chemin);
        if (a.sha256.isEmpty() || a.decompresse < 0) {
            std::fprintf(stderr, "archive illisible ou qui n'est pas une archive ZIP : %s\n", qPrintable(chemin));
            return 1;
        }
        const ArchiveCatalogue* avant = ancien.archive(nom);
        a.sequence = avant ? avant->sequence : ++suivante;
        if (c.archive(nom)) {
            std::fprintf(stderr, "archive donnée deux fois : %s\n", qPrintable(nom));
            return 1;
        }
        c.archives << a;
    }
    std::sort(c.archives.begin(), c.archives.end(),
              [](const ArchiveCatalogue& a, const ArchiveCatalogue& b) { return a.sequence < b.sequence; });
    const QByteArray texte = texteCatalogue(c);
    unsigned char sig[crypto_sign_BYTES];
    crypto_sign_detached(sig, nullptr, reinterpret_cast<const unsigned char*>(texte.constData()),
                         static_cast<unsigned long long>(texte.size()),
                         reinterpret_cast<const unsigned char*>(sk.constData()));
    sodium_memzero(sk.data(), size_t(sk.size()));
    if (!ecrit(cheminCatalogue, texte, false)
        || !ecrit(cheminSignature, QByteArray(reinterpret_cast<char*>(sig), sizeof sig), false)) {
        std::fprintf(stderr, "écriture impossible dans %s\n", qPrintable(dossier));
        return 1;
    }
    for (const ArchiveCatalogue& a : ancien.archives)
        if (!c.archive(a.nom))
            std::printf("retirée : %s\n", qPrintable(a.nom));
    for (const ArchiveCatalogue& a : c.archives)
        std::printf("%lld %s\n", static_cast<long long>(a.sequence), qPrintable(a.nom));
    std::printf("%s (version %lld, valable jusqu'au %s)\n%s\n", qPrintable(cheminCatalogue),
                static_cast<long long>(c.version), qPrintable(c.expire.toString(QStringLiteral("dd/MM/yyyy"))),
                qPrintable(cheminSignature));
    return 0;
}

int verifie(const QString& cleHex, const QString& dossier)
{
    QByteArray octets, sig;
    const QString d = QDir(dossier).absolutePath() + QLatin1Char('/');
    lit(d + NOM_CATALOGUE, octets);
    lit(d + NOM_SIGNATURE_CATALOGUE, sig, 4096);
    Catalogue c;
    const EtatCatalogue e = verifieCatalogue(cleHex, octets, sig, QDate::currentDate(), 0, c);
    if (e != EtatCatalogue::Valide) {
        std::printf("%s\n", qPrintable(texteEtatCatalogue(e)));
        return 1;
    }
    int erreurs = 0;
    for (const ArchiveCatalogue& a : c.archives) {
        const QString chemin = d + a.nom;
        const bool ok = QFileInfo(chemin).size() == a.taille && sha256Fichier(chemin, a.taille) == a.sha256;
        std::printf("%lld %s : %s\n", static_cast<long long>(a.sequence), qPrintable(a.nom),
                    ok ? "conforme" : "absente ou différente");
        erreurs += ok ? 0 : 1;
    }
    std::printf("catalogue version %lld valable jusqu'au %s : %s\n", static_cast<long long>(c.version),
                qPrintable(c.expire.toString(QStringLiteral("dd/MM/yyyy"))), erreurs ? "NON CONFORME" : "conforme");
    return erreurs ? 1 : 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (sodium_init() < 0) {
        std::fprintf(stderr, "libsodium ne s'initialise pas\n");
        return 1;
    }
    QStringList args;
    for (int i = 2; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    const QByteArray commande = argc > 1 ? argv[1] : "";
    if (commande == "cle" && args.size() == 1)
        return cle(args[0]);
    if (commande == "signe")
        return signe(args);
    if (commande == "verifie" && args.size() == 2)
        return verifie(args[0], args[1]);
    return usage();
}

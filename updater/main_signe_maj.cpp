// signe_maj: the publishers' tool for signed update archives (Ed25519).
//
//   signe_maj cle <secret key file>
//       makes a key pair: writes the secret key (hexadecimal, readable by its
//       owner only) and prints the line "[CLE_PUBLIQUE_MAJ]<64 hex digits>"
//       for ressources/configuration.txt of the installations.
//   signe_maj signe <secret key file> <archive>...
//       writes beside each archive its detached signature <archive>.sig
//       (64 bytes), to be put on the server next to the archive.
//   signe_maj verifie <public key, 64 hex digits> <archive>
//       exit status 0 when <archive>.sig verifies with the key.
//
// scripts/signe_maj.sh builds and calls it.
#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstdio>
#include <sodium.h>

namespace {

bool lit(const QString& chemin, QByteArray& octets)
{
    QFile f(chemin);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    octets = f.readAll();
    return f.error() == QFileDevice::NoError;
}

bool ecrit(const QString& chemin, const QByteArray& octets, bool prive)
{
    QFile f(chemin);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    if (prive)
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return f.write(octets) == octets.size() && f.flush();
}

int usage()
{
    std::fprintf(stderr, "usage : signe_maj cle <fichier de clé secrète>\n"
                         "        signe_maj signe <fichier de clé secrète> <archive>...\n"
                         "        signe_maj verifie <clé publique hexadécimale> <archive>\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    if (sodium_init() < 0) {
        std::fprintf(stderr, "libsodium ne s'initialise pas\n");
        return 1;
    }
    if (argc < 3)
        return usage();
    const QByteArray commande = argv[1];
    if (commande == "cle" && argc == 3) {
        unsigned char pk[crypto_sign_PUBLICKEYBYTES];
        unsigned char sk[crypto_sign_SECRETKEYBYTES];
        crypto_sign_keypair(pk, sk);
        const QByteArray secrete = QByteArray(reinterpret_cast<char*>(sk), sizeof sk).toHex() + '\n';
        sodium_memzero(sk, sizeof sk);
        if (QFile::exists(QString::fromLocal8Bit(argv[2]))) {
            std::fprintf(stderr, "%s existe déjà : rien n'est remplacé\n", argv[2]);
            return 1;
        }
        if (!ecrit(QString::fromLocal8Bit(argv[2]), secrete, true)) {
            std::fprintf(stderr, "écriture impossible : %s\n", argv[2]);
            return 1;
        }
        std::printf("[CLE_PUBLIQUE_MAJ]%s\n", QByteArray(reinterpret_cast<char*>(pk), sizeof pk).toHex().constData());
        return 0;
    }
    if (commande == "signe" && argc >= 4) {
        QByteArray hex;
        if (!lit(QString::fromLocal8Bit(argv[2]), hex)) {
            std::fprintf(stderr, "clé secrète illisible : %s\n", argv[2]);
            return 1;
        }
        const QByteArray sk = QByteArray::fromHex(hex.trimmed());
        if (sk.size() != int(crypto_sign_SECRETKEYBYTES)) {
            std::fprintf(stderr, "clé secrète mal formée : %s\n", argv[2]);
            return 1;
        }
        for (int i = 3; i < argc; ++i) {
            QByteArray donnees;
            if (!lit(QString::fromLocal8Bit(argv[i]), donnees)) {
                std::fprintf(stderr, "archive illisible : %s\n", argv[i]);
                return 1;
            }
            unsigned char sig[crypto_sign_BYTES];
            crypto_sign_detached(sig, nullptr, reinterpret_cast<const unsigned char*>(donnees.constData()),
                                 static_cast<unsigned long long>(donnees.size()),
                                 reinterpret_cast<const unsigned char*>(sk.constData()));
            const QString sortie = QString::fromLocal8Bit(argv[i]) + QStringLiteral(".sig");
            if (!ecrit(sortie, QByteArray(reinterpret_cast<char*>(sig), sizeof sig), false)) {
                std::fprintf(stderr, "écriture impossible : %s\n", qPrintable(sortie));
                return 1;
            }
            std::printf("%s\n", qPrintable(sortie));
        }
        return 0;
    }
    if (commande == "verifie" && argc == 4) {
        const QByteArray pk = QByteArray::fromHex(QByteArray(argv[2]).trimmed());
        QByteArray donnees, sig;
        if (pk.size() != int(crypto_sign_PUBLICKEYBYTES) || !lit(QString::fromLocal8Bit(argv[3]), donnees)
            || !lit(QString::fromLocal8Bit(argv[3]) + QStringLiteral(".sig"), sig)
            || sig.size() != int(crypto_sign_BYTES))
            return 1;
        const bool ok = crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(sig.constData()),
                                                    reinterpret_cast<const unsigned char*>(donnees.constData()),
                                                    static_cast<unsigned long long>(donnees.size()),
                                                    reinterpret_cast<const unsigned char*>(pk.constData()))
            == 0;
        std::printf("%s\n", ok ? "signature valide" : "signature invalide");
        return ok ? 0 : 1;
    }
    return usage();
}

// A real FTP server for the tests (tests/support/serveur_ftp.py, pyftpdlib
// run by /usr/bin/python3), listening on 127.0.0.1 on a free port, with one
// user and a root folder the test chooses. The destructor stops it (closing
// its standard input, then killing it after a short wait); the script also
// ends by itself after a few minutes, so that no server outlives a test.
#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <memory>

namespace oka::test {

class ServeurFTP {
public:
    enum class Mode {
        Normal,   // an FTP server
        Muet,     // accepts connections and never answers (no greeting)
        Salue,    // accepts connections, greets, then never answers anything
        Coupe,    // a download stops after `coupeApres` bytes; the server still says it completed
        Bloque,   // a download stops sending after `coupeApres` bytes, its data connection left open
        Lent,     // every data connection moves at most `debit` bytes a second, both ways
    };
    struct Options {
        Mode mode = Mode::Normal;
        QString racine;                                  // folder served as "/"
        QString utilisateur = QStringLiteral("depot");
        QString motPasse = QStringLiteral("motdepasse");
        qint64 coupeApres = 1000;                        // Coupe, Bloque
        QString reponseCoupe;                            // Coupe: reply after the cut ("" : "226 ...")
        bool sansMLSD = false;                           // a server without MLSD (LIST only)
        QString encodage = QStringLiteral("utf8");       // command channel ("cp1252": Windows-1252 passwords)
        bool tls = false;                                // offers AUTH TLS (self-signed certificate)
        int debit = 100;                                 // Lent: bytes a second
        int port = 0;                                    // 0: a free port; else that port (one just freed)
    };

    explicit ServeurFTP(const Options& options);
    ~ServeurFTP();
    ServeurFTP(const ServeurFTP&) = delete;
    ServeurFTP& operator=(const ServeurFTP&) = delete;

    bool pret() const { return port_ > 0; }
    int port() const { return port_; }
    QString hote() const;            // "127.0.0.1:<port>", as [HOTE] holds it
    QString certificat() const { return certificat_; }   // tls: the PEM to trust
    QString journal();               // what the script wrote on its error output

    // True when the Python side has what `tls` needs (pyOpenSSL).
    static bool tlsDisponible();
    // A port on 127.0.0.1 where nothing listens (just freed).
    static int portFerme();

private:
    std::unique_ptr<QProcess> processus_;
    int port_ = 0;
    QString certificat_;
    QByteArray erreurs_;
};

} // namespace oka::test

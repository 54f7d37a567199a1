// The FTP transport: the part of the FTP session that talks to the server
// through libcurl. It lives in a module of its own (TransfertsFTP, a shared
// library in the application folder beside the programs), loaded by
// SessionFTP when the first session of a run is opened, so that a program
// does not load libcurl and what it brings (TLS, Kerberos, LDAP ...) at
// every start, only when a transfer begins.
//
// The transport runs one prepared request at a time on one control
// connection that it keeps between requests. It knows nothing of the
// program's windows: the session runs each request on a worker thread and
// gives it how to report progress and when to stop. Everything else of a
// session (checking the values, the Windows-1252 bytes, the folder, the
// listings, the French texts, the threads) is SessionFTP's.
#pragma once

#include <QByteArray>
#include <QString>
#include <QtPlugin>

#include <functional>
#include <memory>

class QIODevice;

namespace oka {

struct RequeteFTP {
    enum class Genre {
        Sonde,       // connects (if needed) and enters the URL's folder, or asks a file's size: no body
        Liste,       // LIST of the URL's folder into `recu`
        ListeMLSD,   // MLSD of the URL's folder into `recu`
        Telecharge,  // the URL's file into `sortie`
        Envoie,      // `entree` (`tailleEnvoi` bytes) to the URL's file
    };
    Genre genre = Genre::Sonde;
    QByteArray url;          // "ftp://host[:port]/<percent-encoded path>"
    QByteArray utilisateur;  // bytes as sent
    QByteArray motPasse;
    QByteArray autorites;    // a PEM file of extra authorities (file name bytes), or empty
    long delaiConnexionS = 15;
    long delaiReponseS = 15;
    long delaiInactiviteS = 20;
    qint64 listeMax = 0;        // the most `recu` may hold
    QByteArray* recu = nullptr;
    QIODevice* sortie = nullptr;
    QIODevice* entree = nullptr;
    qint64 tailleEnvoi = 0;
    // Explicit TLS required: a server that refuses AUTH TLS fails the
    // request (code 64) instead of being used in clear.
    bool tlsExige = false;
    // (bytes done, bytes in all or -1), called when the count moved; on the
    // thread that runs the request.
    std::function<void(qint64, qint64)> progression;
    // Asked between the steps of the transfer (at least every 50 ms): 0 to
    // go on, or the code the request stops with at once (the connection is
    // then closed). On the thread that runs the request.
    std::function<int()> arret;
};

struct ResultatFTP {
    int code = 0;              // libcurl's CURLcode of the request
    int reponse = 0;           // the server's last reply code
    bool erreurLocale = false; // reading or writing on this computer failed, or the listing was too long
    qint64 recus = 0;          // bytes received
    qint64 annonce = -1;       // size the server announced, -1 when none
    qint64 envoyes = 0;        // bytes sent
    // The server's reply to AUTH TLS when this request opened a new control
    // connection (234: TLS in use), 0 when it reused one or never asked.
    int reponseAuth = 0;
    bool arrete = false;       // stopped by `arret`
    QString detail;            // libcurl's own text of the failure (English)
};

class TransportFTP {
public:
    virtual ~TransportFTP() = default;
    // False when libcurl could not set up its handles.
    virtual bool pret() const = 0;
    virtual ResultatFTP execute(const RequeteFTP& r) = 0;
    // Ends the control connection (QUIT); the next request connects again.
    virtual void ferme() = 0;
    // libcurl's own text of a code (English).
    virtual QString texte(int code) const = 0;
};

// What the module gives: one transport per session.
class FabriqueTransportFTP {
public:
    virtual ~FabriqueTransportFTP() = default;
    virtual std::unique_ptr<TransportFTP> cree() = 0;
};

} // namespace oka

#define OKA_FABRIQUE_TRANSPORT_FTP_IID "fr.oka6.FabriqueTransportFTP/1"
Q_DECLARE_INTERFACE(oka::FabriqueTransportFTP, OKA_FABRIQUE_TRANSPORT_FTP_IID)

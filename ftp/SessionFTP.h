// One FTP session with the depot server, for the upload of the main program
// and the updater's listing and downloads. The first session of a run loads
// the transport module TransfertsFTP from the program's folder (the only
// code that links libcurl, TransportFTP.h); the module stays loaded.
//
// How it talks to the server (the same for every operation):
// - one control connection for the whole session, reused by each operation;
// - passive mode (EPSV, then PASV), binary transfers (TYPE I); the data
//   connection goes to the server's own address whatever a PASV reply names;
// - explicit TLS (AUTH TLS) when the server offers it, plain FTP otherwise;
//   when TLS is used the server's certificate and name are verified against
//   the system's authorities: a server offering TLS with a certificate that
//   cannot be verified is refused (code 60), never used unchecked;
// - no silent fall back to clear text: TLS is required (a refusal of AUTH
//   TLS fails with code 64, nothing sent in clear) when the parameters say
//   so (fixeTLSExige, [TLS_EXIGE]), once the session has used TLS with its
//   server (a later reconnection is never made in clear), and for a server
//   listed in the TLS memory file (fixeMemoireTLS): every server seen using
//   TLS is added to that file, so that a server that accepted TLS once and
//   refuses it later (an attacker between the school and the server removing
//   the offer) is refused; a server that never offered TLS stays usable in
//   clear;
// - a remote folder is entered with one "CWD <folder>" before a file is read
//   or written in it, and never created: an absent folder fails (code 9) and
//   nothing is sent; a folder without a leading '/' is taken from the
//   folder the server puts the user in at sign-in;
// - user name, password, folders and names given as text are sent as their
//   Windows-1252 bytes, as the program has always sent them (a line end or
//   NUL in any of them is refused, code 3: it would be a second command;
//   the host must be a host name or address, code 3 otherwise); names read from
//   a listing keep the server's own bytes (EntreeFTP::nomBrut), so that they
//   are asked back exactly as listed;
// - timeouts: 15 s to connect and be greeted and signed in, 15 s for any
//   reply of the server, and a transfer that moves no byte for 20 s fails:
//   a dead server, or one that accepts the connection and never answers,
//   fails within about 20 s; fixeDelaiTotal bounds each operation as a whole
//   (code 28), however slowly the bytes trickle;
// - every operation runs the transport on a worker thread while the caller's
//   thread waits in a local event loop, with the hourglass shown: the windows
//   repaint and timers run, but the user's clicks, keys and close requests
//   are held back, so that nothing is started twice and no window closes
//   under a transfer; only the stop control (fixeControleArret) and Escape
//   get through, and both stop the operation (annule);
// - annule() stops the operation under way, or the next one when none is,
//   within a second (code 42, "transfert arrêté"); the connection is then
//   closed and the next operation needs connecte() again.
//
// Errors: codeErreur() is libcurl's CURLcode of the failed step (6 name not
// found, 7 connection refused, 28 no answer in time or overall time limit,
// 67 sign-in refused, 64 TLS refused, 9 folder absent or refused, 78 remote
// file absent, 18 transfer cut short, 42 stopped, 60 certificate not
// verified, 37 local file missing ...); descriptionErreur() is a short
// French text for it, ready to follow "Erreur : <code>" in a message or a
// log line.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>
#include <memory>

class QWidget;

namespace oka {

struct ParametresFTP;

// One entry of a remote folder.
struct EntreeFTP {
    QString nom;          // the name, decoded (UTF-8 when valid, else Windows-1252)
    QByteArray nomBrut;   // the name's bytes as the server sent them
    qint64 taille = -1;   // size in bytes, -1 when the server did not give it
    bool dossier = false; // a folder (or a link the server marks as one)
};

struct ErreurFTP {
    int code = 0;          // libcurl's CURLcode; 0: no error
    int reponse = 0;       // the server's last FTP reply code (530, 550 ...), 0 when none
    QString description;   // French, e.g. "le serveur ne répond pas"
    QString detail;        // libcurl's own text (English), for a log
};

class SessionFTP {
public:
    static constexpr int kCodeArret = 42;   // stopped by annule()
    static constexpr int kCodeDelai = 28;   // no answer in time, or the overall limit
    static constexpr int kDelaiConnexionS = 15;   // connect, greeting, sign-in
    static constexpr int kDelaiReponseS = 15;     // any reply of the server
    static constexpr int kDelaiInactiviteS = 20;  // a transfer with no byte moving

    // (bytes done, bytes in all, or -1 when unknown)
    using Progression = std::function<void(qint64 faits, qint64 total)>;

    SessionFTP();
    ~SessionFTP();   // closes the connection
    SessionFTP(const SessionFTP&) = delete;
    SessionFTP& operator=(const SessionFTP&) = delete;

    // False when the session could not be set up at all: the transport module
    // TransfertsFTP (see TransportFTP.h) missing from the program's folder or
    // unusable, or libcurl missing its resources. The "session" step of the
    // messages; code 2, descriptionErreur() saying which.
    bool ouverte() const;

    // Connects and signs in. `hote` is a host name or address, optionally
    // followed by ":port" (21 otherwise); an IPv6 address goes in brackets.
    bool connecte(const QString& hote, const QString& utilisateur, const QString& motPasse);
    bool connecte(const ParametresFTP& p);   // [HOTE], [UTILISATEUR], [MOT_PASSE]
    bool connectee() const;

    // Enters `dossier` ("/oka6q/", "maj", "/"; '\\' read as '/'). On failure
    // the session stays in the folder it was in (at first the server's
    // default folder).
    bool entreDossier(const QString& dossier);
    QString dossier() const;   // the folder entered last ("" for the default)

    // The entries of the current folder ("." and ".." left out), in the
    // server's order. Read from MLSD, or from LIST when the server has no
    // MLSD (Unix and DOS listing lines; a line that cannot be read is
    // skipped); sizes missing from a LIST line are asked with SIZE.
    bool liste(QList<EntreeFTP>& entrees);

    // Downloads a file of the current folder into `cheminLocal` (replaced).
    // The file is written beside and put in place only when every byte came:
    // a cut transfer leaves no partial file and the old file, if any.
    bool telecharge(const EntreeFTP& entree, const QString& cheminLocal, const Progression& p = {});
    bool telecharge(const QString& nomDistant, const QString& cheminLocal, const Progression& p = {});

    // Sends `cheminLocal` into the current folder as `nomDistant` (replaced).
    bool envoie(const QString& cheminLocal, const QString& nomDistant, const Progression& p = {});

    // Ends the connection (QUIT). Also done by the destructor.
    void ferme();

    const ErreurFTP& erreur() const;
    int codeErreur() const { return erreur().code; }
    QString descriptionErreur() const { return erreur().description; }

    // Other timeouts than the ones above, in seconds (for tests that look
    // at a stalled server without waiting for the real delays).
    void fixeDelais(int connexionS, int reponseS, int inactiviteS);

    // Stops the operation under way within a second (code 42), or the next
    // one when none runs. Safe from any thread.
    void annule();

    // During each operation, clicks and keys to `controle` (an "Annuler" or
    // "Arrêter" button, and its children) get through the held-back input,
    // as does Escape; Escape, and a click of the button when it is a
    // button, call annule(). nullptr: none.
    void fixeControleArret(QWidget* controle);

    // Each following operation ends after at most `secondes` seconds as a
    // whole (code 28); 0: no overall limit (the delays above still apply).
    void fixeDelaiTotal(int secondes);

    // TLS required with the next connecte() (code 64 when refused).
    // connecte(const ParametresFTP&) takes it from the parameters.
    void fixeTLSExige(bool exige);
    // The file that remembers the servers seen using TLS (one
    // "host:port" a line); empty: none (only this session remembers).
    void fixeMemoireTLS(const QString& fichier);
    // True when the session's control connection is encrypted.
    bool tlsUtilise() const;

    // Extra certificate authorities (a PEM file) trusted for TLS, besides
    // the system's: for a server with its own authority, and for tests.
    void fixeAutorites(const QString& fichierPEM);

    // The French description of a libcurl code.
    static QString description(int code);

    class Impl;

private:
    std::unique_ptr<Impl> d_;
};

// Reads the lines of a LIST answer (Unix or DOS form). Exposed for tests.
QList<EntreeFTP> LitListeLIST(const QByteArray& reponse);
// Reads the lines of an MLSD answer. Exposed for tests.
QList<EntreeFTP> LitListeMLSD(const QByteArray& reponse);

} // namespace oka

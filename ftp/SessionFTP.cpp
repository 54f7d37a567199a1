#include "SessionFTP.h"

#include "Fichiers.h"
#include "Interaction.h"
#include "ParametresFTP.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

#include <curl/curl.h>

#include <cstring>

namespace oka {

namespace {

// The most a listing may hold: beyond it the server is answering nonsense.
constexpr qsizetype kListeMax = 16 * 1024 * 1024;
// How long the loop waits on the sockets before letting the windows repaint.
constexpr int kPasMs = 50;

// libcurl's global set-up, done once, before the first handle.
bool initialiseCurl()
{
    static const bool ok = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    return ok;
}

// While a transfer runs, the windows repaint but the user's clicks, keys and
// close requests are held back: the caller waits for the end, as with a
// blocking call, and no window goes away under the transfer.
class GardeSaisie : public QObject {
public:
    GardeSaisie()
    {
        if (QCoreApplication::instance())
            QCoreApplication::instance()->installEventFilter(this);
    }
    ~GardeSaisie() override
    {
        if (QCoreApplication::instance())
            QCoreApplication::instance()->removeEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Shortcut:
        case QEvent::ShortcutOverride:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::Close:
            e->ignore();
            return true;
        default:
            return false;
        }
    }
};

QString decodeNom(const QByteArray& brut)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString s = utf8.decode(brut);
    if (!utf8.hasError())
        return s;
    return depuis1252(brut);
}

// Every byte outside the unreserved set is percent-encoded, '/' included:
// libcurl decodes the whole path before splitting it at its last '/'.
QByteArray encodeChemin(const QByteArray& chemin)
{
    return chemin.toPercentEncoding();
}

// A host name, an IPv4 address or a bracketed IPv6 address, optionally
// followed by ":port". Nothing else reaches the address given to libcurl.
bool hoteValide(const QString& hote)
{
    if (hote.isEmpty())
        return false;
    QString h = hote;
    QString port;
    if (h.startsWith(QLatin1Char('['))) {
        const qsizetype f = h.indexOf(QLatin1Char(']'));
        if (f < 0)
            return false;
        const QString ip = h.mid(1, f - 1);
        for (QChar c : ip)
            if (!(c.isDigit() || (c.toLower() >= QLatin1Char('a') && c.toLower() <= QLatin1Char('f'))
                  || c == QLatin1Char(':') || c == QLatin1Char('.')))
                return false;
        const QString reste = h.mid(f + 1);
        if (!reste.isEmpty()) {
            if (!reste.startsWith(QLatin1Char(':')))
                return false;
            port = reste.mid(1);
        }
        if (ip.isEmpty())
            return false;
    } else {
        const qsizetype p = h.lastIndexOf(QLatin1Char(':'));
        if (p >= 0) {
            port = h.mid(p + 1);
            h = h.left(p);
        }
        if (h.isEmpty())
            return false;
        for (QChar c : h)
            if (!((c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
                  || c.isDigit() || c == QLatin1Char('-') || c == QLatin1Char('.') || c == QLatin1Char('_')))
                return false;
    }
    if (hote.contains(QLatin1Char(':')) && !hote.startsWith(QLatin1Char('[')) && port.isEmpty())
        return false;
    if (!port.isEmpty()) {
        bool ok = false;
        const int n = port.toInt(&ok);
        if (!ok || n < 1 || n > 65535)
            return false;
        for (QChar c : port)
            if (!c.isDigit())
                return false;
    }
    return true;
}

// A value sent inside an FTP command: no line end, no NUL.
bool valeurCommande(const QByteArray& v)
{
    return !v.contains('\r') && !v.contains('\n') && !v.contains('\0');
}

bool ligneVide(const QByteArray& l)
{
    return l.trimmed().isEmpty();
}

QList<QByteArray> lignes(const QByteArray& reponse)
{
    QList<QByteArray> r;
    qsizetype debut = 0;
    for (qsizetype i = 0; i <= reponse.size(); ++i) {
        if (i == reponse.size() || reponse[i] == '\n' || reponse[i] == '\r') {
            if (i > debut)
                r << reponse.mid(debut, i - debut);
            debut = i + 1;
        }
    }
    return r;
}

bool estNombre(const QByteArray& t)
{
    if (t.isEmpty() || t.size() > 18)
        return false;
    for (char c : t)
        if (c < '0' || c > '9')
            return false;
    return true;
}

bool estMois(const QByteArray& t)
{
    static const char* const mois[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                       "jul", "aug", "sep", "oct", "nov", "dec"};
    if (t.size() != 3)
        return false;
    const QByteArray b = t.toLower();
    for (const char* m : mois)
        if (b == m)
            return true;
    return false;
}

// Splits a line into words, keeping where each word starts.
struct Mot {
    QByteArray texte;
    qsizetype debut;
};

QList<Mot> mots(const QByteArray& l)
{
    QList<Mot> r;
    qsizetype i = 0;
    while (i < l.size()) {
        while (i < l.size() && (l[i] == ' ' || l[i] == '\t'))
            ++i;
        if (i >= l.size())
            break;
        const qsizetype d = i;
        while (i < l.size() && l[i] != ' ' && l[i] != '\t')
            ++i;
        r.append({l.mid(d, i - d), d});
    }
    return r;
}

bool pointOuPointPoint(const QByteArray& n)
{
    return n == "." || n == "..";
}

// "-rw-r--r--   1 owner group   1234 Jan 12 10:15 name with spaces"
// (group missing, or owner and group both missing, read as well).
bool ligneUnix(const QByteArray& l, EntreeFTP& e)
{
    const QList<Mot> m = mots(l);
    if (m.size() < 4)
        return false;
    const char genre = m[0].texte.isEmpty() ? 0 : m[0].texte[0];
    if (!QByteArrayLiteral("-dlbcps").contains(genre) || m[0].texte.size() < 10)
        return false;
    // The date is a month, a day and a time or year; the size comes just before.
    for (int i = 2; i + 2 < m.size(); ++i) {
        if (!estMois(m[i].texte) || !estNombre(m[i + 1].texte) || !estNombre(m[i - 1].texte))
            continue;
        const QByteArray& heure = m[i + 2].texte;
        const bool heureOk = (heure.size() >= 4 && heure.size() <= 5 && heure.contains(':')) || estNombre(heure);
        if (!heureOk || i + 3 >= m.size())
            continue;
        QByteArray nom = l.mid(m[i + 3].debut);
        if (genre == 'l') {
            const qsizetype fleche = nom.indexOf(" -> ");
            if (fleche >= 0)
                nom.truncate(fleche);
        }
        if (nom.isEmpty())
            return false;
        e.nomBrut = nom;
        e.taille = genre == '-' ? m[i - 1].texte.toLongLong() : -1;
        e.dossier = genre == 'd';
        return true;
    }
    return false;
}

// "01-12-23  10:15AM       <DIR>          name" or "... 1234 name"
bool ligneDOS(const QByteArray& l, EntreeFTP& e)
{
    const QList<Mot> m = mots(l);
    if (m.size() < 4)
        return false;
    const QByteArray& date = m[0].texte;
    if (date.size() < 8 || !(date.contains('-') || date.contains('/')) || !m[1].texte.contains(':'))
        return false;
    const QByteArray& t = m[2].texte;
    QByteArray nom = l.mid(m[3].debut);
    if (nom.isEmpty())
        return false;
    if (t.compare("<DIR>", Qt::CaseInsensitive) == 0) {
        e.dossier = true;
        e.taille = -1;
    } else if (estNombre(t)) {
        e.dossier = false;
        e.taille = t.toLongLong();
    } else {
        return false;
    }
    e.nomBrut = nom;
    return true;
}

} // namespace

QList<EntreeFTP> LitListeLIST(const QByteArray& reponse)
{
    QList<EntreeFTP> r;
    for (const QByteArray& l : lignes(reponse)) {
        if (ligneVide(l))
            continue;
        EntreeFTP e;
        if (!ligneUnix(l, e) && !ligneDOS(l, e))
            continue;   // "total 12", a server's remark, a damaged line
        if (pointOuPointPoint(e.nomBrut))
            continue;
        e.nom = decodeNom(e.nomBrut);
        r << e;
    }
    return r;
}

// "type=file;size=1234;modify=20230101101500; name with spaces"
QList<EntreeFTP> LitListeMLSD(const QByteArray& reponse)
{
    QList<EntreeFTP> r;
    for (const QByteArray& l : lignes(reponse)) {
        const qsizetype espace = l.indexOf(' ');
        if (espace < 0 || espace + 1 >= l.size())
            continue;
        const QByteArray faits = l.left(espace);
        EntreeFTP e;
        e.nomBrut = l.mid(espace + 1);
        QByteArray type;
        for (const QByteArray& f : faits.split(';')) {
            const qsizetype egal = f.indexOf('=');
            if (egal <= 0)
                continue;
            const QByteArray nom = f.left(egal).toLower();
            const QByteArray valeur = f.mid(egal + 1);
            if (nom == "type")
                type = valeur.toLower();
            else if (nom == "size" && estNombre(valeur))
                e.taille = valeur.toLongLong();
        }
        if (type == "cdir" || type == "pdir" || pointOuPointPoint(e.nomBrut))
            continue;
        if (type.isEmpty())
            continue;
        e.dossier = type == "dir" || type.startsWith("os.unix=slink");
        if (e.dossier)
            e.taille = -1;
        e.nom = decodeNom(e.nomBrut);
        r << e;
    }
    return r;
}

// ---------------------------------------------------------------------------

class SessionFTP::Impl {
public:
    CURLM* multi = nullptr;
    CURL* easy = nullptr;
    char tamponErreur[CURL_ERROR_SIZE] = {};

    QByteArray adresse;      // "host" or "host:port", checked
    QByteArray utilisateur;  // Windows-1252
    QByteArray motPasse;     // Windows-1252
    bool connectee = false;
    QString dossier;         // "" or ending with '/'
    QByteArray dossierBrut;  // its bytes on the wire
    QString autorites;
    long delaiConnexion = SessionFTP::kDelaiConnexionS;
    long delaiReponse = SessionFTP::kDelaiReponseS;
    long delaiInactivite = SessionFTP::kDelaiInactiviteS;
    ErreurFTP erreur;

    // The transfer under way.
    QIODevice* sortie = nullptr;
    QByteArray* recu = nullptr;
    QIODevice* entree = nullptr;
    bool erreurLocale = false;
    bool inactif = false;            // no byte moved for the inactivity delay
    QElapsedTimer dernierMouvement;  // since the last byte moved
    curl_off_t faits = 0;
    curl_off_t total = 0;

    Impl()
    {
        if (!initialiseCurl())
            return;
        multi = curl_multi_init();
        easy = curl_easy_init();
        if (!multi || !easy) {
            if (easy)
                curl_easy_cleanup(easy);
            if (multi)
                curl_multi_cleanup(multi);
            easy = nullptr;
            multi = nullptr;
        }
    }

    ~Impl()
    {
        if (easy)
            curl_easy_cleanup(easy);
        if (multi)
            curl_multi_cleanup(multi);   // closes the cached connection (QUIT)
    }

    void fixeErreur(int code, const QString& description = QString())
    {
        erreur.code = code;
        erreur.description = description.isEmpty() ? SessionFTP::description(code) : description;
        erreur.detail = QString::fromLocal8Bit(tamponErreur[0] ? tamponErreur : curl_easy_strerror(CURLcode(code)));
        long reponse = 0;
        if (easy && curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &reponse) == CURLE_OK)
            erreur.reponse = int(reponse);
    }

    void efface()
    {
        erreur = ErreurFTP();
        tamponErreur[0] = 0;
    }

    static size_t ecrit(char* p, size_t taille, size_t n, void* u)
    {
        auto* d = static_cast<Impl*>(u);
        const size_t octets = taille * n;
        if (d->recu) {
            if (d->recu->size() + qsizetype(octets) > kListeMax) {
                d->erreurLocale = true;
                return 0;
            }
            d->recu->append(p, qsizetype(octets));
            return octets;
        }
        if (d->sortie) {
            if (d->sortie->write(p, qint64(octets)) != qint64(octets)) {
                d->erreurLocale = true;
                return 0;
            }
            return octets;
        }
        return octets;
    }

    static size_t lit(char* p, size_t taille, size_t n, void* u)
    {
        auto* d = static_cast<Impl*>(u);
        if (!d->entree)
            return 0;
        const qint64 lu = d->entree->read(p, qint64(taille * n));
        if (lu < 0) {
            d->erreurLocale = true;
            return CURL_READFUNC_ABORT;
        }
        return size_t(lu);
    }

    static int progression(void* u, curl_off_t dltotal, curl_off_t dlnow, curl_off_t ultotal, curl_off_t ulnow)
    {
        auto* d = static_cast<Impl*>(u);
        const curl_off_t avant = d->faits;
        if (ultotal > 0 || ulnow > 0) {
            d->faits = ulnow;
            d->total = ultotal;
        } else {
            d->faits = dlnow;
            d->total = dltotal;
        }
        // Once bytes have begun to move, a transfer that stops moving fails
        // after the inactivity delay (libcurl's own speed check averages
        // over several seconds and would let it hang longer).
        if (d->faits != avant || !d->dernierMouvement.isValid()) {
            d->dernierMouvement.start();
        } else if (d->faits > 0 && !(d->total > 0 && d->faits >= d->total)
                   && d->dernierMouvement.elapsed() > d->delaiInactivite * 1000) {
            d->inactif = true;
            return 1;
        }
        return 0;
    }

    // Everything every request of the session shares. `chemin` is the path
    // on the server, as bytes, or empty for the sign-in folder.
    void prepare(const QByteArray& chemin)
    {
        curl_easy_reset(easy);
        tamponErreur[0] = 0;
        const QByteArray url = "ftp://" + adresse + "/" + encodeChemin(chemin);
        curl_easy_setopt(easy, CURLOPT_URL, url.constData());
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "ftp");
        curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, tamponErreur);
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_USERNAME, utilisateur.constData());
        curl_easy_setopt(easy, CURLOPT_PASSWORD, motPasse.constData());
        // Explicit TLS when the server offers it, plain FTP otherwise; the
        // certificate and the host name are checked whenever TLS is used.
        curl_easy_setopt(easy, CURLOPT_USE_SSL, long(CURLUSESSL_TRY));
        curl_easy_setopt(easy, CURLOPT_FTPSSLAUTH, long(CURLFTPAUTH_TLS));
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
        if (!autorites.isEmpty()) {
            const QByteArray ca = QFile::encodeName(autorites);
            curl_easy_setopt(easy, CURLOPT_CAINFO, ca.constData());
        }
        // Passive mode; the data connection goes to the server's own address
        // whatever address its PASV reply names.
        curl_easy_setopt(easy, CURLOPT_FTP_USE_EPSV, 1L);
        curl_easy_setopt(easy, CURLOPT_FTP_SKIP_PASV_IP, 1L);
        // One "CWD <folder>" for the whole folder, never a folder created.
        curl_easy_setopt(easy, CURLOPT_FTP_FILEMETHOD, long(CURLFTPMETHOD_SINGLECWD));
        curl_easy_setopt(easy, CURLOPT_FTP_CREATE_MISSING_DIRS, long(CURLFTP_CREATE_DIR_NONE));
        curl_easy_setopt(easy, CURLOPT_TRANSFERTEXT, 0L);
        // Timeouts: see the header.
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, delaiConnexion);
        curl_easy_setopt(easy, CURLOPT_SERVER_RESPONSE_TIMEOUT, delaiReponse);
        curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, delaiInactivite);
        curl_easy_setopt(easy, CURLOPT_TCP_KEEPALIVE, 1L);
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Impl::ecrit);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
        curl_easy_setopt(easy, CURLOPT_READFUNCTION, &Impl::lit);
        curl_easy_setopt(easy, CURLOPT_READDATA, this);
        curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &Impl::progression);
        curl_easy_setopt(easy, CURLOPT_XFERINFODATA, this);
        sortie = nullptr;
        recu = nullptr;
        entree = nullptr;
        erreurLocale = false;
        inactif = false;
        dernierMouvement.invalidate();
        faits = 0;
        total = 0;
    }

    // Runs the prepared request to its end, the windows repainting.
    CURLcode execute(const SessionFTP::Progression& p = {})
    {
        Sablier sablier;
        GardeSaisie garde;
        if (curl_multi_add_handle(multi, easy) != CURLM_OK)
            return CURLE_FAILED_INIT;
        CURLcode resultat = CURLE_OK;
        bool fini = false;
        curl_off_t dejaFaits = -1;
        while (!fini) {
            int enCours = 0;
            if (curl_multi_perform(multi, &enCours) != CURLM_OK) {
                resultat = CURLE_FAILED_INIT;
                break;
            }
            int reste = 0;
            while (CURLMsg* m = curl_multi_info_read(multi, &reste)) {
                if (m->msg == CURLMSG_DONE && m->easy_handle == easy) {
                    resultat = m->data.result;
                    fini = true;
                }
            }
            if (p && faits != dejaFaits) {
                dejaFaits = faits;
                p(qint64(faits), total > 0 ? qint64(total) : -1);
            }
            ui().evenements();
            if (!fini)
                curl_multi_poll(multi, nullptr, 0, kPasMs, nullptr);
        }
        curl_multi_remove_handle(multi, easy);
        if (inactif && resultat != CURLE_OK)
            resultat = CURLE_OPERATION_TIMEDOUT;
        return resultat;
    }

    QByteArray cheminDe(const QByteArray& nom) const
    {
        return dossierBrut + nom;
    }
};

SessionFTP::SessionFTP() : d_(std::make_unique<Impl>())
{
    if (!d_->easy)
        d_->fixeErreur(CURLE_FAILED_INIT);
}

SessionFTP::~SessionFTP() = default;

bool SessionFTP::ouverte() const
{
    return d_->easy != nullptr;
}

bool SessionFTP::connectee() const
{
    return d_->connectee;
}

const ErreurFTP& SessionFTP::erreur() const
{
    return d_->erreur;
}

void SessionFTP::fixeDelais(int connexionS, int reponseS, int inactiviteS)
{
    d_->delaiConnexion = qMax(1, connexionS);
    d_->delaiReponse = qMax(1, reponseS);
    d_->delaiInactivite = qMax(1, inactiviteS);
}

void SessionFTP::fixeAutorites(const QString& fichierPEM)
{
    d_->autorites = fichierPEM;
}

QString SessionFTP::dossier() const
{
    return d_->dossier;
}

bool SessionFTP::connecte(const ParametresFTP& p)
{
    return connecte(p.hote, p.utilisateur, p.motPasse);
}

bool SessionFTP::connecte(const QString& hote, const QString& utilisateur, const QString& motPasse)
{
    Impl& d = *d_;
    if (!d.easy) {
        d.fixeErreur(CURLE_FAILED_INIT);
        return false;
    }
    ferme();
    d.efface();
    const QString h = hote.trimmed();
    // User name and password go out as their Windows-1252 bytes.
    const QByteArray u = vers1252(utilisateur);
    const QByteArray m = vers1252(motPasse);
    if (!hoteValide(h) || !valeurCommande(u) || !valeurCommande(m)) {
        d.fixeErreur(CURLE_URL_MALFORMAT);
        return false;
    }
    d.adresse = h.toLatin1();
    d.utilisateur = u;
    d.motPasse = m;
    d.dossier.clear();
    d.dossierBrut.clear();
    d.prepare(QByteArray());
    curl_easy_setopt(d.easy, CURLOPT_NOBODY, 1L);
    const CURLcode r = d.execute();
    if (r != CURLE_OK) {
        d.fixeErreur(r);
        return false;
    }
    d.connectee = true;
    return true;
}

bool SessionFTP::entreDossier(const QString& dossier)
{
    Impl& d = *d_;
    d.efface();
    if (!d.connectee) {
        d.fixeErreur(CURLE_COULDNT_CONNECT);
        return false;
    }
    QString v = normaliseSeparateurs(dossier).trimmed();
    if (v.isEmpty()) {
        d.dossier.clear();
        d.dossierBrut.clear();
        return true;
    }
    v = avecSeparateurFinal(v);
    const QByteArray brut = vers1252(v);
    if (!valeurCommande(brut)) {
        d.fixeErreur(CURLE_URL_MALFORMAT);
        return false;
    }
    d.prepare(brut);
    curl_easy_setopt(d.easy, CURLOPT_NOBODY, 1L);
    const CURLcode r = d.execute();
    if (r != CURLE_OK) {
        d.fixeErreur(r);
        return false;
    }
    d.dossier = v;
    d.dossierBrut = brut;
    return true;
}

bool SessionFTP::liste(QList<EntreeFTP>& entrees)
{
    Impl& d = *d_;
    entrees.clear();
    d.efface();
    if (!d.connectee) {
        d.fixeErreur(CURLE_COULDNT_CONNECT);
        return false;
    }
    QByteArray reponse;
    d.prepare(d.dossierBrut);
    d.recu = &reponse;
    curl_easy_setopt(d.easy, CURLOPT_CUSTOMREQUEST, "MLSD");
    CURLcode r = d.execute();
    bool mlsd = r == CURLE_OK;
    if (!mlsd) {
        long code = 0;
        curl_easy_getinfo(d.easy, CURLINFO_RESPONSE_CODE, &code);
        // A server without MLSD says so with a 50x reply; anything else is
        // a failure of the folder or of the connection.
        if (d.erreurLocale || code < 500 || code > 504) {
            d.fixeErreur(d.erreurLocale ? CURLE_FILESIZE_EXCEEDED : r);
            return false;
        }
        reponse.clear();
        d.prepare(d.dossierBrut);
        d.recu = &reponse;
        r = d.execute();
        if (r != CURLE_OK) {
            d.fixeErreur(d.erreurLocale ? CURLE_FILESIZE_EXCEEDED : r);
            return false;
        }
    }
    entrees = mlsd ? LitListeMLSD(reponse) : LitListeLIST(reponse);
    // Sizes the listing did not give.
    for (EntreeFTP& e : entrees) {
        if (e.dossier || e.taille >= 0)
            continue;
        d.prepare(d.cheminDe(e.nomBrut));
        curl_easy_setopt(d.easy, CURLOPT_NOBODY, 1L);
        if (d.execute() == CURLE_OK) {
            curl_off_t t = -1;
            if (curl_easy_getinfo(d.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &t) == CURLE_OK && t >= 0)
                e.taille = qint64(t);
        }
    }
    return true;
}

bool SessionFTP::telecharge(const QString& nomDistant, const QString& cheminLocal, const Progression& p)
{
    EntreeFTP e;
    e.nom = nomDistant;
    e.nomBrut = vers1252(nomDistant);
    return telecharge(e, cheminLocal, p);
}

bool SessionFTP::telecharge(const EntreeFTP& entree, const QString& cheminLocal, const Progression& p)
{
    Impl& d = *d_;
    d.efface();
    if (!d.connectee) {
        d.fixeErreur(CURLE_COULDNT_CONNECT);
        return false;
    }
    if (entree.nomBrut.isEmpty() || !valeurCommande(entree.nomBrut)) {
        d.fixeErreur(CURLE_URL_MALFORMAT);
        return false;
    }
    QSaveFile fichier(cheminLocal);
    fichier.setDirectWriteFallback(false);
    if (!fichier.open(QIODevice::WriteOnly)) {
        d.fixeErreur(CURLE_WRITE_ERROR);
        return false;
    }
    d.prepare(d.cheminDe(entree.nomBrut));
    d.sortie = &fichier;
    const CURLcode r = d.execute(p);
    if (r != CURLE_OK) {
        fichier.cancelWriting();
        d.fixeErreur(d.erreurLocale ? CURLE_WRITE_ERROR : r);
        return false;
    }
    // Every byte must have come: the size the server announced (SIZE)
    // and the size the listing gave.
    curl_off_t recus = 0;
    curl_off_t annonce = -1;
    curl_easy_getinfo(d.easy, CURLINFO_SIZE_DOWNLOAD_T, &recus);
    curl_easy_getinfo(d.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &annonce);
    if ((annonce >= 0 && recus != annonce) || (entree.taille >= 0 && recus != entree.taille)) {
        fichier.cancelWriting();
        d.fixeErreur(CURLE_PARTIAL_FILE);
        return false;
    }
    if (!fichier.flush() || !fichier.commit()) {
        d.fixeErreur(CURLE_WRITE_ERROR);
        return false;
    }
    return true;
}

bool SessionFTP::envoie(const QString& cheminLocal, const QString& nomDistant, const Progression& p)
{
    Impl& d = *d_;
    d.efface();
    if (!d.connectee) {
        d.fixeErreur(CURLE_COULDNT_CONNECT);
        return false;
    }
    const QByteArray nom = vers1252(nomDistant);
    if (nom.isEmpty() || !valeurCommande(nom) || nom.contains('/')) {
        d.fixeErreur(CURLE_URL_MALFORMAT);
        return false;
    }
    QFile fichier(cheminLocal);
    if (!QFileInfo(cheminLocal).isFile() || !fichier.open(QIODevice::ReadOnly)) {
        d.fixeErreur(CURLE_FILE_COULDNT_READ_FILE);
        return false;
    }
    const qint64 taille = fichier.size();
    d.prepare(d.cheminDe(nom));
    d.entree = &fichier;
    curl_easy_setopt(d.easy, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(d.easy, CURLOPT_INFILESIZE_LARGE, curl_off_t(taille));
    const CURLcode r = d.execute(p);
    if (r != CURLE_OK) {
        d.fixeErreur(d.erreurLocale ? CURLE_READ_ERROR : r);
        return false;
    }
    curl_off_t envoyes = 0;
    curl_easy_getinfo(d.easy, CURLINFO_SIZE_UPLOAD_T, &envoyes);
    if (envoyes != taille) {
        d.fixeErreur(CURLE_PARTIAL_FILE);
        return false;
    }
    return true;
}

void SessionFTP::ferme()
{
    Impl& d = *d_;
    if (!d.connectee || !d.multi)
        return;
    // Dropping the multi handle's cache sends QUIT and closes the socket.
    curl_multi_cleanup(d.multi);
    d.multi = curl_multi_init();
    d.connectee = false;
    d.dossier.clear();
    d.dossierBrut.clear();
}

QString SessionFTP::description(int code)
{
    switch (code) {
    case CURLE_OK: return QString();
    case CURLE_FAILED_INIT: return QStringLiteral("le module de transfert n'a pas pu démarrer");
    case CURLE_URL_MALFORMAT: return QStringLiteral("paramètres de connexion invalides (hôte, utilisateur ou dossier)");
    case CURLE_COULDNT_RESOLVE_HOST: return QStringLiteral("serveur introuvable (nom d'hôte inconnu)");
    case CURLE_COULDNT_CONNECT: return QStringLiteral("le serveur refuse la connexion ou ne peut être joint");
    case CURLE_WEIRD_SERVER_REPLY: return QStringLiteral("réponse inattendue du serveur");
    case CURLE_REMOTE_ACCESS_DENIED: return QStringLiteral("dossier absent ou accès refusé sur le serveur");
    case CURLE_FTP_ACCEPT_FAILED:
    case CURLE_FTP_WEIRD_PASV_REPLY:
    case CURLE_FTP_WEIRD_227_FORMAT:
    case CURLE_FTP_CANT_GET_HOST:
    case CURLE_FTP_PORT_FAILED:
        return QStringLiteral("la connexion de données (mode passif) n'a pas pu s'établir");
    case CURLE_FTP_COULDNT_SET_TYPE: return QStringLiteral("le serveur refuse le transfert binaire");
    case CURLE_PARTIAL_FILE: return QStringLiteral("transfert interrompu avant la fin");
    case CURLE_FTP_COULDNT_RETR_FILE: return QStringLiteral("le serveur refuse d'envoyer le fichier");
    case CURLE_QUOTE_ERROR: return QStringLiteral("commande refusée par le serveur");
    case CURLE_WRITE_ERROR: return QStringLiteral("écriture impossible sur cet ordinateur");
    case CURLE_UPLOAD_FAILED: return QStringLiteral("le serveur refuse le fichier envoyé");
    case CURLE_READ_ERROR: return QStringLiteral("lecture impossible du fichier à envoyer");
    case CURLE_OUT_OF_MEMORY: return QStringLiteral("mémoire insuffisante");
    case CURLE_OPERATION_TIMEDOUT: return QStringLiteral("le serveur ne répond pas (délai dépassé)");
    case CURLE_RANGE_ERROR: return QStringLiteral("reprise de transfert refusée par le serveur");
    case CURLE_SSL_CONNECT_ERROR: return QStringLiteral("échec de la connexion chiffrée");
    case CURLE_FILE_COULDNT_READ_FILE: return QStringLiteral("fichier à envoyer introuvable sur cet ordinateur");
    case CURLE_ABORTED_BY_CALLBACK: return QStringLiteral("transfert abandonné");
    case CURLE_LOGIN_DENIED: return QStringLiteral("utilisateur ou mot de passe refusé par le serveur");
    case CURLE_PEER_FAILED_VERIFICATION: return QStringLiteral("certificat du serveur non reconnu");
    case CURLE_GOT_NOTHING: return QStringLiteral("le serveur n'a rien répondu");
    case CURLE_SEND_ERROR: return QStringLiteral("envoi de données interrompu");
    case CURLE_RECV_ERROR: return QStringLiteral("réception de données interrompue");
    case CURLE_FILESIZE_EXCEEDED: return QStringLiteral("réponse du serveur trop longue");
    case CURLE_USE_SSL_FAILED: return QStringLiteral("chiffrement demandé mais refusé par le serveur");
    case CURLE_REMOTE_DISK_FULL: return QStringLiteral("espace disque insuffisant sur le serveur");
    case CURLE_REMOTE_FILE_NOT_FOUND: return QStringLiteral("fichier absent du serveur");
    case CURLE_SSL_CACERT_BADFILE: return QStringLiteral("fichier des autorités de certification illisible");
    default: return QStringLiteral("erreur de transfert");
    }
}

} // namespace oka

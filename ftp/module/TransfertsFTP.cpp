// The module TransfertsFTP: the FTP transport over libcurl (see
// TransportFTP.h). The only code of the programs that links libcurl.
#include "TransportFTP.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QIODevice>
#include <QObject>

#include <curl/curl.h>

#include <cctype>

namespace oka {

namespace {

// How long the loop waits on the sockets before the next step.
constexpr int kPasMs = 50;

// libcurl's global set-up, done once, before the first handle.
bool initialiseCurl()
{
    static const bool ok = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    return ok;
}

class TransportCurl final : public TransportFTP {
public:
    TransportCurl()
    {
        if (!initialiseCurl())
            return;
        multi_ = curl_multi_init();
        easy_ = curl_easy_init();
        if (!multi_ || !easy_) {
            if (easy_)
                curl_easy_cleanup(easy_);
            if (multi_)
                curl_multi_cleanup(multi_);
            easy_ = nullptr;
            multi_ = nullptr;
        }
    }

    ~TransportCurl() override
    {
        if (easy_)
            curl_easy_cleanup(easy_);
        if (multi_)
            curl_multi_cleanup(multi_);   // closes the cached connection (QUIT)
    }

    bool pret() const override { return easy_ != nullptr; }

    QString texte(int code) const override { return QString::fromLocal8Bit(curl_easy_strerror(CURLcode(code))); }

    void ferme() override
    {
        if (!multi_)
            return;
        // Dropping the multi handle's cache sends QUIT and closes the socket.
        curl_multi_cleanup(multi_);
        multi_ = curl_multi_init();
    }

    ResultatFTP execute(const RequeteFTP& r) override
    {
        ResultatFTP res;
        if (!easy_ || !multi_) {
            res.code = CURLE_FAILED_INIT;
            res.detail = texte(res.code);
            return res;
        }
        prepare(r);
        switch (r.genre) {
        case RequeteFTP::Genre::Sonde:
            curl_easy_setopt(easy_, CURLOPT_NOBODY, 1L);
            break;
        case RequeteFTP::Genre::ListeMLSD:
            curl_easy_setopt(easy_, CURLOPT_CUSTOMREQUEST, "MLSD");
            break;
        case RequeteFTP::Genre::Envoie:
            curl_easy_setopt(easy_, CURLOPT_UPLOAD, 1L);
            curl_easy_setopt(easy_, CURLOPT_INFILESIZE_LARGE, curl_off_t(r.tailleEnvoi));
            break;
        case RequeteFTP::Genre::Liste:
        case RequeteFTP::Genre::Telecharge:
            break;
        }
        const CURLcode c = boucle();
        res.code = int(c);
        res.erreurLocale = erreurLocale_;
        long reponse = 0;
        if (curl_easy_getinfo(easy_, CURLINFO_RESPONSE_CODE, &reponse) == CURLE_OK)
            res.reponse = int(reponse);
        curl_off_t v = 0;
        if (curl_easy_getinfo(easy_, CURLINFO_SIZE_DOWNLOAD_T, &v) == CURLE_OK)
            res.recus = qint64(v);
        v = -1;
        if (curl_easy_getinfo(easy_, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &v) == CURLE_OK)
            res.annonce = qint64(v);
        v = 0;
        if (curl_easy_getinfo(easy_, CURLINFO_SIZE_UPLOAD_T, &v) == CURLE_OK)
            res.envoyes = qint64(v);
        res.reponseAuth = reponseAuth_;
        res.arrete = arrete_;
        if (c != CURLE_OK)
            res.detail = QString::fromLocal8Bit(tamponErreur_[0] ? tamponErreur_ : curl_easy_strerror(c));
        requete_ = nullptr;
        return res;
    }

private:
    CURLM* multi_ = nullptr;
    CURL* easy_ = nullptr;
    char tamponErreur_[CURL_ERROR_SIZE] = {};

    // The request under way.
    const RequeteFTP* requete_ = nullptr;
    bool erreurLocale_ = false;
    bool inactif_ = false;            // no byte moved for the inactivity delay
    QElapsedTimer dernierMouvement_;  // since the last byte moved
    curl_off_t faits_ = 0;
    curl_off_t total_ = 0;
    bool authEnvoye_ = false;   // AUTH sent on this request's connection
    int reponseAuth_ = 0;       // and the server's final reply to it
    bool arrete_ = false;

    // Watches the control connection for the reply to AUTH TLS. Only the
    // command and reply lines are looked at; nothing is kept or logged.
    static int trace(CURL*, curl_infotype genre, char* donnees, size_t taille, void* u)
    {
        auto* d = static_cast<TransportCurl*>(u);
        if (genre == CURLINFO_HEADER_OUT && taille >= 5 && qstrnicmp(donnees, "AUTH ", 5) == 0) {
            d->authEnvoye_ = true;
            d->reponseAuth_ = 0;
        } else if (genre == CURLINFO_HEADER_IN && d->authEnvoye_ && d->reponseAuth_ == 0 && taille >= 4
                   && donnees[3] == ' ' && isdigit(uchar(donnees[0])) && isdigit(uchar(donnees[1]))
                   && isdigit(uchar(donnees[2]))) {
            d->reponseAuth_ = (donnees[0] - '0') * 100 + (donnees[1] - '0') * 10 + (donnees[2] - '0');
        }
        return 0;
    }

    static size_t ecrit(char* p, size_t taille, size_t n, void* u)
    {
        auto* d = static_cast<TransportCurl*>(u);
        const RequeteFTP& r = *d->requete_;
        const size_t octets = taille * n;
        if (r.recu) {
            if (r.recu->size() + qsizetype(octets) > r.listeMax) {
                d->erreurLocale_ = true;
                return 0;
            }
            r.recu->append(p, qsizetype(octets));
            return octets;
        }
        if (r.sortie) {
            if (r.sortie->write(p, qint64(octets)) != qint64(octets)) {
                d->erreurLocale_ = true;
                return 0;
            }
            return octets;
        }
        return octets;
    }

    static size_t lit(char* p, size_t taille, size_t n, void* u)
    {
        auto* d = static_cast<TransportCurl*>(u);
        QIODevice* entree = d->requete_->entree;
        if (!entree)
            return 0;
        const qint64 lu = entree->read(p, qint64(taille * n));
        if (lu < 0) {
            d->erreurLocale_ = true;
            return CURL_READFUNC_ABORT;
        }
        return size_t(lu);
    }

    static int progression(void* u, curl_off_t dltotal, curl_off_t dlnow, curl_off_t ultotal, curl_off_t ulnow)
    {
        auto* d = static_cast<TransportCurl*>(u);
        const curl_off_t avant = d->faits_;
        if (ultotal > 0 || ulnow > 0) {
            d->faits_ = ulnow;
            d->total_ = ultotal;
        } else {
            d->faits_ = dlnow;
            d->total_ = dltotal;
        }
        // Once bytes have begun to move, a transfer that stops moving fails
        // after the inactivity delay (libcurl's own speed check averages
        // over several seconds and would let it hang longer).
        if (d->faits_ != avant || !d->dernierMouvement_.isValid()) {
            d->dernierMouvement_.start();
        } else if (d->faits_ > 0 && !(d->total_ > 0 && d->faits_ >= d->total_)
                   && d->dernierMouvement_.elapsed() > d->requete_->delaiInactiviteS * 1000) {
            d->inactif_ = true;
            return 1;
        }
        return 0;
    }

    // Everything every request of the session shares.
    void prepare(const RequeteFTP& r)
    {
        requete_ = &r;
        curl_easy_reset(easy_);
        tamponErreur_[0] = 0;
        curl_easy_setopt(easy_, CURLOPT_URL, r.url.constData());
        curl_easy_setopt(easy_, CURLOPT_PROTOCOLS_STR, "ftp");
        curl_easy_setopt(easy_, CURLOPT_ERRORBUFFER, tamponErreur_);
        curl_easy_setopt(easy_, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy_, CURLOPT_USERNAME, r.utilisateur.constData());
        curl_easy_setopt(easy_, CURLOPT_PASSWORD, r.motPasse.constData());
        // Explicit TLS when the server offers it, plain FTP otherwise; the
        // certificate and the host name are checked whenever TLS is used.
        curl_easy_setopt(easy_, CURLOPT_USE_SSL, long(r.tlsExige ? CURLUSESSL_ALL : CURLUSESSL_TRY));
        curl_easy_setopt(easy_, CURLOPT_FTPSSLAUTH, long(CURLFTPAUTH_TLS));
        curl_easy_setopt(easy_, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(easy_, CURLOPT_SSL_VERIFYHOST, 2L);
        if (!r.autorites.isEmpty())
            curl_easy_setopt(easy_, CURLOPT_CAINFO, r.autorites.constData());
        // Passive mode; the data connection goes to the server's own address
        // whatever address its PASV reply names.
        curl_easy_setopt(easy_, CURLOPT_FTP_USE_EPSV, 1L);
        curl_easy_setopt(easy_, CURLOPT_FTP_SKIP_PASV_IP, 1L);
        // One "CWD <folder>" for the whole folder, never a folder created.
        curl_easy_setopt(easy_, CURLOPT_FTP_FILEMETHOD, long(CURLFTPMETHOD_SINGLECWD));
        curl_easy_setopt(easy_, CURLOPT_FTP_CREATE_MISSING_DIRS, long(CURLFTP_CREATE_DIR_NONE));
        curl_easy_setopt(easy_, CURLOPT_TRANSFERTEXT, 0L);
        // Timeouts: see SessionFTP.h.
        curl_easy_setopt(easy_, CURLOPT_CONNECTTIMEOUT, r.delaiConnexionS);
        curl_easy_setopt(easy_, CURLOPT_SERVER_RESPONSE_TIMEOUT, r.delaiReponseS);
        curl_easy_setopt(easy_, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(easy_, CURLOPT_LOW_SPEED_TIME, r.delaiInactiviteS);
        curl_easy_setopt(easy_, CURLOPT_TCP_KEEPALIVE, 1L);
        curl_easy_setopt(easy_, CURLOPT_WRITEFUNCTION, &TransportCurl::ecrit);
        curl_easy_setopt(easy_, CURLOPT_WRITEDATA, this);
        curl_easy_setopt(easy_, CURLOPT_READFUNCTION, &TransportCurl::lit);
        curl_easy_setopt(easy_, CURLOPT_READDATA, this);
        curl_easy_setopt(easy_, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(easy_, CURLOPT_XFERINFOFUNCTION, &TransportCurl::progression);
        curl_easy_setopt(easy_, CURLOPT_XFERINFODATA, this);
        curl_easy_setopt(easy_, CURLOPT_DEBUGFUNCTION, &TransportCurl::trace);
        curl_easy_setopt(easy_, CURLOPT_DEBUGDATA, this);
        curl_easy_setopt(easy_, CURLOPT_VERBOSE, 1L);
        authEnvoye_ = false;
        reponseAuth_ = 0;
        arrete_ = false;
        erreurLocale_ = false;
        inactif_ = false;
        dernierMouvement_.invalidate();
        faits_ = 0;
        total_ = 0;
    }

    // Runs the prepared request to its end.
    CURLcode boucle()
    {
        const RequeteFTP& r = *requete_;
        if (curl_multi_add_handle(multi_, easy_) != CURLM_OK)
            return CURLE_FAILED_INIT;
        CURLcode resultat = CURLE_OK;
        bool fini = false;
        curl_off_t dejaFaits = -1;
        while (!fini) {
            int enCours = 0;
            if (curl_multi_perform(multi_, &enCours) != CURLM_OK) {
                resultat = CURLE_FAILED_INIT;
                break;
            }
            int reste = 0;
            while (CURLMsg* m = curl_multi_info_read(multi_, &reste)) {
                if (m->msg == CURLMSG_DONE && m->easy_handle == easy_) {
                    resultat = m->data.result;
                    fini = true;
                }
            }
            if (r.progression && faits_ != dejaFaits) {
                dejaFaits = faits_;
                r.progression(qint64(faits_), total_ > 0 ? qint64(total_) : -1);
            }
            if (!fini && r.arret) {
                if (const int stop = r.arret()) {
                    // Taken out before its end: libcurl closes the connection
                    // without waiting for the server.
                    resultat = CURLcode(stop);
                    arrete_ = true;
                    break;
                }
            }
            if (!fini)
                curl_multi_poll(multi_, nullptr, 0, kPasMs, nullptr);
        }
        curl_multi_remove_handle(multi_, easy_);
        if (inactif_ && resultat != CURLE_OK && !arrete_)
            resultat = CURLE_OPERATION_TIMEDOUT;
        return resultat;
    }
};

} // namespace

class FabriqueCurl : public QObject, public FabriqueTransportFTP {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID OKA_FABRIQUE_TRANSPORT_FTP_IID)
    Q_INTERFACES(oka::FabriqueTransportFTP)

public:
    std::unique_ptr<TransportFTP> cree() override { return std::make_unique<TransportCurl>(); }
};

} // namespace oka

#include "TransfertsFTP.moc"

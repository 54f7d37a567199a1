#include "SessionFTP.h"

#include "Modules.h"

#include "Fichiers.h"
#include "Interaction.h"
#include "ParametresFTP.h"
#include "TransportFTP.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPointer>
#include <QSaveFile>
#include <QStringDecoder>
#include <QThread>
#include <QTimer>
#include <QWidget>

// libcurl's codes only: this file does not call libcurl (see TransportFTP.h).
#include <curl/curl.h>

#include <atomic>
#include <cstring>
#include <thread>

namespace oka {

namespace {

// The most a listing may hold: beyond it the server is answering nonsense.
constexpr qsizetype kListeMax = 16 * 1024 * 1024;

// While a transfer runs, the windows repaint but the user's clicks, keys and
// close requests are held back: the caller waits for the end, as with a
// blocking call, and no window goes away under the transfer. Input to the
// stop control (and its children) gets through, and Escape stops the
// transfer. Events to a platform window (not a widget) go on to the widget
// under them, where they are judged.
class GardeSaisie : public QObject {
public:
    GardeSaisie(QWidget* controle, std::function<void()> arret)
        : controle_(controle), arret_(std::move(arret))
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
    bool eventFilter(QObject* o, QEvent* e) override
    {
        switch (e->type()) {
        case QEvent::Close:
            e->ignore();
            return true;
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
            if (o->isWidgetType() && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape) {
                if (e->type() == QEvent::KeyPress && arret_)
                    arret_();
                e->accept();
                return true;
            }
            [[fallthrough]];
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::Shortcut:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
            if (!o->isWidgetType())
                return false;
            if (controle_ && (o == controle_ || controle_->isAncestorOf(static_cast<QWidget*>(o))))
                return false;
            e->ignore();
            return true;
        default:
            return false;
        }
    }

private:
    QPointer<QWidget> controle_;
    std::function<void()> arret_;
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

namespace {

// The module's file name in the application folder, without the platform's
// prefix and suffix.
const QString kModule = QStringLiteral("TransfertsFTP");

// The transport module (libTransfertsFTP.so, TransfertsFTP.dll ...), loaded
// at the first session of a run and kept until the end.
FabriqueTransportFTP* fabrique(QString& erreur)
{
    return moduleDuProgramme<FabriqueTransportFTP>(kModule, erreur);
}

} // namespace

namespace {

// The memory's key of a server: its host in lower case with its port (21
// when none is given).
QString CleMemoireTLS(const QString& hote)
{
    QString h = hote.trimmed().toLower();
    const bool avecPort = h.startsWith(QLatin1Char('[')) ? h.contains(QStringLiteral("]:")) : h.contains(QLatin1Char(':'));
    if (!avecPort)
        h += QStringLiteral(":21");
    return h;
}

QStringList LitMemoireTLS(const QString& fichier)
{
    QByteArray octets;
    if (!QFileInfo(fichier).isFile() || !litOctets(fichier, octets))
        return {};
    QStringList r;
    for (const QByteArray& l : lignes(octets.left(64 * 1024))) {
        const QString cle = QString::fromLatin1(l).trimmed().toLower();
        if (!cle.isEmpty())
            r << cle;
    }
    return r;
}

bool AjouteMemoireTLS(const QString& fichier, const QString& cle)
{
    QStringList l = LitMemoireTLS(fichier);
    if (l.contains(cle))
        return true;
    l << cle;
    return ecritOctetsAtomique(fichier, (l.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toLatin1());
}

} // namespace

class SessionFTP::Impl {
public:
    FabriqueTransportFTP* fabriqueTransport = nullptr;
    // Shared with a closing that outlives its wait (see fermeTransport).
    std::shared_ptr<TransportFTP> transport;
    QString raisonModule;    // why the module could not be loaded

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
    std::atomic<bool> arretDemande{false};
    std::atomic<int> delaiTotal{0};
    QDeadlineTimer limite{QDeadlineTimer::Forever};   // of the operation under way
    QPointer<QWidget> controle;
    QMetaObject::Connection clicControle;
    bool tlsExige = false;     // asked by the parameters
    bool tlsMemorise = false;  // the server is in the memory file
    bool tlsVu = false;        // this session's connection used TLS
    bool enCours = false;      // a request runs (its event loop is turning)
    QString memoireTLS;
    ErreurFTP erreur;
    int derniereReponse = 0;   // the server's reply code of the last request
    ResultatFTP resultat;      // of the last request

    Impl()
    {
        fabriqueTransport = fabrique(raisonModule);
        nouveauTransport();
    }

    ~Impl()
    {
        if (connectee)
            fermeTransport();
    }

    void nouveauTransport()
    {
        transport.reset();
        if (fabriqueTransport) {
            transport = fabriqueTransport->cree();
            if (transport && !transport->pret())
                transport.reset();
        }
    }

    // Ends the control connection (QUIT) on a worker thread. A server that
    // does not answer the QUIT is not waited for more than two seconds: the
    // closing goes on by itself with that transport, and the session takes
    // a fresh one.
    void fermeTransport()
    {
        if (!transport)
            return;
        if (!QCoreApplication::instance() || !QThread::currentThread()->eventDispatcher()) {
            transport->ferme();
            return;
        }
        auto fini = std::make_shared<std::atomic<bool>>(false);
        std::shared_ptr<TransportFTP> t = transport;
        std::thread travail([t, fini] {
            t->ferme();
            fini->store(true);
        });
        {
            GardeSaisie garde(nullptr, {});
            QEventLoop boucle;
            QTimer veille;
            QObject::connect(&veille, &QTimer::timeout, &boucle, [&] {
                if (fini->load())
                    boucle.quit();
            });
            veille.start(20);
            QDeadlineTimer attente(2000);
            while (!fini->load() && !attente.hasExpired())
                boucle.processEvents(QEventLoop::WaitForMoreEvents, 50);
        }
        if (fini->load()) {
            travail.join();
        } else {
            travail.detach();
            nouveauTransport();
        }
    }

    bool ouverte() const { return transport != nullptr; }

    void fixeErreur(int code, const QString& description = QString())
    {
        erreur.code = code;
        if (!transport && !raisonModule.isEmpty()) {
            // The module could not be loaded: the program's files are not whole.
            erreur.description = QStringLiteral("le module des transferts FTP (") + kModule
                + QStringLiteral(") est absent du dossier du programme ou ne peut être chargé");
            erreur.detail = raisonModule;
        } else {
            erreur.description = description.isEmpty() ? SessionFTP::description(code) : description;
            erreur.detail = !resultat.detail.isEmpty() ? resultat.detail
                : transport                            ? transport->texte(code)
                                                       : QString();
        }
        erreur.reponse = derniereReponse;
    }

    void efface()
    {
        erreur = ErreurFTP();
        resultat = ResultatFTP();
    }

    // The start of a public operation: its overall limit begins.
    void debute()
    {
        if (enCours)
            return;   // asked from inside another operation: refused in execute()
        efface();
        const int s = delaiTotal.load();
        limite = s > 0 ? QDeadlineTimer(qint64(s) * 1000) : QDeadlineTimer(QDeadlineTimer::Forever);
    }

    // Asked by the transport between its steps, on the worker thread.
    int codeArret() const
    {
        if (arretDemande.load())
            return SessionFTP::kCodeArret;
        if (limite.hasExpired())
            return SessionFTP::kCodeDelai;
        return 0;
    }

    bool tlsRequis() const { return tlsExige || tlsMemorise || tlsVu; }

    // A request on `chemin` (bytes, or empty for the sign-in folder) with
    // everything every request of the session shares.
    RequeteFTP requete(RequeteFTP::Genre genre, const QByteArray& chemin) const
    {
        RequeteFTP r;
        r.genre = genre;
        r.url = "ftp://" + adresse + "/" + encodeChemin(chemin);
        r.utilisateur = utilisateur;
        r.motPasse = motPasse;
        if (!autorites.isEmpty())
            r.autorites = QFile::encodeName(autorites);
        r.delaiConnexionS = delaiConnexion;
        r.delaiReponseS = delaiReponse;
        r.delaiInactiviteS = delaiInactivite;
        r.listeMax = kListeMax;
        return r;
    }

    // Runs the request to its end on a worker thread; the calling thread
    // waits in a local event loop (windows repaint, timers run, input held
    // back but for the stop control), and gets the progress on its side.
    int execute(RequeteFTP& r, const SessionFTP::Progression& p = {})
    {
        if (enCours) {
            // Asked again from the event loop of the operation under way (a
            // timer): the transport serves one request at a time.
            resultat = ResultatFTP();
            resultat.code = CURLE_AGAIN;
            return resultat.code;
        }
        enCours = true;
        struct Fin {
            bool& b;
            ~Fin() { b = false; }
        } fin{enCours};
        Sablier sablier;
        std::atomic<qint64> faits{-1};
        std::atomic<qint64> total{-1};
        r.progression = [&](qint64 f, qint64 t) {
            total.store(t);
            faits.store(f);
        };
        r.arret = [this] { return codeArret(); };
        r.tlsExige = tlsRequis();
        qint64 montres = -1;
        auto montre = [&] {
            const qint64 f = faits.load();
            if (p && f >= 0 && f != montres) {
                montres = f;
                p(f, total.load());
            }
        };
        if (!QCoreApplication::instance() || !QThread::currentThread()->eventDispatcher()) {
            // No event loop to keep alive: the request runs here.
            resultat = transport->execute(r);
        } else {
            GardeSaisie garde(controle, [this] { arretDemande.store(true); });
            std::atomic<bool> fini{false};
            QEventLoop boucle;
            QTimer veille;
            veille.setInterval(40);
            QObject::connect(&veille, &QTimer::timeout, &boucle, [&] {
                montre();
                if (fini.load())
                    boucle.quit();
            });
            veille.start();
            ResultatFTP res;
            std::shared_ptr<TransportFTP> t = transport;
            std::thread travail([&, t] {
                res = t->execute(r);
                fini.store(true);
                QMetaObject::invokeMethod(&boucle, [&boucle] { boucle.quit(); }, Qt::QueuedConnection);
            });
            while (!fini.load())
                boucle.exec();
            travail.join();
            resultat = res;
        }
        montre();
        derniereReponse = resultat.reponse;
        if (resultat.reponseAuth == 234)
            tlsVu = true;
        if (resultat.arrete) {
            // Stopped: the connection is closed; a stop asked is used up.
            arretDemande.store(false);
            connectee = false;
            dossier.clear();
            dossierBrut.clear();
            fermeTransport();
        }
        return resultat.code;
    }

    QByteArray cheminDe(const QByteArray& nom) const
    {
        return dossierBrut + nom;
    }
};

SessionFTP::SessionFTP() : d_(std::make_unique<Impl>())
{
    if (!d_->ouverte())
        d_->fixeErreur(CURLE_FAILED_INIT);
}

SessionFTP::~SessionFTP()
{
    QObject::disconnect(d_->clicControle);
}

bool SessionFTP::ouverte() const
{
    return d_->ouverte();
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
    d_->tlsExige = p.tlsExige;
    return connecte(p.hote, p.utilisateur, p.motPasse);
}

void SessionFTP::annule()
{
    d_->arretDemande.store(true);
}

void SessionFTP::fixeControleArret(QWidget* controle)
{
    Impl& d = *d_;
    QObject::disconnect(d.clicControle);
    d.controle = controle;
    if (auto* b = qobject_cast<QAbstractButton*>(controle))
        d.clicControle = QObject::connect(b, &QAbstractButton::clicked, b, [this] { annule(); });
}

void SessionFTP::fixeDelaiTotal(int secondes)
{
    d_->delaiTotal.store(qMax(0, secondes));
}

void SessionFTP::fixeTLSExige(bool exige)
{
    d_->tlsExige = exige;
}

void SessionFTP::fixeMemoireTLS(const QString& fichier)
{
    d_->memoireTLS = fichier;
}

bool SessionFTP::tlsUtilise() const
{
    return d_->connectee && d_->tlsVu;
}

bool SessionFTP::connecte(const QString& hote, const QString& utilisateur, const QString& motPasse)
{
    Impl& d = *d_;
    if (!d.ouverte()) {
        d.fixeErreur(CURLE_FAILED_INIT);
        return false;
    }
    if (d.enCours) {
        d.fixeErreur(CURLE_AGAIN);
        return false;
    }
    ferme();
    d.debute();
    const QString h = hote.trimmed();
    // User name and password go out as their Windows-1252 bytes.
    const QByteArray u = vers1252(utilisateur);
    const QByteArray m = vers1252(motPasse);
    if (!hoteValide(h) || !valeurCommande(u) || !valeurCommande(m)) {
        d.fixeErreur(CURLE_URL_MALFORMAT);
        return false;
    }
    const QByteArray adresse = h.toLatin1();
    if (adresse != d.adresse)
        d.tlsVu = false;   // another server: what this session saw was of the other
    d.adresse = adresse;
    d.utilisateur = u;
    d.motPasse = m;
    d.dossier.clear();
    d.dossierBrut.clear();
    const QString cle = CleMemoireTLS(h);
    d.tlsMemorise = !d.memoireTLS.isEmpty() && LitMemoireTLS(d.memoireTLS).contains(cle);
    RequeteFTP r = d.requete(RequeteFTP::Genre::Sonde, QByteArray());
    const int code = d.execute(r);
    if (code != CURLE_OK) {
        if (code == CURLE_USE_SSL_FAILED && !d.tlsExige)
            d.fixeErreur(code, QStringLiteral("le serveur refuse maintenant le chiffrement (TLS) qu'il acceptait "
                                              "auparavant : la connexion en clair est refusée par sécurité"));
        else
            d.fixeErreur(code);
        return false;
    }
    d.connectee = true;
    if (d.tlsVu && !d.tlsMemorise && !d.memoireTLS.isEmpty())
        d.tlsMemorise = AjouteMemoireTLS(d.memoireTLS, cle);
    return true;
}

bool SessionFTP::entreDossier(const QString& dossier)
{
    Impl& d = *d_;
    d.debute();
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
    RequeteFTP r = d.requete(RequeteFTP::Genre::Sonde, brut);
    const int code = d.execute(r);
    if (code != CURLE_OK) {
        d.fixeErreur(code);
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
    d.debute();
    if (!d.connectee) {
        d.fixeErreur(CURLE_COULDNT_CONNECT);
        return false;
    }
    QByteArray reponse;
    RequeteFTP r = d.requete(RequeteFTP::Genre::ListeMLSD, d.dossierBrut);
    r.recu = &reponse;
    int code = d.execute(r);
    bool mlsd = code == CURLE_OK;
    if (d.resultat.arrete) {
        d.fixeErreur(code);
        return false;
    }
    if (!mlsd) {
        const int reponseServeur = d.resultat.reponse;
        // A server without MLSD says so with a 50x reply; anything else is
        // a failure of the folder or of the connection.
        if (d.resultat.erreurLocale || reponseServeur < 500 || reponseServeur > 504) {
            d.fixeErreur(d.resultat.erreurLocale ? CURLE_FILESIZE_EXCEEDED : code);
            return false;
        }
        reponse.clear();
        RequeteFTP l = d.requete(RequeteFTP::Genre::Liste, d.dossierBrut);
        l.recu = &reponse;
        code = d.execute(l);
        if (code != CURLE_OK) {
            d.fixeErreur(d.resultat.erreurLocale ? CURLE_FILESIZE_EXCEEDED : code);
            return false;
        }
    }
    entrees = mlsd ? LitListeMLSD(reponse) : LitListeLIST(reponse);
    // Sizes the listing did not give.
    for (EntreeFTP& e : entrees) {
        if (e.dossier || e.taille >= 0)
            continue;
        RequeteFTP t = d.requete(RequeteFTP::Genre::Sonde, d.cheminDe(e.nomBrut));
        const int c = d.execute(t);
        if (d.resultat.arrete) {
            entrees.clear();
            d.fixeErreur(c);
            return false;
        }
        if (c == CURLE_OK && d.resultat.annonce >= 0)
            e.taille = d.resultat.annonce;
    }
    d.resultat = ResultatFTP();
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
    d.debute();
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
    RequeteFTP r = d.requete(RequeteFTP::Genre::Telecharge, d.cheminDe(entree.nomBrut));
    r.sortie = &fichier;
    const int code = d.execute(r, p);
    if (code != CURLE_OK) {
        fichier.cancelWriting();
        d.fixeErreur(d.resultat.erreurLocale ? CURLE_WRITE_ERROR : code);
        return false;
    }
    // Every byte must have come: the size the server announced (SIZE)
    // and the size the listing gave.
    const qint64 recus = d.resultat.recus;
    const qint64 annonce = d.resultat.annonce;
    d.resultat = ResultatFTP();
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
    d.debute();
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
    RequeteFTP r = d.requete(RequeteFTP::Genre::Envoie, d.cheminDe(nom));
    r.entree = &fichier;
    r.tailleEnvoi = fichier.size();
    const int code = d.execute(r, p);
    if (code != CURLE_OK) {
        d.fixeErreur(d.resultat.erreurLocale ? CURLE_READ_ERROR : code);
        return false;
    }
    const qint64 envoyes = d.resultat.envoyes;
    d.resultat = ResultatFTP();
    if (envoyes != r.tailleEnvoi) {
        d.fixeErreur(CURLE_PARTIAL_FILE);
        return false;
    }
    return true;
}

void SessionFTP::ferme()
{
    Impl& d = *d_;
    if (!d.connectee || !d.transport || d.enCours)
        return;
    d.fermeTransport();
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
    case CURLE_ABORTED_BY_CALLBACK: return QStringLiteral("transfert arrêté");
    case CURLE_LOGIN_DENIED: return QStringLiteral("utilisateur ou mot de passe refusé par le serveur");
    case CURLE_PEER_FAILED_VERIFICATION: return QStringLiteral("certificat du serveur non reconnu");
    case CURLE_GOT_NOTHING: return QStringLiteral("le serveur n'a rien répondu");
    case CURLE_SEND_ERROR: return QStringLiteral("envoi de données interrompu");
    case CURLE_RECV_ERROR: return QStringLiteral("réception de données interrompue");
    case CURLE_FILESIZE_EXCEEDED: return QStringLiteral("réponse du serveur trop longue");
    case CURLE_USE_SSL_FAILED: return QStringLiteral("le serveur refuse le chiffrement (TLS) exigé");
    case CURLE_REMOTE_DISK_FULL: return QStringLiteral("espace disque insuffisant sur le serveur");
    case CURLE_REMOTE_FILE_NOT_FOUND: return QStringLiteral("fichier absent du serveur");
    case CURLE_AGAIN: return QStringLiteral("un autre transfert est déjà en cours");
    case CURLE_SSL_CACERT_BADFILE: return QStringLiteral("fichier des autorités de certification illisible");
    default: return QStringLiteral("erreur de transfert");
    }
}

} // namespace oka

#include "ServeurFTP.h"

#include <QDeadlineTimer>
#include <QDir>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace oka::test {

namespace {
const QString kPython = QStringLiteral("/usr/bin/python3");

QString script()
{
    return QStringLiteral(OKA_SOURCE_DIR "/tests/support/serveur_ftp.py");
}
} // namespace

ServeurFTP::ServeurFTP(const Options& o)
{
    QStringList args{script(), QStringLiteral("--duree-max"), QStringLiteral("240")};
    switch (o.mode) {
    case Mode::Normal: args << QStringLiteral("--mode") << QStringLiteral("normal"); break;
    case Mode::Muet: args << QStringLiteral("--mode") << QStringLiteral("muet"); break;
    case Mode::Salue: args << QStringLiteral("--mode") << QStringLiteral("salue"); break;
    case Mode::Coupe:
    case Mode::Bloque:
        args << QStringLiteral("--mode") << QString::fromLatin1(o.mode == Mode::Coupe ? "coupe" : "bloque")
             << QStringLiteral("--octets") << QString::number(o.coupeApres);
        if (!o.reponseCoupe.isEmpty())
            args << QStringLiteral("--reponse-coupe") << o.reponseCoupe;
        break;
    case Mode::Lent:
        args << QStringLiteral("--mode") << QStringLiteral("lent") << QStringLiteral("--debit")
             << QString::number(o.debit);
        break;
    }
    if (o.port > 0)
        args << QStringLiteral("--port") << QString::number(o.port);
    args << QStringLiteral("--racine") << QDir(o.racine).absolutePath() << QStringLiteral("--utilisateur")
         << o.utilisateur << QStringLiteral("--mot-passe") << o.motPasse << QStringLiteral("--encodage")
         << o.encodage;
    if (o.sansMLSD)
        args << QStringLiteral("--sans-mlsd");
    if (o.tls)
        args << QStringLiteral("--tls");
    if (qEnvironmentVariableIsSet("OKA_JOURNAL_FTP"))
        args << QStringLiteral("--journal");

    processus_ = std::make_unique<QProcess>();
    processus_->setProcessChannelMode(QProcess::SeparateChannels);
    processus_->start(kPython, args);
    if (!processus_->waitForStarted(5000)) {
        ADD_FAILURE() << "serveur FTP de test : " << kPython.toStdString() << " ne démarre pas";
        return;
    }
    // "PORT <n>" (and "CERTIFICAT <path>") within a bounded time.
    QByteArray sortie;
    QDeadlineTimer limite(15000);
    while (!limite.hasExpired() && processus_->state() == QProcess::Running) {
        processus_->waitForReadyRead(200);
        sortie += processus_->readAllStandardOutput();
        const bool certOk = !o.tls || sortie.contains("CERTIFICAT ");
        if (sortie.contains("PORT ") && sortie.endsWith('\n') && certOk)
            break;
    }
    for (const QByteArray& l : sortie.split('\n')) {
        if (l.startsWith("PORT "))
            port_ = l.mid(5).trimmed().toInt();
        else if (l.startsWith("CERTIFICAT "))
            certificat_ = QString::fromLocal8Bit(l.mid(11).trimmed());
    }
    if (port_ <= 0)
        ADD_FAILURE() << "serveur FTP de test pas prêt : " << journal().toStdString();
}

ServeurFTP::~ServeurFTP()
{
    if (!processus_)
        return;
    if (processus_->state() != QProcess::NotRunning) {
        processus_->closeWriteChannel();   // the script ends when its input closes
        if (!processus_->waitForFinished(3000)) {
            processus_->kill();
            processus_->waitForFinished(2000);
        }
    }
}

QString ServeurFTP::hote() const
{
    return QStringLiteral("127.0.0.1:%1").arg(port_);
}

QString ServeurFTP::journal()
{
    if (processus_)
        erreurs_ += processus_->readAllStandardError();
    return QString::fromLocal8Bit(erreurs_);
}

bool ServeurFTP::tlsDisponible()
{
    QProcess p;
    p.start(kPython, {QStringLiteral("-c"), QStringLiteral("import OpenSSL, pyftpdlib.handlers as h; h.TLS_FTPHandler")});
    if (!p.waitForFinished(10000)) {
        p.kill();
        p.waitForFinished(1000);
        return false;
    }
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

int ServeurFTP::portFerme()
{
    // Bound and closed without listening: nothing answers there afterwards.
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    if (s < 0)
        return 9;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    socklen_t n = sizeof a;
    int port = 9;
    if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0
        && ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &n) == 0)
        port = ntohs(a.sin_port);
    ::close(s);
    return port;
}

} // namespace oka::test

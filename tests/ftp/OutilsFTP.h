// Shared ground of the FTP tests: a folder served by the real test server
// and small file helpers.
#pragma once

#include "ServeurFTP.h"

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace oka::test {

// The server's side: a root folder with the depot's folders, and the server.
struct CoteServeur {
    QTemporaryDir dossier;
    std::unique_ptr<ServeurFTP> serveur;

    CoteServeur()
    {
        EXPECT_TRUE(dossier.isValid());
        QDir().mkpath(racine() + QStringLiteral("oka6q"));
        QDir().mkpath(racine() + QStringLiteral("bilans"));
    }
    QString racine() const { return dossier.path() + QStringLiteral("/racine/"); }

    ServeurFTP& demarre(ServeurFTP::Options o = {})
    {
        o.racine = racine();
        serveur = std::make_unique<ServeurFTP>(o);
        return *serveur;
    }

    // Every file under the root, as relative paths, sorted.
    QStringList fichiers() const
    {
        QStringList r;
        QDirIterator it(racine(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            r << QDir(racine()).relativeFilePath(it.next());
        r.sort();
        return r;
    }
    QByteArray lit(const QString& relatif) const
    {
        QFile f(racine() + relatif);
        if (!f.open(QIODevice::ReadOnly))
            return QByteArray("<absent>");
        return f.readAll();
    }
    void ecrit(const QString& relatif, const QByteArray& octets) const
    {
        const QString c = racine() + relatif;
        QDir().mkpath(QFileInfo(c).path());
        QFile f(c);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(octets);
    }
};

// Bytes that are the same at every run.
inline QByteArray octetsAuHasard(qsizetype n, quint32 graine)
{
    QRandomGenerator g(graine);
    QByteArray b(n, Qt::Uninitialized);
    for (qsizetype i = 0; i < n; ++i)
        b[i] = char(g.bounded(256));
    return b;
}

inline void ecritFichier(const QString& chemin, const QByteArray& octets)
{
    QDir().mkpath(QFileInfo(chemin).path());
    QFile f(chemin);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(octets);
}

inline QByteArray litFichier(const QString& chemin)
{
    QFile f(chemin);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray("<absent>");
    return f.readAll();
}

} // namespace oka::test

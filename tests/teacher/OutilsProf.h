// Small helpers shared by the teacher workspace tests.
#pragma once

#include "DossierTest.h"
#include "InteractionTest.h"

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QStringList>
#include <gtest/gtest.h>

namespace oka::test {

// Every file under `dossier` (relative path -> bytes).
inline QMap<QString, QByteArray> arbre(const QString& dossier)
{
    QMap<QString, QByteArray> r;
    QDirIterator it(dossier, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString f = it.next();
        QFile h(f);
        EXPECT_TRUE(h.open(QIODevice::ReadOnly)) << f.toStdString();
        r.insert(QDir(dossier).relativeFilePath(f), h.readAll());
    }
    return r;
}

// Unpacks `archive` into `dossier` with the system's own unzip, so that the
// check does not go through the program's ZIP layer.
inline bool dezippe(const QString& archive, const QString& dossier)
{
    QProcess p;
    p.start(QStringLiteral("unzip"), {QStringLiteral("-q"), QStringLiteral("-o"), archive, QStringLiteral("-d"), dossier});
    return p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Files of a folder, names only, sorted.
inline QStringList noms(const QString& dossier)
{
    QStringList l = QDir(dossier).entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    return l;
}

} // namespace oka::test

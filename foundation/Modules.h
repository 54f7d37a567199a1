// Modules of the application folder: shared libraries beside the programs
// (libTransfertsFTP.so, libArchivesZIP.so, libImpression.so ...) that hold
// what needs a large library the programs must not load at every start.
// Each is a Qt plugin exposing one interface; it is loaded by the first use
// of a run and kept until the end.
#pragma once

#include <QObject>
#include <QPluginLoader>
#include <QString>

namespace oka {

// Loads the module `nom` (the file name without the platform's prefix and
// suffix): from the program's own folder, then from Qt's library paths.
// Its object, or null with `raison` saying why (file not found, the
// loader's error).
QObject* chargeObjetModule(const QString& nom, QString& raison);

// The module `nom` as its interface I: one linked into the program itself
// (a static plugin) comes first. Null with `raison` saying why, "module
// d'une autre version" when the file holds another interface.
template <class I>
I* chargeModule(const QString& nom, QString& raison)
{
    for (QObject* o : QPluginLoader::staticInstances())
        if (I* i = qobject_cast<I*>(o))
            return i;
    QObject* o = chargeObjetModule(nom, raison);
    I* i = qobject_cast<I*>(o);
    if (!i && o)
        raison = QStringLiteral("module d'une autre version");
    return i;
}

// The module `nom` as its interface I, loaded by the first call of the run
// (whichever thread comes first) and kept until the end. Null when it cannot
// be loaded; `raison` then says why, at every call.
template <class I>
I* moduleDuProgramme(const QString& nom, QString& raison)
{
    struct Chargement {
        I* module = nullptr;
        QString raison;
    };
    static const Chargement c = [&nom] {
        Chargement r;
        r.module = chargeModule<I>(nom, r.raison);
        return r;
    }();
    raison = c.raison;
    return c.module;
}

} // namespace oka

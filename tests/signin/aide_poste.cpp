// A second process for the tests.
//   aide_poste verrou SECONDES           takes the single-copy lock, prints "pris" or "refuse",
//                                         holds it for SECONDES (or until stdin closes)
//   aide_poste reserve DOSSIER G S EPOCH  waits until EPOCH (ms), reserves slot S of group G
//                                         in establishment folder DOSSIER, prints "gagne" or "perdu"
//   aide_poste ecrit FICHIER [ENTREES]    rewrites FICHIER whole, alternately with two pupil
//                                         records (20 000 result entries, or ENTREES), until killed;
//                                         prints "pret" after the first write (before it with ENTREES)
#include "Contexte.h"
#include "Groupes.h"
#include "Enregistrement.h"
#include "Instance.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QThread>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    if (a.size() >= 3 && a[1] == QLatin1String("verrou")) {
        oka::VerrouInstance v(QStringLiteral("OKA2012"));
        const bool pris = v.prend();
        std::printf("%s\n", pris ? "pris" : "refuse");
        std::fflush(stdout);
        if (!pris)
            return 3;
        QThread::msleep(a[2].toULong() * 1000);
        return 0;
    }
    if (a.size() >= 6 && a[1] == QLatin1String("reserve")) {
        oka::Contexte ctx;
        ctx.dossierEtablissement = a[2];
        const qint64 depart = a[5].toLongLong();
        while (QDateTime::currentMSecsSinceEpoch() < depart)
            ;
        const bool gagne = oka::ReserveEmplacement(ctx, a[3].toInt(), a[4].toInt());
        std::printf("%s\n", gagne ? "gagne" : "perdu");
        return 0;
    }
    if (a.size() >= 3 && a[1] == QLatin1String("ecrit")) {
        // With ENTREES, "pret" comes before the first write (the caller has
        // already put a whole record in place).
        const int entrees = a.size() >= 4 ? a[3].toInt() : 20000;
        const bool avant = a.size() >= 4;
        QString t[2];
        for (int k = 0; k < 2; ++k) {
            t[k] = QStringLiteral("[_NOM]Élève %1\r\n[_AFA]\r\n[_MOP]\r\n").arg(k);
            for (int i = 0; i < entrees; ++i)
                t[k] += QStringLiteral("[DT]2012031%1|[FC]102oka6_3F0A.zip|[DET]j0-f1o2-j0j3-|[SC]75\r\n").arg(k);
        }
        if (avant) {
            std::printf("pret\n");
            std::fflush(stdout);
        }
        for (int n = 0;; ++n) {
            oka::EcritFichier(a[2], t[n % 2]);
            if (n == 0 && !avant) {
                std::printf("pret\n");
                std::fflush(stdout);
            }
        }
    }
    return 2;
}

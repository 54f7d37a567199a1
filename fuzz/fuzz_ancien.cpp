// The older questionnaire format read by the import: any bytes as a folder
// holding N.dsc and two chapter files (split at NUL bytes) beside pictures.
// What is read stays within the editor's limits and names only files of the
// folder.
#include "Commun.h"
#include "ImportAncien.h"

#include <QDir>

using namespace oka;
using namespace oka::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    initialise();
    const QString dossier = dossierVide(QStringLiteral("ancien/Livre"));
    const QList<QByteArray> p = parties(octets(data, size), 3);
    ecrit(dossier + QStringLiteral("LIVRE.DSC"), p[0]);
    ecrit(dossier + QStringLiteral("chap01.LEC"), p[1]);
    if (!p[2].isEmpty())
        ecrit(dossier + QStringLiteral("Chap02.lec"), p[2]);
    for (const char* image : {"couver.jpg", "imagep02.gif", "Fin_Ch99.BMP", "x.png"})
        ecrit(dossier + QString::fromLatin1(image), "image");

    const QuestionnaireAncien q = LitAncienFormat(dossier, QStringLiteral("Livre"));
    verifie(q.descriptionTrouvee, "description non trouvée");
    verifie(q.chapitres.size() == (p[2].isEmpty() ? 1 : 2), "chapitres");
    const QStringList presents = QDir(dossier).entryList(QDir::Files);
    for (const ChapitreAncien& c : q.chapitres) {
        verifie(presents.contains(c.fichier), "chapitre hors du dossier", c.fichier);
        verifie(c.questions.size() <= 10, "plus de 10 questions");
        for (const QuestionAncienne& k : c.questions) {
            verifie(k.reponses.size() <= 5, "plus de 5 réponses");
            verifie(k.juste >= 0 && k.juste <= 5, "clé hors de 1..5");
        }
    }
    for (const ImageAncienne& i : q.images) {
        verifie(presents.contains(i.fichier) && !i.fichier.contains(QLatin1Char('/')), "image hors du dossier", i.fichier);
        verifie(i.chapitre >= -1, "chapitre d'image");
        verifie(ChapitreDeImage(i.fichier) == i.chapitre, "ChapitreDeImage");
    }
    LitAncienFormat(dossier, QString());
    return 0;
}

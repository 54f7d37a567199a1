#include "LectureVoix.h"

#include "Modules.h"

namespace oka {

namespace {

FabriqueVoix& fabrique()
{
    static FabriqueVoix f;
    return f;
}

} // namespace

std::unique_ptr<Voix> CreeVoix(QString& raison)
{
    if (fabrique())
        return fabrique()(raison);
    MoteurVoix* m = moduleDuProgramme<MoteurVoix>(QStringLiteral("LectureVoix"), raison);
    if (!m)
        return nullptr;
    return m->voixFrancaise(raison);
}

void FixeFabriqueVoix(FabriqueVoix f)
{
    fabrique() = std::move(f);
}

} // namespace oka

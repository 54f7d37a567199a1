#include "LectureParallele.h"

namespace oka {

int nombreLecteurs()
{
    bool ok = false;
    const int fixe = qEnvironmentVariableIntValue("OKA_LECTEURS", &ok);
    if (ok && fixe >= 1)
        return std::min(fixe, 64);
    const int coeurs = int(std::thread::hardware_concurrency());
    return std::clamp(coeurs, 1, kLecteursMaximum);
}

} // namespace oka

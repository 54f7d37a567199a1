#include "ChargementDiffere.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#if defined(__linux__)
#include <dlfcn.h>
#endif

namespace oka {

void* symboleDiffere(const char* bibliotheque, const char* nom)
{
#if defined(__linux__)
    // One handle per library; a handful of libraries at most.
    struct Ouverte {
        const char* nom;
        void* poignee;
    };
    static Ouverte ouvertes[8];
    static std::mutex verrou;
    std::lock_guard<std::mutex> garde(verrou);
    void* poignee = nullptr;
    int i = 0;
    for (; i < 8 && ouvertes[i].nom; ++i)
        if (std::strcmp(ouvertes[i].nom, bibliotheque) == 0)
            poignee = ouvertes[i].poignee;
    if (!poignee) {
        poignee = ::dlopen(bibliotheque, RTLD_NOW | RTLD_LOCAL);
        if (!poignee) {
            std::fprintf(stderr, "OKA6 : bibliothèque introuvable : %s (%s)\n", bibliotheque, ::dlerror());
            std::abort();
        }
        if (i < 8)
            ouvertes[i] = {bibliotheque, poignee};
    }
    void* f = ::dlsym(poignee, nom);
    if (!f) {
        std::fprintf(stderr, "OKA6 : fonction introuvable : %s dans %s\n", nom, bibliotheque);
        std::abort();
    }
    return f;
#else
    (void)bibliotheque;
    (void)nom;
    return nullptr;
#endif
}

} // namespace oka

// Reading many files at once for the long loops of the library (index
// rebuild, book list, library count, per-question statistics): each archive
// or pupil file is opened, read and
// parsed on a worker thread, and its result is handed back on the calling
// (window) thread strictly in the order of the loop, so that whatever the
// loop writes, shows or counts is the same as when the archives are read
// one after the other. The calling thread keeps the progress bar and the
// pending window events, as before.
//
// Memory stays bounded: a worker reads one file at a time and the results
// computed ahead of the one awaited are at most a small window. A worker
// must not touch windows, the interaction seam or the buffer folder: it
// only reads the file it is given.
#pragma once

#include <QtGlobal>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace oka {

// How many archives are read at once: one per processor core, at most
// kLecteursMaximum; 1 reads in the calling thread itself. The environment
// variable OKA_LECTEURS (a number >= 1) fixes it: for the tests, and to see
// what a computer with fewer cores gets.
inline constexpr int kLecteursMaximum = 8;
int nombreLecteurs();

// Runs `lis(i)` for i = 0 .. n-1 on up to `lecteurs` threads and calls
// `recois(i, result)` on the calling thread for i = 0, 1, ... n-1 in that
// order. At most 4 x lecteurs results are computed ahead of the one
// `recois` is waiting for. `attente` (may be empty) runs on the calling
// thread about every 50 ms while it waits for a result that is late (a
// share that answers slowly), so that pending window events still run.
// With one reader (or n < 2), everything runs in the calling thread:
// lis(0), recois(0), lis(1), recois(1)...
template <class R>
void LitEnOrdre(int n, const std::function<R(int)>& lis, const std::function<void(int, R&&)>& recois,
                const std::function<void()>& attente = {}, int lecteurs = nombreLecteurs())
{
    lecteurs = std::clamp(lecteurs, 1, std::max(1, n));
    if (lecteurs <= 1) {
        for (int i = 0; i < n; ++i)
            recois(i, lis(i));
        return;
    }
    const int fenetre = 4 * lecteurs;
    struct Partage {
        std::mutex m;
        std::condition_variable pret;    // the result the caller waits for was stored
        std::condition_variable place;   // a worker may take the next index
        std::vector<std::optional<R>> resultats;
        int prochain = 0;             // next index to hand to a worker
        int attendu = 0;              // index the caller waits for
        bool appelantAttend = false;  // the caller sleeps on `pret`
        int travailleursEnAttente = 0;
    } p;
    p.resultats.resize(size_t(fenetre));

    // Each wake-up is aimed: a stored result wakes the caller only when it
    // is the one awaited, a result taken frees one place for one worker.
    // Archives are read in well under a millisecond each; waking every
    // thread for every archive would cost more than the reading.
    auto travail = [&] {
        for (;;) {
            int i;
            bool dernier = false;
            {
                std::unique_lock<std::mutex> verrou(p.m);
                while (p.prochain < n && p.prochain >= p.attendu + fenetre) {
                    ++p.travailleursEnAttente;
                    p.place.wait(verrou);
                    --p.travailleursEnAttente;
                }
                if (p.prochain >= n)
                    return;
                i = p.prochain++;
                dernier = p.prochain == n && p.travailleursEnAttente > 0;
            }
            if (dernier)
                p.place.notify_all();   // nothing left: the others may end
            R r = lis(i);
            bool reveille = false;
            {
                const std::lock_guard<std::mutex> verrou(p.m);
                p.resultats[size_t(i % fenetre)].emplace(std::move(r));
                reveille = p.appelantAttend && i == p.attendu;
            }
            if (reveille)
                p.pret.notify_one();
        }
    };
    std::vector<std::thread> fils;
    fils.reserve(size_t(lecteurs));
    for (int k = 0; k < lecteurs; ++k)
        fils.emplace_back(travail);

    for (int i = 0; i < n; ++i) {
        std::optional<R> r;
        bool libere = false;
        {
            std::unique_lock<std::mutex> verrou(p.m);
            auto& case_ = p.resultats[size_t(i % fenetre)];
            while (!case_) {
                p.appelantAttend = true;
                if (!attente) {
                    p.pret.wait(verrou);
                } else if (p.pret.wait_for(verrou, std::chrono::milliseconds(50)) == std::cv_status::timeout
                           && !case_) {
                    p.appelantAttend = false;
                    verrou.unlock();
                    attente();
                    verrou.lock();
                }
                p.appelantAttend = false;
            }
            r.swap(case_);
            p.attendu = i + 1;
            libere = p.travailleursEnAttente > 0;
        }
        if (libere)
            p.place.notify_one();
        recois(i, std::move(*r));
    }
    for (std::thread& f : fils)
        f.join();
}

} // namespace oka

// Reading many archives at once for the long loops of the library (index
// rebuild, book list, library count): each archive is opened, read and
// parsed on a worker thread, and its result is handed back on the calling
// (window) thread strictly in the order of the loop, so that whatever the
// loop writes, shows or counts is the same as when the archives are read
// one after the other. The calling thread keeps the progress bar and the
// pending window events, as before.
//
// Memory stays bounded: a worker reads one archive at a time and the
// results computed ahead of the one awaited are at most a small window.
// A worker must not touch windows, the interaction seam or the buffer
// folder: it only reads the archive it is given.
#pragma once

#include <QtGlobal>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace oka {

// How many archives are read at once: one per processor core, at most
// kLecteursMaximum; 1 reads in the calling thread itself. The environment
// variable OKA_LECTEURS (a number >= 1) fixes it, for the tests and for a
// slow share where fewer readers do better.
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
        std::condition_variable pret;    // a result was stored
        std::condition_variable place;   // the caller took a result
        std::vector<std::optional<R>> resultats;
        int prochain = 0;   // next index to hand to a worker
        int attendu = 0;    // index the caller waits for
    } p;
    p.resultats.resize(size_t(fenetre));

    auto travail = [&] {
        for (;;) {
            int i;
            {
                std::unique_lock<std::mutex> verrou(p.m);
                p.place.wait(verrou, [&] { return p.prochain >= n || p.prochain < p.attendu + fenetre; });
                if (p.prochain >= n)
                    return;
                i = p.prochain++;
            }
            R r = lis(i);
            {
                const std::lock_guard<std::mutex> verrou(p.m);
                p.resultats[size_t(i % fenetre)].emplace(std::move(r));
            }
            p.pret.notify_one();
        }
    };
    std::vector<std::thread> fils;
    fils.reserve(size_t(lecteurs));
    for (int k = 0; k < lecteurs; ++k)
        fils.emplace_back(travail);

    for (int i = 0; i < n; ++i) {
        std::optional<R> r;
        {
            std::unique_lock<std::mutex> verrou(p.m);
            auto& case_ = p.resultats[size_t(i % fenetre)];
            while (!case_) {
                if (!attente) {
                    p.pret.wait(verrou, [&] { return case_.has_value(); });
                } else if (!p.pret.wait_for(verrou, std::chrono::milliseconds(50), [&] { return case_.has_value(); })) {
                    verrou.unlock();
                    attente();
                    verrou.lock();
                }
            }
            r.swap(case_);
            p.attendu = i + 1;
        }
        p.place.notify_all();
        recois(i, std::move(*r));
    }
    for (std::thread& f : fils)
        f.join();
}

} // namespace oka

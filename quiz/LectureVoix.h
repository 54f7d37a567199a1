// Reading texts aloud, for pupils who do not read fluently yet or cannot
// see: the quiz's "Écouter" button. The speech engine (the toolkit's text to
// speech, over the system's speech service) lives in a module of its own
// (LectureVoix, a shared library in the application folder beside the
// programs), loaded by the first quiz of a run that reads aloud, so that no
// start loads the speech libraries. Without the module, without a speech
// service or without a French voice there is no voice, and the quiz shows no
// button.
#pragma once

#include <QString>
#include <QtPlugin>

#include <functional>
#include <memory>

namespace oka {

// One French voice, used on the window thread.
class Voix {
public:
    virtual ~Voix() = default;
    // Stops what is being said, then says `texte`.
    virtual void dit(const QString& texte) = 0;
    virtual void arrete() = 0;
    // Still speaking (or about to).
    virtual bool parle() const = 0;
    // The engine and the voice, for the teacher who wonders which one speaks.
    virtual QString description() const = 0;
};

// The module's interface.
class MoteurVoix {
public:
    virtual ~MoteurVoix() = default;
    // A French voice, or null with `raison` saying why (no engine, an engine
    // that does not start, no French voice).
    virtual std::unique_ptr<Voix> voixFrancaise(QString& raison) = 0;
};

// The voice of the quiz: from the module, unless another maker was
// installed (a test that records what would be said). Null with `raison`
// when there is none.
using FabriqueVoix = std::function<std::unique_ptr<Voix>(QString& raison)>;
std::unique_ptr<Voix> CreeVoix(QString& raison);
// Installs `f` as the maker of voices; an empty one brings back the module.
void FixeFabriqueVoix(FabriqueVoix f);

} // namespace oka

#define OKA_MOTEUR_VOIX_IID "fr.oka6.MoteurVoix/1"
Q_DECLARE_INTERFACE(oka::MoteurVoix, OKA_MOTEUR_VOIX_IID)

// The module LectureVoix: a French voice through the toolkit's text to
// speech (see LectureVoix.h). The only code of the programs that links
// QtTextToSpeech.
#include "LectureVoix.h"

#include <QLocale>
#include <QObject>
#include <QTextToSpeech>
#include <QVoice>

#include <memory>

namespace oka {

namespace {

class VoixQt : public Voix {
public:
    explicit VoixQt(const QString& moteur)
        : moteur_(moteur)
        , tts_(moteur)
    {
        // Said but not begun yet, until the engine says it has begun.
        QObject::connect(&tts_, &QTextToSpeech::stateChanged, &tts_, [this](QTextToSpeech::State e) {
            if (e != QTextToSpeech::Ready)
                demande_ = false;
        });
    }

    // Ready to speak French; false with `raison` otherwise.
    bool prepare(QString& raison)
    {
        if (tts_.state() == QTextToSpeech::Error) {
            raison = QStringLiteral("le moteur « %1 » ne démarre pas : %2").arg(moteur_, tts_.errorString());
            return false;
        }
        bool trouve = false;
        QLocale francais;
        for (const QLocale& l : tts_.availableLocales()) {
            if (l.language() != QLocale::French)
                continue;
            if (!trouve || l.territory() == QLocale::France)
                francais = l;
            trouve = true;
        }
        if (!trouve) {
            raison = QStringLiteral("le moteur « %1 » n'a pas de voix française").arg(moteur_);
            return false;
        }
        tts_.setLocale(francais);
        // A little slower than the engine's default: young readers.
        tts_.setRate(-0.15);
        return tts_.state() != QTextToSpeech::Error;
    }

    void dit(const QString& texte) override
    {
        if (tts_.state() == QTextToSpeech::Speaking || tts_.state() == QTextToSpeech::Paused)
            tts_.stop(QTextToSpeech::BoundaryHint::Immediate);
        demande_ = true;
        tts_.say(texte);
    }

    void arrete() override
    {
        demande_ = false;
        tts_.stop(QTextToSpeech::BoundaryHint::Immediate);
    }

    bool parle() const override
    {
        return tts_.state() == QTextToSpeech::Speaking || (demande_ && tts_.state() != QTextToSpeech::Error);
    }

    QString description() const override
    {
        return moteur_ + QStringLiteral(", ") + tts_.locale().name() + QStringLiteral(", ") + tts_.voice().name();
    }

private:
    QString moteur_;
    QTextToSpeech tts_;
    bool demande_ = false;   // said, not yet begun
};

} // namespace

class MoteurVoixQt : public QObject, public MoteurVoix {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID OKA_MOTEUR_VOIX_IID)
    Q_INTERFACES(oka::MoteurVoix)

public:
    std::unique_ptr<Voix> voixFrancaise(QString& raison) override
    {
        QStringList moteurs = QTextToSpeech::availableEngines();
        if (moteurs.isEmpty()) {
            raison = QStringLiteral("aucun moteur de synthèse vocale");
            return nullptr;
        }
        // The system's speech service first.
        if (moteurs.removeAll(QStringLiteral("speechd")))
            moteurs.prepend(QStringLiteral("speechd"));
        for (const QString& m : moteurs) {
            auto v = std::make_unique<VoixQt>(m);
            if (v->prepare(raison))
                return v;
        }
        return nullptr;
    }
};

} // namespace oka

#include "LectureVoix.moc"

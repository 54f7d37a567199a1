// The real voice: the module LectureVoix of the application folder over the
// toolkit's text to speech, the system's speech service (speech-dispatcher)
// and its French espeak-ng voice, started by the test with its own
// configuration and socket, its sound written to a file instead of a sound
// card. "Écouter" in the quiz makes that file grow.
#include "Contexte.h"
#include "DossierTest.h"
#include "Enregistrement.h"
#include "InteractionTest.h"
#include "Interrogation.h"
#include "LectureVoix.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace oka;

namespace {

const QString kServeur = QStringLiteral("/usr/bin/speech-dispatcher");
const QString kModule = QStringLiteral("/usr/lib/speech-dispatcher-modules/sd_espeak-ng");

// A speech service of the test's own: espeak-ng speaking French, its sound
// going through ALSA's file output into `sortie.raw`.
class ServiceVoix {
public:
    bool demarre(QString& raison)
    {
        if (!QFileInfo::exists(kServeur) || !QFileInfo::exists(kModule)) {
            raison = QStringLiteral("speech-dispatcher ou son module espeak-ng absent (scripts/deps.sh les installe)");
            return false;
        }
        const QString r = dossier_.path();
        QDir().mkpath(r + QStringLiteral("/conf/modules"));
        QDir().mkpath(r + QStringLiteral("/log"));
        ecrit(r + QStringLiteral("/conf/speechd.conf"),
              "AudioOutputMethod \"alsa\"\n"
              "AddModule \"espeak-ng\" \"sd_espeak-ng\" \"espeak-ng.conf\"\n"
              "DefaultModule espeak-ng\n"
              "DefaultLanguage \"fr\"\n");
        ecrit(r + QStringLiteral("/conf/modules/espeak-ng.conf"), "");
        ecrit(r + QStringLiteral("/.asoundrc"),
              QStringLiteral("pcm.!default { type file slave.pcm \"null\" file \"%1\" format \"raw\" }\n")
                  .arg(sortie())
                  .toUtf8());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), r);
        serveur_.setProcessEnvironment(env);
        serveur_.setProgram(kServeur);
        serveur_.setArguments({QStringLiteral("-s"), QStringLiteral("-l"), QStringLiteral("1"), QStringLiteral("-c"),
                               QStringLiteral("unix_socket"), QStringLiteral("-S"), prise(), QStringLiteral("-C"),
                               r + QStringLiteral("/conf"), QStringLiteral("-L"), r + QStringLiteral("/log"),
                               QStringLiteral("-t"), QStringLiteral("60")});
        serveur_.start();
        if (!serveur_.waitForStarted(5000)) {
            raison = QStringLiteral("speech-dispatcher ne démarre pas");
            return false;
        }
        QElapsedTimer t;
        t.start();
        while (!QFileInfo::exists(prise()) && t.elapsed() < 10000)
            QTest::qWait(50);
        if (!QFileInfo::exists(prise())) {
            raison = QStringLiteral("speech-dispatcher n'ouvre pas sa prise");
            return false;
        }
        // The toolkit's speech engine reaches this service, not the user's.
        qputenv("SPEECHD_ADDRESS", (QStringLiteral("unix_socket:") + prise()).toLocal8Bit());
        return true;
    }
    ~ServiceVoix()
    {
        qunsetenv("SPEECHD_ADDRESS");
        if (serveur_.state() != QProcess::NotRunning) {
            serveur_.terminate();
            if (!serveur_.waitForFinished(3000))
                serveur_.kill();
        }
    }
    QString sortie() const { return dossier_.path() + QStringLiteral("/sortie.raw"); }
    qint64 octets() const { return QFileInfo(sortie()).size(); }

private:
    QString prise() const { return dossier_.path() + QStringLiteral("/prise"); }
    static void ecrit(const QString& f, const QByteArray& t)
    {
        QFile x(f);
        ASSERT_TRUE(x.open(QIODevice::WriteOnly));
        x.write(t);
    }
    QTemporaryDir dossier_;
    QProcess serveur_;
};

// Waits until the voice has finished what it was given.
bool attendFin(const Voix& v, int ms = 30000)
{
    QElapsedTimer t;
    t.start();
    while (v.parle() && t.elapsed() < ms)
        QTest::qWait(50);
    return !v.parle();
}

} // namespace

// The speech service's client library reads its list of voices (thousands
// with espeak-ng) with a search that runs over the whole rest of the list for
// each line; under the address checker, which measures every string it
// searches, that list takes many minutes. The real voice is heard by the
// normal build of these tests.
#if defined(__SANITIZE_ADDRESS__)
#define OKA_VERIFICATEUR_ADRESSES 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define OKA_VERIFICATEUR_ADRESSES 1
#endif
#endif
#ifdef OKA_VERIFICATEUR_ADRESSES
#define SAUTE_SOUS_VERIFICATEUR() GTEST_SKIP() << "liste des voix trop lente sous le vérificateur d'adresses"
#else
#define SAUTE_SOUS_VERIFICATEUR() (void)0
#endif

TEST(Voix, LaVoixFrancaiseDuModuleParleDansUnFichier)
{
    SAUTE_SOUS_VERIFICATEUR();
    ServiceVoix service;
    QString raison;
    if (!service.demarre(raison))
        GTEST_SKIP() << raison.toStdString();
    FixeFabriqueVoix({});
    std::unique_ptr<Voix> v = CreeVoix(raison);
    ASSERT_TRUE(v) << raison.toStdString();
    EXPECT_TRUE(v->description().contains(QStringLiteral("fr"))) << v->description().toStdString();
    EXPECT_EQ(service.octets(), 0);
    v->dit(QStringLiteral("Question 1 sur 2. Qui part dans la forêt ? Réponse 1 : Le renard."));
    ASSERT_TRUE(attendFin(*v));
    const qint64 court = service.octets();
    // About a second of sound at least (espeak-ng: 22 050 samples of two
    // bytes a second).
    EXPECT_GT(court, 40000);
    v->dit(QStringLiteral("Question 1 sur 2. Qui part dans la forêt ? Réponse 1 : Le renard. Réponse 2 : Le loup. "
                          "Réponse 3 : L'ours."));
    ASSERT_TRUE(attendFin(*v));
    EXPECT_GT(service.octets() - court, court);   // a longer text, a longer sound
}

// "Écouter" of a group that reads aloud: shown with a real voice, and
// pressing it speaks.
TEST(Voix, EcouterParleAvecLaVraieVoix)
{
    SAUTE_SOUS_VERIFICATEUR();
    ServiceVoix service;
    QString raison;
    if (!service.demarre(raison))
        GTEST_SKIP() << raison.toStdString();
    FixeFabriqueVoix({});
    oka::test::DossierTest d;
    oka::test::InteractionTest ui;
    d.ecrit(d.ctx().dossierTampon + QStringLiteral("questions.txt"),
            QStringLiteral("[____otitre]Le loup\r\n[00__titre]Le départ\r\n[0000q]Qui part ?\r\n"
                           "[0000r1]j|Le loup\r\n[0000r2]Le renard\r\n"));
    d.ctx().transfert = QStringLiteral("[_NOM]Léa\r\n[FC]300oka6_AB12.zip\r\n[LIMITE]000\r\n[LECTURE_VOIX]1");
    Interrogation w(d.ctx());
    w.show();
    QTest::qWait(50);
    auto* e = w.findChild<QPushButton*>(QStringLiteral("Btn_Écouter"));
    ASSERT_TRUE(e);
    ASSERT_TRUE(e->isVisible());
    QTest::mouseClick(e, Qt::LeftButton);
    QElapsedTimer t;
    t.start();
    while (service.octets() < 20000 && t.elapsed() < 20000)
        QTest::qWait(50);
    EXPECT_GT(service.octets(), 20000);
}

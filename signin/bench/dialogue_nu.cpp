// The baseline of the start-up benchmark: a bare Qt dialog with one label,
// ended the way OKA2012 ends under OKA_FIN_A_L_AFFICHAGE (prints "affichee"
// once the dialog has been painted, then quits).
#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

#include <cstdio>

namespace {

class FinALAffichage : public QObject {
public:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Paint && !fait_) {
            fait_ = true;
            QMetaObject::invokeMethod(
                qApp, [] {
                    std::fputs("affichee\n", stdout);
                    std::fflush(stdout);
                    QCoreApplication::exit(0);
                },
                Qt::QueuedConnection);
        }
        return QObject::eventFilter(o, e);
    }

private:
    bool fait_ = false;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QDialog d;
    auto* l = new QLabel(QStringLiteral("Bonjour"), &d);
    auto* v = new QVBoxLayout(&d);
    v->addWidget(l);
    FinALAffichage fin;
    d.installEventFilter(&fin);
    d.show();
    return app.exec();
}

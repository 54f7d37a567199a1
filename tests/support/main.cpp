// Test entry point: a QApplication on the offscreen platform, French texts.
#include <QApplication>
#include <QCoreApplication>
#include <QLocale>
#include <QStyleFactory>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    // The modules of the built application folder (the FTP transport), as a
    // program finds them beside itself.
    QCoreApplication::addLibraryPath(QStringLiteral(OKA_INSTALLATION_DIR));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

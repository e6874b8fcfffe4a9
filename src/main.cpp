// Kadrino: crops photos. Start-up, then the main loop, which never returns.

#include "app/hauptschleife.h"
#include "app/start.h"
#include "platform/signale.h"
#include "platform/system.h"

#include <QApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

int main(int argc, char** argv) {
    dateigroessen_signal_ignorieren();
    // first of all, so that saved pictures land beside the program
    arbeitsverzeichnis_setzen(arbeitsverzeichnis_waehlen(programm_verzeichnis()));

    QApplication anwendung(argc, argv);
    QGuiApplication::setDesktopFileName(QStringLiteral("kadrino"));
    QGuiApplication::setWindowIcon(
        QIcon::fromTheme(QStringLiteral("kadrino"), QIcon(QStringLiteral(":/kadrino/kadrino.svg"))));
    QTranslator qt_deutsch;
    if (qt_deutsch.load(QLocale(QLocale::German, QLocale::Germany), QStringLiteral("qtbase"),
                        QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&qt_deutsch);

    QStringList argumente;
    for (int i = 0; i < argc; ++i)
        argumente << QString::fromLocal8Bit(argv[i]);
    programm_aufbauen(argumente);
    hauptschleife();
}

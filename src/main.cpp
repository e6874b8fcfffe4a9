// Kadrino: crops photos. Start-up, then the main loop, which never returns.

#include "app/hauptschleife.h"
#include "app/start.h"
#include "platform/eingabe.h"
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
    // first of all: where saved pictures land (beside the program in a build tree, else the pictures folder)
    arbeitsverzeichnis_setzen(arbeitsverzeichnis_waehlen(programm_verzeichnis()));

    // Qt gets the program's name only: its own options (-reverse, -style, ...) must not change the window
    int qt_argc = 1;
    eingabemethode_vorwaehlen();
    QApplication anwendung(qt_argc, argv);
    // the window class becomes the id, so that a dock finds the desktop entry and its icon
    QCoreApplication::setApplicationName(anwendungs_kennung());
    QGuiApplication::setDesktopFileName(anwendungs_kennung());
    QGuiApplication::setWindowIcon(QIcon::fromTheme(
        anwendungs_kennung(),
        QIcon(QStringLiteral(":/kadrino/") + anwendungs_kennung() + QStringLiteral(".svg"))));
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

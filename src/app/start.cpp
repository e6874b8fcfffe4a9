/*
 * Chooses the directory for saved pictures and builds the program's state and window. The choice
 * itself works on a plain Ablagelage, while arbeitsverzeichnis_waehlen fills that from the file
 * system and handles failure.
 */
#include "app/start.h"

#include "app/hauptfenster.h"
#include "app/optionen.h"
#include "zustand.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>

QString anwendungs_kennung() {
    return QStringLiteral(KADRINO_KENNUNG);
}

bool installiert(const QString& programm_dir) {
    const QString eintrag = programm_dir + QStringLiteral("/../share/applications/") + anwendungs_kennung() +
                            QStringLiteral(".desktop");
    return QFileInfo(eintrag).isFile();
}

QString ablage_waehlen(const Ablagelage& lage) {
    // an installed program's directory is shared by all users, even where one of them may write
    if (!lage.installiert && lage.beschreibbar) return lage.programm_dir;
    return lage.bilderordner.isEmpty() ? lage.heimordner : lage.bilderordner;
}

QString arbeitsverzeichnis_waehlen(const QString& programm_dir) {
    const QFileInfo info(programm_dir);
    const QString ziel = ablage_waehlen(
        {programm_dir, installiert(programm_dir), info.isDir() && info.isWritable(),
         QStandardPaths::writableLocation(QStandardPaths::PicturesLocation), QDir::homePath()});
    // The program's own directory is already there; any other is created if missing, and the home
    // folder steps in when that fails.
    if (ziel == programm_dir || QDir().mkpath(ziel)) return ziel;
    return QDir::homePath();
}

void programm_aufbauen(const QStringList& argumente) {
    zustand.anwendungstitel = QStringLiteral("Kadrino ") + zustand.version;

    // The options must be in zustand before the window is built, because its fields, proportion
    // box and Querformat button take their first values from there.
    const Optionen optionen = optionen_lesen(argumente);
    zustand.max_breite = optionen.max_breite;
    zustand.max_hoehe = optionen.max_hoehe;
    zustand.quer = optionen.quer;
    zustand.proportion = optionen.proportion;

    hauptfenster_aufbauen();
    zustand.menue = std::make_unique<TMenue>();
    // Needs the main window's menu bar, and comes before the window is shown.
    zustand.menue->erzeugen();
    zustand.rahmenfarbe = zustand.rahmenfarbe.Create(255, 255, 255);
    hauptfenster_zeigen();
}

#include "app/start.h"

#include "app/hauptfenster.h"
#include "app/optionen.h"
#include "zustand.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>

QString arbeitsverzeichnis_waehlen(const QString& programm_dir) {
    const QFileInfo info(programm_dir);
    if (info.isDir() && info.isWritable()) return programm_dir;
    QString bilder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (bilder.isEmpty() || !QDir().mkpath(bilder)) bilder = QDir::homePath();
    return bilder;
}

void programm_aufbauen(const QStringList& argumente) {
    zustand.anwendungstitel = QStringLiteral("Kadrino ") + zustand.version;

    const Optionen optionen = optionen_lesen(argumente);
    zustand.max_breite = optionen.max_breite;
    zustand.max_hoehe = optionen.max_hoehe;
    zustand.quer = optionen.quer;
    zustand.proportion = optionen.proportion;

    hauptfenster_aufbauen();
    zustand.menue = std::make_unique<TMenue>();
    zustand.menue->erzeugen();
    zustand.rahmenfarbe = zustand.rahmenfarbe.Create(255, 255, 255);
}

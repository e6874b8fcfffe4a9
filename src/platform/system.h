#pragma once
// File system, process and screen queries.

#include <QString>
#include <cstdint>
#include <string>

enum class DateiTyp { Keine = 0, Datei = 1, Verzeichnis = 2 };

// Type of a path: nothing there (or neither file nor directory), a regular file, a directory.
DateiTyp datei_typ(const QString& pfad);

// A path as the file system's bytes (QFile::encodeName), for the parts of the program that open files
// without Qt.
std::string lokaler_pfad(const QString& pfad);

// Size of a file in bytes, -1 when it can't be read.
std::int64_t datei_groesse(const QString& pfad);

// Flushes the entries of a directory to the disk, so a file just renamed into it survives a power cut;
// false when the directory can't be opened or the disk reports an error.
bool verzeichnis_sichern(const QString& pfad);

// The directory holding the running executable.
QString programm_verzeichnis();

// Makes pfad the working directory; false when that failed.
bool arbeitsverzeichnis_setzen(const QString& pfad);

// Width and height of the primary screen in pixels.
int bildschirm_breite();
int bildschirm_hoehe();

// The current year in local time.
int aktuelles_jahr();

// Ends the process at once with the given code.
[[noreturn]] void prozess_beenden(int code);

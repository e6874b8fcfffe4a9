#pragma once
// Start-up of the program.

#include <QString>
#include <QStringList>

// The application id: name of the desktop entry and of the icon, and the window class a dock
// matches against the desktop entry.
QString anwendungs_kennung();

// Whether the program runs from its installed place: the install step puts the desktop entry
// into ../share/applications beside the program's bin directory, a build tree has none there.
bool installiert(const QString& programm_dir);

// What the choice of the working directory depends on.
struct Ablagelage {
    QString programm_dir;
    bool installiert = false;  // runs from an install prefix's bin directory
    bool beschreibbar = false; // programm_dir is a directory the user may write into
    QString bilderordner;      // the user's pictures folder, "" when the system names none
    QString heimordner;
};

// Where saved pictures go: beside a program in a build tree that may write there; otherwise the
// pictures folder, or the home folder when there is none.
QString ablage_waehlen(const Ablagelage& lage);

// The working directory for saved pictures, chosen by ablage_waehlen from the file system's
// state; the pictures folder is created when it is chosen and missing.
QString arbeitsverzeichnis_waehlen(const QString& programm_dir);

// The start-up steps after the working directory: title, options, main window, menus, frame colour; then
// the main window is shown.
void programm_aufbauen(const QStringList& argumente);

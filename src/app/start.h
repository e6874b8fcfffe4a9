#pragma once
// Start-up of the program.

#include <QString>
#include <QStringList>

// The working directory for saved pictures: the executable's directory, or the user's pictures
// folder when the program may not write there (an installed program).
QString arbeitsverzeichnis_waehlen(const QString& programm_dir);

// The start-up steps after the working directory: title, options, main window, menus, frame colour.
void programm_aufbauen(const QStringList& argumente);

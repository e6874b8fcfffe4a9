#pragma once
// Command-line options.

#include <QString>
#include <QStringList>

// The options as read from the command line.
struct Optionen {
    int max_breite = 600;
    int max_hoehe = 600;
    int quer = 1;
    QString proportion = QStringLiteral("Frei");
};

// Reads key=value arguments over vorgabe; the first argument (the program's path) is skipped.
Optionen optionen_lesen(const QStringList& argumente, Optionen vorgabe = {});

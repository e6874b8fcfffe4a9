#pragma once
// The last step of a save: the encoded bytes into the file.

#include <QByteArray>
#include <QString>

// Replaces pfad with daten atomically and durably (file and directory flushed); false on any failure,
// leaving a file already there untouched.
bool datei_ersetzen(const QString& pfad, const QByteArray& daten);

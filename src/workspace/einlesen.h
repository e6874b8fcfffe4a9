#pragma once
// Image intake: testing a dropped or chosen path, then taking the photo in through the intake core.

#include "workspace/einlesen_kern.h"
#include "workspace/jpeg_lesen.h"

#include <QString>

// The file name of a path (text after the last "/").
QString datei_name(const QString& pfad);

// The extension of a path's file name (text after its last "."), "" when there is none.
QString datei_endung(const QString& pfad);

// Tests pfad and, when it is a non-empty file ending in jpg, loads it; every refusal gets a message.
void bild_einfuegen(const QString& pfad);

// Decodes the photo at pfad and makes it the one shown and exported; an unreadable or too large photo
// gets a message and leaves the workspace as it was.
void bild_laden(const QString& pfad);

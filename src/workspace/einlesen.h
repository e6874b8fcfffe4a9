#pragma once
// Image intake: testing a dropped or chosen path, decoding the photo and preparing its display copy.

#include <QString>
#include <cstdint>

// Display scale of a photo on the canvas.
struct AnzeigeMasse {
    // photo pixels per canvas pixel: 1 when the photo fits, else the larger of the two quotients
    float faktor = 1.0f;
    int breite = 0;
    int hoehe = 0;
};

// Fits w x h into the canvas cw x ch, never enlarging; sizes by the +0.4 rule.
AnzeigeMasse anzeige_masse(int w, int h, int cw, int ch);

// The file name of a path (text after the last "/").
QString datei_name(const QString& pfad);

// The extension of a path's file name (text after its last "."), "" when there is none.
QString datei_endung(const QString& pfad);

// Tests pfad and, when it is a non-empty file ending in jpg, loads it; every refusal gets a message.
void bild_einfuegen(const QString& pfad);

// Decodes the photo at pfad and makes it the one shown and exported; an unreadable or too large photo
// gets a message and leaves the workspace as it was.
void bild_laden(const QString& pfad);

// The most bytes a photo may take (the machine's memory unless a test sets less); 0 restores that.
void einlese_grenze_setzen(std::uint64_t bytes);

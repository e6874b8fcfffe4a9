#pragma once
// The name-collision dialog.

#include "platform/pixmap.h"
#include "zustand.h"

#include <QString>

// Shows the existing file zielname beside the new picture and asks whether to replace it,
// take another name or cancel.
TAntwort namen_klaeren(const QString& zielname, const Pixmap& bild, int neue_breite, int neue_hoehe);

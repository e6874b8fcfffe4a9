#pragma once
// The save's picture without any control: the photo, a rectangle and the limits in; the picture to show and
// write out, or why there is none. The handler and the benchmark both call this.

#include "export/export_rechnung.h"
#include "platform/pixmap.h"

#include <optional>

// Why a save makes no picture: a limit of 20 or less, a rectangle that leaves the photo or is empty (or
// scales to nothing), or no memory for the scaled picture.
enum class ExportFehler { Grenzen, Abmessungen, ZuGross };

// The result of one save's computation.
struct ExportErgebnis {
    std::optional<ExportFehler> fehler;
    // factor and output size; set unless the limits were refused
    ExportMasse masse;
    // the picture to write: the cut itself (sharing the photo's memory) when the size stays, else the scaled
    // copy
    Pixmap bild;
};

// Cuts (x, y, b, h) out of foto and scales it down to fit grenze_b x grenze_h with the bilinear resize.
ExportErgebnis export_bild(const Pixmap& foto, int x, int y, int b, int h, int grenze_b, int grenze_h);

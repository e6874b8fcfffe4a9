#pragma once
// The save from photo to bytes without any control: the photo, a rectangle, the limits and a memory bound in;
// the picture to show and its JPEG stream to write out, or why there is none. The handler and the benchmark
// both call this.

#include "export/export_rechnung.h"
#include "platform/pixmap.h"

#include <QByteArray>
#include <cstdint>
#include <optional>

// Why a save makes no picture: a limit of 20 or less, a rectangle that leaves the photo or is empty (or
// scales to nothing), or a picture and stream beyond the memory bound (or no memory for them).
enum class ExportFehler { Grenzen, Abmessungen, ZuGross };

// The result of one save's computation.
struct ExportErgebnis {
    std::optional<ExportFehler> fehler;
    // factor and output size; set unless the limits were refused
    ExportMasse masse;
    // the picture to write: the cut itself (sharing the photo's memory) when the size stays, else the scaled
    // copy
    Pixmap bild;
    // bild as JPEG at quality 95; none when the encoder failed, which the handler reports as a failed write
    std::optional<QByteArray> strom;
};

// Bytes a save of b x h output pixels of kanaele channels may take beside the photo: the scaled pixmap
// (none when the size stays) and the stream at its worst case; none on overflow.
std::optional<std::uint64_t> export_bedarf(int b, int h, int kanaele, bool skaliert);

// Cuts (x, y, b, h) out of foto, scales it down to fit grenze_b x grenze_h with the bilinear resize and
// encodes it. Pixmap and stream together may take at most speicher bytes (the memory held for reuse
// included, as the intake counts it), checked before either is made. The stream comes from baender encoders
// (1: one; 0: as many as the process has cores), the same bytes for every count.
ExportErgebnis export_bild(const Pixmap& foto, int x, int y, int b, int h, int grenze_b, int grenze_h,
                           std::uint64_t speicher, int baender = 0);

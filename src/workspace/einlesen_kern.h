#pragma once
// The intake without any control: a photo's path, the canvas size and a memory bound in; the photo and its
// display copy out, or why there is none. The handler, the benchmarks and the fuzz target all call this. It
// needs no Qt: paths are the file system's bytes (QFile::encodeName), the copy is handed over as Rgb32Bild.

#include "platform/pixmap.h"

#include <cstdint>
#include <optional>
#include <string>

struct BandBericht;
class Spur;

// Display scale of a photo on the canvas.
struct AnzeigeMasse {
    // photo pixels per canvas pixel: 1 when the photo fits, else the larger of the two quotients
    float faktor = 1.0f;
    // in canvas (logical) pixels
    int breite = 0;
    int hoehe = 0;
    // the display copy's own size in device pixels: the logical one times the screen's device pixel ratio,
    // so that the screen shows it unscaled; equal to breite x hoehe at a ratio of 1
    int geraete_breite = 0;
    int geraete_hoehe = 0;
    double verhaeltnis = 1.0;
};

// Fits w x h into the canvas cw x ch, never enlarging; sizes by the +0.4 rule. verhaeltnis is the canvas's
// device pixel ratio (anything but a positive finite number counts as 1).
AnzeigeMasse anzeige_masse(int w, int h, int cw, int ch, double verhaeltnis = 1.0);

// Why a file gave no photo: its data is no usable JPEG, or photo and display copy would exceed the bound.
enum class EinleseFehler { KeinJpeg, ZuGross };

// A photo taken in.
struct Eingelesen {
    // the photo at full resolution, grey or RGB as stored
    Pixmap foto;
    // display scale and size
    AnzeigeMasse masse;
    // the display copy at masse's device size, carrying its ratio; empty when a side of it is 0
    Rgb32Bild anzeige;
};

// The result of one intake: the photo, or the reason there is none.
struct EinleseErgebnis {
    std::optional<EinleseFehler> fehler;
    Eingelesen bild;
};

// Bytes of a photo of w x h x kanaele and its display copy of anzeige_b x anzeige_h device pixels in RGB32
// (the ratio's square times its logical size); none on overflow.
std::optional<std::uint64_t> einlese_bedarf(int w, int h, int kanaele, int anzeige_b, int anzeige_h);

// Decodes the JPEG at pfad and makes its display copy for a canvas of cw x ch while the rows arrive. The
// photo and its copy together may take at most grenze bytes, checked from the header before any pixel memory
// is taken. Touches no control and no global state; any helper thread ends before it returns.
EinleseErgebnis foto_einlesen(const std::string& pfad, int cw, int ch, std::uint64_t grenze);

// The same with the display copy made on a second thread following the decoder (nebenher) or between the
// decoder's rows on the calling thread; the first form chooses by the cores the process may use.
EinleseErgebnis foto_einlesen(const std::string& pfad, int cw, int ch, std::uint64_t grenze, bool nebenher);

// How an intake decodes: in up to baender bands on as many threads (each band's display rows made on its
// thread), or with one decoder (baender 1) and its display copy as nebenher says. A file that is not for
// bands, or a band that fails, goes to one decoder; the result is the same either way.
struct EinleseWeise {
    int baender = 1;
    bool nebenher = false;
    // when set, what the band decode's checks found and cost (left as it is when no bands ran)
    BandBericht* bericht = nullptr;
    // device pixels per canvas pixel: the display copy is made at that resolution
    double verhaeltnis = 1.0;
    // when set, each step of the intake is marked in it
    Spur* spur = nullptr;
    // when set, the photo shown until now. A new photo that fits in its memory is decoded there, once the
    // file has passed the band path's header checks: its pages are mapped, where fresh ones cost many times
    // their filling on a virtual machine. It is left empty while the intake holds its memory, and given back
    // untouched when the bands decline before writing; it stays empty when the new photo took its memory,
    // also if that decode then fails.
    Pixmap* vorgaenger = nullptr;
};

// The same, decoding as weise says; the first form uses every core the process may use.
EinleseErgebnis foto_einlesen(const std::string& pfad, int cw, int ch, std::uint64_t grenze,
                              EinleseWeise weise);

// The way of the first form: every core the process may use, at the given device pixel ratio.
EinleseWeise einlese_weise_aller_kerne(double verhaeltnis = 1.0);

#pragma once
// One intake as a command, without Qt: `kadrino_einlesen` is this alone, a process that loads no more than
// djpeg does, and `kadrino_bench einlesen` the same inside the benchmark.

#include "platform/pixmap.h"
#include "workspace/einlesen_kern.h"

#include <optional>
#include <string>

// The canvas of the benchmark: a 1920 x 1080 screen less the window's frame, menus and status line.
constexpr int leinwand_b = 1880;
constexpr int leinwand_h = 945;

// The options after a command's fixed arguments: baender=N, and ppm=DATEI and spur where the command takes
// them.
struct Optionen {
    std::optional<int> baender;
    std::string ppm;
    // print each step of the intake, as the window's trace does
    bool spur = false;
};

std::optional<Optionen> optionen_lesen(int argc, char** argv, bool ppm_erlaubt);

// text as a whole decimal int.
bool zahl(const char* text, int& wert);

// The peak resident memory of this process in KiB (VmHWM), -1 when unknown. Unlike getrusage it starts afresh
// with exec, so a parent's memory does not count.
long spitze_kib();

// One intake through the program's core: decode with the display copy fitting the canvas, in as many bands
// as weise says or else as the program chooses.
bool einlesen(const std::string& pfad, Pixmap* foto = nullptr, Rgb32Bild* anzeige = nullptr,
              std::optional<EinleseWeise> weise = std::nullopt);

// The intake of the file at pfad as o says; prints the sizes, the peak memory ("Spitze N KiB") and, with
// bands, whether they took the file. 0 on success.
int einlesen_befehl(const char* pfad, const Optionen& o);

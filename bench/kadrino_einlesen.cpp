// One intake as a process of its own, built without Qt: what `kadrino_bench einlesen` does, timed against
// djpeg as a whole process. The program loads Qt once when it starts, never for a photo, so a process that
// only takes a photo in should not pay for it either.
//
//   kadrino_einlesen FOTO [baender=N] [ppm=DATEI] [spur]

#include "einlesen_befehl.h"

#include <cstdio>

int main(int argc, char** argv) {
    if (argc >= 2) {
        const std::optional<Optionen> o = optionen_lesen(argc - 2, argv + 2, true);
        if (o) return einlesen_befehl(argv[1], *o);
    }
    std::fprintf(stderr, "Aufruf: kadrino_einlesen FOTO [baender=N] [ppm=DATEI] [spur]\n");
    return 2;
}

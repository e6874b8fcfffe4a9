/*
 * Runs one timed photo intake for the command line and reports its result on standard output.
 * Arguments are first parsed into options, which then decide the band count, the step trace and
 * the PPM dump. The decode goes through a thin wrapper around the program's core that hands back
 * the photo and its display copy. Sizes and peak memory are printed last, after the optional PPM
 * file is written.
 */
#include "einlesen_befehl.h"

#include "platform/spur.h"
#include "workspace/band_dekodieren.h"
#include "workspace/jpeg_lesen.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

// The photo as binary PPM, the header as djpeg -pnm writes it, so the two files compare byte for byte.
bool ppm_schreiben(const Pixmap& foto, const std::string& pfad) {
    if (foto.kanaele != 1 && foto.kanaele != 3) return false;
    std::FILE* datei = std::fopen(pfad.c_str(), "wb");
    if (!datei) return false;
    bool gut =
        std::fprintf(datei, "P%d\n%d %d\n255\n", foto.kanaele == 3 ? 6 : 5, foto.breite, foto.hoehe) > 0;
    // Rows go out one at a time with only their pixel bytes, so 4000 RGB pixels write 12000 bytes
    // whatever spacing the rows have in memory.
    const auto zeilenbytes = static_cast<std::size_t>(foto.breite) * static_cast<std::size_t>(foto.kanaele);
    for (int y = 0; gut && y < foto.hoehe; ++y)
        gut = std::fwrite(foto.zeile(y), 1, zeilenbytes, datei) == zeilenbytes;
    // fclose comes first in the condition so the file is closed even after a failed write; it also
    // reports errors that show only when buffered data is flushed.
    return std::fclose(datei) == 0 && gut;
}

} // namespace

bool zahl(const char* text, int& wert) {
    char* ende = nullptr;
    const long z = std::strtol(text, &ende, 10);
    // Refuses text without digits ("") and trailing characters ("12x"); wert is left unchanged on
    // failure.
    if (ende == text || *ende != '\0' || z < INT32_MIN || z > INT32_MAX) return false;
    wert = static_cast<int>(z);
    return true;
}

long spitze_kib() {
    std::FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return -1;
    char zeile[256];
    long kib = -1;
    while (std::fgets(zeile, sizeof zeile, f))
        if (std::sscanf(zeile, "VmHWM: %ld kB", &kib) == 1) break;
    std::fclose(f);
    return kib;
}

std::optional<Optionen> optionen_lesen(int argc, char** argv, bool ppm_erlaubt) {
    Optionen o;
    for (int i = 0; i < argc; ++i) {
        const std::string a = argv[i];
        int n = 0;
        // A count outside 1 to 256, such as baender=0, falls through to the last branch and
        // rejects the whole command line.
        if (a.rfind("baender=", 0) == 0 && zahl(argv[i] + 8, n) && n >= 1 && n <= 256)
            o.baender = n;
        else if (ppm_erlaubt && a.rfind("ppm=", 0) == 0 && a.size() > 4)
            o.ppm = a.substr(4);
        else if (ppm_erlaubt && a == "spur")
            o.spur = true;
        else
            return std::nullopt;
    }
    return o;
}

bool einlesen(const std::string& pfad, Pixmap* foto, Rgb32Bild* anzeige, std::optional<EinleseWeise> weise) {
    EinleseErgebnis e = weise ? foto_einlesen(pfad, leinwand_b, leinwand_h, einlese_grenze(), *weise)
                              : foto_einlesen(pfad, leinwand_b, leinwand_h, einlese_grenze());
    // On failure neither output is touched; on success the images are moved out, and a null
    // pointer skips that one.
    if (e.fehler) return false;
    if (foto) *foto = std::move(e.bild.foto);
    if (anzeige) *anzeige = std::move(e.bild.anzeige);
    return true;
}

int einlesen_befehl(const char* pfad, const Optionen& o) {
    Pixmap foto;
    Rgb32Bild anzeige;
    std::optional<EinleseWeise> weise;
    BandBericht bericht;
    Spur spur;
    // weise keeps pointers to bericht and, below, spur, so both locals must outlive the intake
    // call.
    if (o.baender) weise = EinleseWeise{*o.baender, *o.baender > 1, &bericht};
    if (o.spur) {
        if (!weise) weise = einlese_weise_aller_kerne();
        weise->spur = &spur;
        spur.markieren("begonnen");
    }
    const auto anfang = std::chrono::steady_clock::now();
    if (!einlesen(pfad, &foto, &anzeige, weise)) return 1;
    // Taken before any printing or PPM writing, so neither counts. As the divisor below,
    // 400,000,000 ns turns 2,000,000 ns of checks into 0.500 %.
    const double ns =
        std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - anfang).count();
    spur.markieren("uebergeben");
    for (const std::string& z : spur.zeilen())
        std::printf("Spur: %s\n", z.c_str());
    if (!o.ppm.empty() && !ppm_schreiben(foto, o.ppm)) return 1;
    // kadrino_bench finds "Spitze " in this output and reads the number up to the next space, so
    // keep that wording.
    std::printf("%dx%d -> %dx%d, Spitze %ld KiB\n", foto.breite, foto.hoehe, anzeige.breite, anzeige.hoehe,
                spitze_kib());
    // whether the bands took the file, and if not, why
    if (o.baender && *o.baender > 1) std::printf("Bänder: %s\n", ablehnung_text(bericht.grund));
    // what the band decode's run-time checks cost, against the whole intake
    if (bericht.stuecke > 0)
        std::printf(
            "Prüfungen: %ld Stücke in %.1f µs (%.3f %%), %ld Kontextzeilen in %.1f µs (%.3f %%), Einlesen "
            "%.1f ms\n",
            static_cast<long>(bericht.stuecke), static_cast<double>(bericht.stueck_ns) / 1e3,
            100.0 * static_cast<double>(bericht.stueck_ns) / ns, static_cast<long>(bericht.kontextzeilen),
            static_cast<double>(bericht.kontext_ns) / 1e3,
            100.0 * static_cast<double>(bericht.kontext_ns) / ns, ns / 1e6);
    return 0;
}

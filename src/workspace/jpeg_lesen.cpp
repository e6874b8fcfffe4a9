#include "workspace/jpeg_lesen.h"

#include "nahtstellen.h"
#include "platform/speichergrenze.h"
#include "workspace/jpeg_fehler.h"

#include <csetjmp>
#include <cstdio>
#include <jpeglib.h>
#include <limits>

namespace {

// The rows of the picture, once the header has told its size; nullptr when there is nothing to decode into.
std::uint8_t* ziel_anlegen(jpeg_decompress_struct& info, JpegZiel& ziel) {
    if (!ausgabe_festlegen(info)) return nullptr;
    return ziel.anlegen(static_cast<int>(info.output_width), static_cast<int>(info.output_height),
                        info.num_components);
}

// All rows into pixel, several per call: libjpeg hands over a whole row group at once.
void zeilen_lesen(jpeg_decompress_struct& info, std::uint8_t* pixel, JpegZiel& ziel) {
    const std::size_t abstand =
        static_cast<std::size_t>(info.output_width) * static_cast<std::size_t>(info.output_components);
    constexpr JDIMENSION stapel = 16;
    JSAMPROW zeilen[stapel];
    while (info.output_scanline < info.output_height) {
        const JDIMENSION rest = info.output_height - info.output_scanline;
        const JDIMENSION anzahl = rest < stapel ? rest : stapel;
        for (JDIMENSION i = 0; i < anzahl; ++i)
            zeilen[i] = pixel + static_cast<std::size_t>(info.output_scanline + i) * abstand;
        jpeg_read_scanlines(&info, zeilen, anzahl);
        ziel.zeilen_fertig(static_cast<int>(info.output_scanline));
    }
}

// Decoding with setjmp from a file (datei) or from memory: nothing in this scope has a destructor, so longjmp
// skips none.
LeseErgebnis dekodieren(std::FILE* datei, const std::uint8_t* daten, std::size_t groesse, JpegZiel& ziel) {
    jpeg_decompress_struct info{};
    Fehlerfalle fehler{};
    info.err = fehlerfalle_einrichten(fehler);
    if (setjmp(fehler.sprung)) {
        jpeg_destroy_decompress(&info);
        return LeseErgebnis::KeinJpeg;
    }
    jpeg_create_decompress(&info);
    if (datei)
        jpeg_stdio_src(&info, datei);
    else
        jpeg_mem_src(&info, daten, static_cast<unsigned long>(groesse));
    jpeg_read_header(&info, TRUE);
    LeseErgebnis ergebnis = LeseErgebnis::KeinJpeg;
    const int kanaele = info.num_components;
    const bool lesbar = info.data_precision == 8 && (kanaele == 1 || kanaele == 3);
    if (std::uint8_t* pixel = ziel_anlegen(info, ziel)) {
        jpeg_start_decompress(&info);
        zeilen_lesen(info, pixel, ziel);
        // the markers after the last row count too: a fatal error there jumps back like any other
        jpeg_finish_decompress(&info);
        ergebnis = LeseErgebnis::Gelesen;
    } else if (lesbar) {
        ergebnis = LeseErgebnis::ZuGross;
    }
    jpeg_destroy_decompress(&info);
    return ergebnis;
}

// A pixmap within a bound, its pages mapped ahead of the decoder.
class PixmapZiel final : public JpegZiel {
  public:
    explicit PixmapZiel(std::uint64_t grenze) : grenze_(grenze) {}

    std::uint8_t* anlegen(int breite, int hoehe, int kanaele) override {
        if (!pixmap_passt(breite, hoehe, kanaele, grenze_)) return nullptr;
        bild = pixmap_anlegen(breite, hoehe, kanaele);
        if (!bild) return nullptr;
        vorbelegung_.emplace(*bild);
        return bild->speicher.get();
    }
    void zeilen_fertig(int) override {}

    std::optional<Pixmap> bild;

  private:
    std::uint64_t grenze_;
    std::optional<Vorbelegung> vorbelegung_;
};

} // namespace

std::uint64_t einlese_grenze() {
    const std::uint64_t frei =
        nahtstellen.speichergrenze ? nahtstellen.speichergrenze() : nutzbarer_speicher();
    // memory kept for reuse counts as taken, yet it is given back (or reused) before a new picture is decoded
    const std::uint64_t vorrat = pixmap_vorrat_bytes();
    return frei > std::numeric_limits<std::uint64_t>::max() - vorrat ? frei : frei + vorrat;
}

bool ausgabe_festlegen(jpeg_decompress_struct& info) {
    const int kanaele = info.num_components;
    if (info.data_precision != 8 || (kanaele != 1 && kanaele != 3)) return false;
    info.out_color_space = kanaele == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_calc_output_dimensions(&info);
    constexpr auto int_max = static_cast<JDIMENSION>(std::numeric_limits<int>::max());
    return info.output_width <= int_max && info.output_height <= int_max && info.output_components == kanaele;
}

LeseErgebnis jpeg_dekodieren(const std::string& pfad, JpegZiel& ziel) {
    std::FILE* datei = std::fopen(pfad.c_str(), "rb");
    if (!datei) return LeseErgebnis::KeinJpeg;
    const LeseErgebnis ergebnis = dekodieren(datei, nullptr, 0, ziel);
    std::fclose(datei);
    return ergebnis;
}

LeseErgebnis jpeg_dekodieren(const std::uint8_t* daten, std::size_t groesse, JpegZiel& ziel) {
    return dekodieren(nullptr, daten, groesse, ziel);
}

LeseErgebnis jpeg_lesen(const std::string& pfad, Pixmap& foto, std::uint64_t grenze) {
    PixmapZiel ziel(grenze);
    const LeseErgebnis ergebnis = jpeg_dekodieren(pfad, ziel);
    if (ergebnis == LeseErgebnis::Gelesen) foto = std::move(*ziel.bild);
    return ergebnis;
}

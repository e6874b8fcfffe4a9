#include "workspace/jpeg_lesen.h"

#include "workspace/jpeg_fehler.h"

#include <QFile>
#include <atomic>
#include <csetjmp>
#include <cstdio>
#include <jpeglib.h>
#include <limits>
#include <sys/mman.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace {

// Where decoded rows go: the caller allocates once the header tells the size.
struct Ziel {
    void* kontext;
    // rows packed at zeilenabstand; nullptr when the picture is too big
    std::uint8_t* (*anlegen)(void* kontext, int breite, int hoehe, int kanaele);
};

// Decoding with setjmp: nothing in this scope has a destructor, so longjmp skips none.
LeseErgebnis dekodieren(const char* name, const Ziel& ziel) {
    std::FILE* datei = std::fopen(name, "rb");
    if (!datei) return LeseErgebnis::KeinJpeg;
    jpeg_decompress_struct info{};
    Fehlerfalle fehler{};
    info.err = fehlerfalle_einrichten(fehler);
    if (setjmp(fehler.sprung)) {
        jpeg_destroy_decompress(&info);
        std::fclose(datei);
        return LeseErgebnis::KeinJpeg;
    }
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, datei);
    jpeg_read_header(&info, TRUE);
    LeseErgebnis ergebnis = LeseErgebnis::KeinJpeg;
    std::uint8_t* pixel = nullptr;
    int kanaele = info.num_components;
    if (info.data_precision == 8 && (kanaele == 1 || kanaele == 3)) {
        info.out_color_space = kanaele == 1 ? JCS_GRAYSCALE : JCS_RGB;
        jpeg_calc_output_dimensions(&info);
        ergebnis = LeseErgebnis::ZuGross;
        const bool masse_int =
            info.output_width <= static_cast<JDIMENSION>(std::numeric_limits<int>::max()) &&
            info.output_height <= static_cast<JDIMENSION>(std::numeric_limits<int>::max());
        if (masse_int && static_cast<int>(info.output_components) == kanaele)
            pixel = ziel.anlegen(ziel.kontext, static_cast<int>(info.output_width),
                                 static_cast<int>(info.output_height), kanaele);
    }
    if (pixel) {
        jpeg_start_decompress(&info);
        const std::size_t abstand =
            static_cast<std::size_t>(info.output_width) * static_cast<std::size_t>(kanaele);
        // several rows per call: libjpeg hands over a whole row group at once
        constexpr JDIMENSION stapel = 16;
        JSAMPROW zeilen[stapel];
        while (info.output_scanline < info.output_height) {
            const JDIMENSION rest = info.output_height - info.output_scanline;
            const JDIMENSION anzahl = rest < stapel ? rest : stapel;
            for (JDIMENSION i = 0; i < anzahl; ++i)
                zeilen[i] = pixel + static_cast<std::size_t>(info.output_scanline + i) * abstand;
            jpeg_read_scanlines(&info, zeilen, anzahl);
        }
        // Everything after the last row is irrelevant to the picture, so no jpeg_finish_decompress.
        ergebnis = LeseErgebnis::Gelesen;
    }
    jpeg_destroy_decompress(&info);
    std::fclose(datei);
    return ergebnis;
}

// Fresh memory costs a page fault (and the kernel zeroing the page) at its first touch; below this size that
// is too little to hand to another thread.
constexpr std::size_t vorbelegen_ab = std::size_t{16} << 20;

// Maps the pixmap's pages on a second thread, top to bottom in slices, while libjpeg fills it from the top:
// the decoding thread then rarely meets an unmapped page. Mapping changes no byte, so the race is harmless.
void vorbelegen(std::uint8_t* anfang, std::size_t bytes, const std::atomic<bool>* halt) {
    const std::uintptr_t seite = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    std::uintptr_t von = (reinterpret_cast<std::uintptr_t>(anfang) + seite - 1) / seite * seite;
    const std::uintptr_t bis = (reinterpret_cast<std::uintptr_t>(anfang) + bytes) / seite * seite;
    constexpr std::uintptr_t scheibe = std::uintptr_t{4} << 20;
    while (von < bis && !halt->load(std::memory_order_relaxed)) {
        const std::uintptr_t laenge = bis - von < scheibe ? bis - von : scheibe;
        // kernels before 5.14 do not know MADV_POPULATE_WRITE: then the decoder maps the pages itself
        if (madvise(reinterpret_cast<void*>(von), laenge, MADV_POPULATE_WRITE) != 0) return;
        von += laenge;
    }
}

// The pixmap being filled, the bound it must keep, and the thread mapping its pages.
struct Anlage {
    std::uint64_t grenze;
    std::optional<Pixmap> bild;
    std::atomic<bool> halt{false};
    std::thread helfer;

    ~Anlage() {
        halt = true;
        if (helfer.joinable()) helfer.join();
    }
};

std::uint8_t* anlegen(void* kontext, int breite, int hoehe, int kanaele) {
    auto* anlage = static_cast<Anlage*>(kontext);
    if (!pixmap_passt(breite, hoehe, kanaele, anlage->grenze)) return nullptr;
    anlage->bild = pixmap_anlegen(breite, hoehe, kanaele);
    if (!anlage->bild) return nullptr;
    std::uint8_t* pixel = anlage->bild->speicher.get();
    const std::size_t bytes =
        static_cast<std::size_t>(anlage->bild->zeilenabstand) * static_cast<std::size_t>(hoehe);
    if (bytes >= vorbelegen_ab) {
        try {
            anlage->helfer = std::thread(vorbelegen, pixel, bytes, &anlage->halt);
        } catch (const std::system_error&) {
            // no thread: the decoder maps the pages as it goes
        }
    }
    return pixel;
}

} // namespace

LeseErgebnis jpeg_lesen(const QString& pfad, Pixmap& foto, std::uint64_t grenze) {
    const QByteArray name = QFile::encodeName(pfad);
    Anlage anlage;
    anlage.grenze = grenze;
    const LeseErgebnis ergebnis = dekodieren(name.constData(), Ziel{&anlage, anlegen});
    if (ergebnis == LeseErgebnis::Gelesen) foto = std::move(*anlage.bild);
    return ergebnis;
}

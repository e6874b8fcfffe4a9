#include "export/jpeg_schreiben.h"

#include "export/jpeg_baender.h"

#include "workspace/jpeg_fehler.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <jpeglib.h>
#include <new>
#include <vector>

namespace {

// The encoded stream: the caller's buffer, or one libjpeg allocated with malloc when it had to grow.
struct Ausgabe {
    unsigned char* daten;
    unsigned long groesse;
};

// Encoding with setjmp: nothing in this scope has a destructor, so longjmp skips none. puffer holds one
// row of breite x 3 bytes; ausgabe starts as the caller's buffer and ends as the stream.
bool kodieren(const PixmapSicht& bild, unsigned char* puffer, Ausgabe* ausgabe) {
    jpeg_compress_struct info{};
    Fehlerfalle fehler{};
    info.err = fehlerfalle_einrichten(fehler);
    if (setjmp(fehler.sprung)) {
        jpeg_destroy_compress(&info);
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &ausgabe->daten, &ausgabe->groesse);
    info.image_width = static_cast<JDIMENSION>(bild.breite);
    info.image_height = static_cast<JDIMENSION>(bild.hoehe);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 95, TRUE);
    jpeg_start_compress(&info, TRUE);
    const std::size_t breite = static_cast<std::size_t>(bild.breite);
    JSAMPROW zeile[1] = {puffer};
    while (info.next_scanline < info.image_height) {
        const std::uint8_t* q = bild.zeile(static_cast<int>(info.next_scanline));
        if (bild.kanaele == 3) {
            std::memcpy(puffer, q, breite * 3);
        } else {
            for (std::size_t x = 0; x < breite; ++x)
                puffer[3 * x] = puffer[3 * x + 1] = puffer[3 * x + 2] = q[x];
        }
        jpeg_write_scanlines(&info, zeile, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}

} // namespace

// The worst case turbojpeg assumes for 4:2:0 (3 bytes a pixel) plus room for the headers, so libjpeg need not
// grow the buffer (a failed grow would lose the buffer before it).
std::size_t jpeg_puffer_groesse(const PixmapSicht& bild) {
    const std::size_t b = (static_cast<std::size_t>(bild.breite) + 15) / 16 * 16;
    const std::size_t h = (static_cast<std::size_t>(bild.hoehe) + 15) / 16 * 16;
    return b * h * 3 + 65536;
}

std::optional<QByteArray> jpeg_kodieren(const PixmapSicht& bild) {
    return jpeg_kodieren(bild, rechenkerne());
}

std::optional<QByteArray> jpeg_kodieren(const PixmapSicht& bild, int baender) {
    if (baender > 1) {
        std::optional<QByteArray> strom = jpeg_baender_kodieren(bild, baender);
        if (strom) return strom;
    }
    return jpeg_einzeln_kodieren(bild);
}

std::optional<QByteArray> jpeg_einzeln_kodieren(const PixmapSicht& bild) {
    return jpeg_einzeln_kodieren(bild, 0);
}

std::optional<QByteArray> jpeg_einzeln_kodieren(const PixmapSicht& bild, std::size_t platz) {
    if (!bild.daten || bild.breite <= 0 || bild.hoehe <= 0 || (bild.kanaele != 1 && bild.kanaele != 3))
        return std::nullopt;
    // libjpeg stores sizes as 16-bit values in the frame header
    if (bild.breite > JPEG_MAX_DIMENSION || bild.hoehe > JPEG_MAX_DIMENSION) return std::nullopt;
    std::vector<unsigned char> zeile;
    QByteArray strom;
    try {
        zeile.resize(static_cast<std::size_t>(bild.breite) * 3);
        // libjpeg writes straight into the array, which is cut to the stream's length afterwards
        strom =
            QByteArray(static_cast<qsizetype>(std::max(platz, jpeg_puffer_groesse(bild))), Qt::Uninitialized);
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
    // a whole photo's stream runs to megabytes of fresh memory, written once from its start
    grosse_seiten_erbitten(strom.data(), static_cast<std::size_t>(strom.size()));
    unsigned char* eigener = reinterpret_cast<unsigned char*>(strom.data());
    Ausgabe ausgabe{eigener, static_cast<unsigned long>(strom.size())};
    if (!kodieren(bild, zeile.data(), &ausgabe)) return std::nullopt;
    if (ausgabe.daten == eigener) {
        strom.truncate(static_cast<qsizetype>(ausgabe.groesse));
        return strom;
    }
    // the stream outgrew the estimate, and libjpeg moved it into a buffer of its own
    std::optional<QByteArray> kopie;
    try {
        kopie =
            QByteArray(reinterpret_cast<const char*>(ausgabe.daten), static_cast<qsizetype>(ausgabe.groesse));
    } catch (const std::bad_alloc&) {
    }
    std::free(ausgabe.daten);
    return kopie;
}

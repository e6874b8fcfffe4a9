#include "export/export_kern.h"

#include "export/jpeg_schreiben.h"
#include "workspace/skalieren.h"

namespace {

bool rechteck_gueltig(const Pixmap& foto, int x, int y, int b, int h) {
    const std::int64_t rechts = static_cast<std::int64_t>(x) + b;
    const std::int64_t unten = static_cast<std::int64_t>(y) + h;
    // an empty rectangle can't be encoded: refused like one that leaves the photo
    return x >= 0 && y >= 0 && b > 0 && h > 0 && rechts <= foto.breite && unten <= foto.hoehe;
}

// The memory held for reuse counts as free, yet only a large pixmap takes it over, never the stream: it is
// given back first when the rest alone would not hold the save.
void vorrat_raeumen(std::uint64_t bedarf, std::uint64_t speicher) {
    const std::uint64_t vorrat = pixmap_vorrat_bytes();
    if (bedarf > (speicher > vorrat ? speicher - vorrat : 0)) pixmap_vorrat_freigeben();
}

} // namespace

std::optional<std::uint64_t> export_bedarf(int b, int h, int kanaele, bool skaliert) {
    if (b <= 0 || h <= 0 || kanaele <= 0) return std::nullopt;
    const auto ub = static_cast<std::uint64_t>(b);
    const auto uh = static_cast<std::uint64_t>(h);
    // the stream's worst case as the encoder reserves it: 3 bytes a pixel over whole 16 x 16 blocks, and the
    // headers; the encoder always writes three channels
    std::uint64_t strom = 0, bild = 0, summe = 0;
    if (__builtin_mul_overflow((ub + 15) / 16 * 16, (uh + 15) / 16 * 16, &strom) ||
        __builtin_mul_overflow(strom, std::uint64_t{3}, &strom) ||
        __builtin_add_overflow(strom, std::uint64_t{65536}, &strom))
        return std::nullopt;
    if (skaliert && (__builtin_mul_overflow(ub, uh, &bild) ||
                     __builtin_mul_overflow(bild, static_cast<std::uint64_t>(kanaele), &bild)))
        return std::nullopt;
    if (__builtin_add_overflow(bild, strom, &summe)) return std::nullopt;
    return summe;
}

ExportErgebnis export_bild(const Pixmap& foto, int x, int y, int b, int h, int grenze_b, int grenze_h,
                           std::uint64_t speicher, int baender) {
    ExportErgebnis e;
    if (grenze_b <= 20 || grenze_h <= 20) {
        e.fehler = ExportFehler::Grenzen;
        return e;
    }
    e.masse = export_masse(b, h, grenze_b, grenze_h);
    if (!rechteck_gueltig(foto, x, y, b, h) || e.masse.breite <= 0 || e.masse.hoehe <= 0) {
        e.fehler = ExportFehler::Abmessungen;
        return e;
    }
    // the resize is the identity at the same size: the cut is the picture, and the writer reads it in place
    const bool skaliert = e.masse.breite != b || e.masse.hoehe != h;
    const std::optional<std::uint64_t> bedarf =
        export_bedarf(e.masse.breite, e.masse.hoehe, foto.kanaele, skaliert);
    if (!bedarf || *bedarf > speicher) {
        e.fehler = ExportFehler::ZuGross;
        return e;
    }
    vorrat_raeumen(*bedarf, speicher);
    if (!skaliert) {
        e.bild = foto.ausschnitt(x, y, b, h);
    } else {
        std::optional<Pixmap> klein =
            bilinear_skalieren(foto.sicht(x, y, b, h), e.masse.breite, e.masse.hoehe);
        if (!klein) {
            e.fehler = ExportFehler::ZuGross;
            return e;
        }
        e.bild = std::move(*klein);
    }
    e.strom = baender == 0 ? jpeg_kodieren(e.bild.sicht()) : jpeg_kodieren(e.bild.sicht(), baender);
    return e;
}

#include "export/export_kern.h"

#include "workspace/skalieren.h"

#include <cstdint>

namespace {

bool rechteck_gueltig(const Pixmap& foto, int x, int y, int b, int h) {
    const std::int64_t rechts = static_cast<std::int64_t>(x) + b;
    const std::int64_t unten = static_cast<std::int64_t>(y) + h;
    // an empty rectangle can't be encoded: refused like one that leaves the photo
    return x >= 0 && y >= 0 && b > 0 && h > 0 && rechts <= foto.breite && unten <= foto.hoehe;
}

} // namespace

ExportErgebnis export_bild(const Pixmap& foto, int x, int y, int b, int h, int grenze_b, int grenze_h) {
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
    if (e.masse.breite == b && e.masse.hoehe == h) {
        e.bild = foto.ausschnitt(x, y, b, h);
        return e;
    }
    std::optional<Pixmap> klein = bilinear_skalieren(foto.sicht(x, y, b, h), e.masse.breite, e.masse.hoehe);
    if (!klein) {
        e.fehler = ExportFehler::ZuGross;
        return e;
    }
    e.bild = std::move(*klein);
    return e;
}

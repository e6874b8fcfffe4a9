#include "platform/zeichnen.h"

#include "platform/bildschrift.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

QSize geraete_groesse(QSize logisch, double verhaeltnis) {
    return {geraete_laenge(logisch.width(), verhaeltnis), geraete_laenge(logisch.height(), verhaeltnis)};
}

QImage als_qimage(const Rgb32Bild& bild) {
    if (bild.leer()) return QImage();
    auto* halter = new (std::nothrow) std::shared_ptr<std::uint8_t>(bild.speicher);
    if (!halter) return QImage();
    // the last copy of the image lets go of its share of the memory
    QImage q(
        bild.speicher.get(), bild.breite, bild.hoehe, qsizetype{bild.zeilenabstand}, QImage::Format_RGB32,
        [](void* h) { delete static_cast<std::shared_ptr<std::uint8_t>*>(h); }, halter);
    if (q.isNull()) {
        delete halter;
        return q;
    }
    q.setDevicePixelRatio(bild.verhaeltnis);
    return q;
}

void flaeche_leeren(QImage& flaeche, unsigned farbe) {
    flaeche.fill(0xff000000u | farbe);
}

void bild_zeichnen(QImage& flaeche, const QImage& bild, int x, int y) {
    if (bild.isNull()) return;
    const double r = flaeche.devicePixelRatio();
    if (bild.devicePixelRatio() != r) {
        // made for another screen (and no memory for a new one): at its logical size, scaled by Qt
        QPainter maler(&flaeche);
        maler.drawImage(QPoint(x, y), bild);
        return;
    }
    const int gx = geraete_koordinate(x, r);
    const int gy = geraete_koordinate(y, r);
    const int links = std::max(0, gx);
    const int rechts = std::min(flaeche.width(), gx + bild.width());
    const int oben = std::max(0, gy);
    const int unten = std::min(flaeche.height(), gy + bild.height());
    if (links >= rechts || oben >= unten) return;
    const auto bytes = static_cast<std::size_t>(rechts - links) * 4u;
    for (int zeile = oben; zeile < unten; ++zeile) {
        const auto* quelle = reinterpret_cast<const unsigned*>(bild.constScanLine(zeile - gy)) + (links - gx);
        auto* ziel = reinterpret_cast<unsigned*>(flaeche.scanLine(zeile)) + links;
        std::memcpy(ziel, quelle, bytes);
    }
}

namespace {

// The device rectangle [x1, x2) x [y1, y2), clipped, in one colour.
void rechteck_fuellen(QImage& flaeche, int x1, int y1, int x2, int y2, unsigned pixel) {
    x1 = std::max(x1, 0);
    y1 = std::max(y1, 0);
    x2 = std::min(x2, flaeche.width());
    y2 = std::min(y2, flaeche.height());
    for (int y = y1; y < y2; ++y)
        std::fill_n(reinterpret_cast<unsigned*>(flaeche.scanLine(y)) + x1, std::max(0, x2 - x1), pixel);
}

} // namespace

void linie_zeichnen(QImage& flaeche, int x1, int y1, int x2, int y2, unsigned farbe) {
    const unsigned pixel = 0xff000000u | farbe;
    const double r = flaeche.devicePixelRatio();
    // one width everywhere: at 1.5 a logical pixel spans one or two device pixels by its place, and a frame
    // whose sides change their width with every move of the mouse would flicker
    const int staerke = r == 1.0 ? 1 : std::max(1, static_cast<int>(std::lround(r)));
    // a point covers at least its own logical pixel, so the steps of a slanted line touch
    const auto punkt = [&](int x, int y) {
        const int gx = geraete_koordinate(x, r), gy = geraete_koordinate(y, r);
        rechteck_fuellen(flaeche, gx, gy, std::max(gx + staerke, geraete_koordinate(x + 1, r)),
                         std::max(gy + staerke, geraete_koordinate(y + 1, r)), pixel);
    };
    if (r != 1.0 && (x1 == x2 || y1 == y2)) {
        // as one rectangle: neighbouring logical pixels may lie more than the width apart
        const int gx = geraete_koordinate(std::min(x1, x2), r), gy = geraete_koordinate(std::min(y1, y2), r);
        rechteck_fuellen(flaeche, gx, gy, geraete_koordinate(std::max(x1, x2), r) + staerke,
                         geraete_koordinate(std::max(y1, y2), r) + staerke, pixel);
        return;
    }
    const int dx = std::abs(x2 - x1);
    const int dy = -std::abs(y2 - y1);
    const int schritt_x = x1 < x2 ? 1 : -1;
    const int schritt_y = y1 < y2 ? 1 : -1;
    int fehler = dx + dy;
    int x = x1;
    int y = y1;
    for (;;) {
        punkt(x, y);
        if (x == x2 && y == y2) break;
        const int doppelt = 2 * fehler;
        if (doppelt >= dy) {
            fehler += dy;
            x += schritt_x;
        }
        if (doppelt <= dx) {
            fehler += dx;
            y += schritt_y;
        }
    }
}

void text_zeichnen(QImage& flaeche, const BildSchrift* schrift, const QString& text, int x, int y,
                   unsigned farbe) {
    const double r = flaeche.devicePixelRatio();
    if (schrift) {
        schrift->zeichnen(flaeche, text, geraete_koordinate(x, r), geraete_koordinate(y, r), farbe, r);
        return;
    }
    // the painter works in canvas pixels on a surface with a ratio and draws the glyphs at its resolution
    QPainter maler(&flaeche);
    maler.setPen(QColor::fromRgb(0xff000000u | farbe));
    maler.drawText(x, y + QFontMetrics(maler.font()).ascent(), text);
}

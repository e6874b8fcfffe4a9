#include "platform/zeichnen.h"

#include "platform/bildschrift.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <cstdlib>
#include <cstring>

void flaeche_leeren(QImage& flaeche, unsigned farbe) {
    flaeche.fill(0xff000000u | farbe);
}

void bild_zeichnen(QImage& flaeche, const QImage& bild, int x, int y) {
    if (bild.isNull()) return;
    const int links = std::max(0, x);
    const int rechts = std::min(flaeche.width(), x + bild.width());
    const int oben = std::max(0, y);
    const int unten = std::min(flaeche.height(), y + bild.height());
    if (links >= rechts || oben >= unten) return;
    const auto bytes = static_cast<std::size_t>(rechts - links) * 4u;
    for (int zeile = oben; zeile < unten; ++zeile) {
        const auto* quelle = reinterpret_cast<const unsigned*>(bild.constScanLine(zeile - y)) + (links - x);
        auto* ziel = reinterpret_cast<unsigned*>(flaeche.scanLine(zeile)) + links;
        std::memcpy(ziel, quelle, bytes);
    }
}

void linie_zeichnen(QImage& flaeche, int x1, int y1, int x2, int y2, unsigned farbe) {
    const unsigned pixel = 0xff000000u | farbe;
    const int dx = std::abs(x2 - x1);
    const int dy = -std::abs(y2 - y1);
    const int schritt_x = x1 < x2 ? 1 : -1;
    const int schritt_y = y1 < y2 ? 1 : -1;
    int fehler = dx + dy;
    int x = x1;
    int y = y1;
    for (;;) {
        if (x >= 0 && y >= 0 && x < flaeche.width() && y < flaeche.height())
            reinterpret_cast<unsigned*>(flaeche.scanLine(y))[x] = pixel;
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
    if (schrift) {
        schrift->zeichnen(flaeche, text, x, y, farbe);
        return;
    }
    QPainter maler(&flaeche);
    maler.setPen(QColor::fromRgb(0xff000000u | farbe));
    maler.drawText(x, y + QFontMetrics(maler.font()).ascent(), text);
}

/*
 * Fits a picture into a panel by nearest neighbour and keeps the scaled result for painting. A new
 * picture or size recomputes the target rectangle in logical pixels and the image in device
 * pixels. Painting only draws that image, unless the pixel ratio has changed since; the size and
 * ratio last used are remembered to tell when the result is stale.
 */
#include "platform/vorschau.h"

#include "platform/zeichnen.h"

#include <QPainter>
#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

// The source index under the centre of target pixel i when ziel pixels cover quelle ones.
int quell_index(int i, int quelle, int ziel) {
    // This is (i + 0.5) * quelle / ziel in whole numbers: 4 source pixels on 2 target pixels give
    // the indices 1 and 3. The 64-bit product can't overflow.
    const std::int64_t q =
        (2 * static_cast<std::int64_t>(i) + 1) * quelle / (2 * static_cast<std::int64_t>(ziel));
    return static_cast<int>(std::min<std::int64_t>(q, quelle - 1));
}

// A scaled side, rounded.
int gerundet(int seite, double faktor) {
    return static_cast<int>(static_cast<double>(seite) * faktor + 0.5);
}

} // namespace

QRect vorschau_ziel(int panel_b, int panel_h, int bild_b, int bild_h, VorschauMass mass) {
    if (panel_b <= 0 || panel_h <= 0 || bild_b <= 0 || bild_h <= 0) return {};
    const double nach_breite = static_cast<double>(panel_b) / bild_b;
    const double faktor = mass == VorschauMass::NachBreite
                              ? nach_breite
                              : std::min(nach_breite, static_cast<double>(panel_h) / bild_h);
    // A very flat picture would round to nothing: 1000 x 1 at factor 0.1 has height 0 and gets 1.
    const int b = std::max(1, gerundet(bild_b, faktor));
    const int h = std::max(1, gerundet(bild_h, faktor));
    // With NachBreite the height may exceed the panel: 50 x 100 in a 100 x 100 panel becomes 100 x
    // 200 at y = -50, cut equally at top and bottom.
    return {(panel_b - b) / 2, (panel_h - h) / 2, b, h};
}

QImage naechster_nachbar(const PixmapSicht& bild, int breite, int hoehe) {
    if (!bild.daten || bild.breite <= 0 || bild.hoehe <= 0 || breite <= 0 || hoehe <= 0) return {};
    if (bild.kanaele != 1 && bild.kanaele != 3) return {};
    QImage ziel(breite, hoehe, QImage::Format_RGB32);
    if (ziel.isNull()) return {};
    std::vector<int> spalten(static_cast<std::size_t>(breite));
    // The byte offset of each column is the same in every row, so it is worked out once.
    for (int x = 0; x < breite; ++x)
        spalten[static_cast<std::size_t>(x)] = quell_index(x, bild.breite, breite) * bild.kanaele;
    for (int y = 0; y < hoehe; ++y) {
        const std::uint8_t* quelle = bild.zeile(quell_index(y, bild.hoehe, hoehe));
        auto* zeile = reinterpret_cast<QRgb*>(ziel.scanLine(y));
        for (int x = 0; x < breite; ++x) {
            const std::uint8_t* p = quelle + spalten[static_cast<std::size_t>(x)];
            zeile[x] = bild.kanaele == 1 ? qRgb(p[0], p[0], p[0]) : qRgb(p[0], p[1], p[2]);
        }
    }
    return ziel;
}

Vorschau::Vorschau(VorschauMass mass, QWidget* eltern) : QWidget(eltern), mass_(mass) {}

void Vorschau::bild_setzen(const Pixmap& bild) {
    bild_ = bild;
    anzeige_berechnen();
    update();
}

void Vorschau::anzeige_berechnen() {
    berechnet_fuer_ = size();
    verhaeltnis_ = devicePixelRatio();
    ziel_ = bild_.leer() ? QRect() : vorschau_ziel(width(), height(), bild_.breite, bild_.hoehe, mass_);
    if (ziel_.isEmpty()) {
        anzeige_ = QImage();
        return;
    }
    // the rule at the device size, not the logical picture enlarged by the screen afterwards
    const QSize geraet = geraete_groesse(ziel_.size(), verhaeltnis_);
    anzeige_ = naechster_nachbar(bild_.sicht(), geraet.width(), geraet.height());
    // With the ratio set, drawImage takes the image at its logical size, which matches ziel_.
    anzeige_.setDevicePixelRatio(verhaeltnis_);
}

void Vorschau::paintEvent(QPaintEvent*) {
    // moved to a screen of another ratio
    if (devicePixelRatio() != verhaeltnis_) anzeige_berechnen();
    if (anzeige_.isNull()) return;
    QPainter maler(this);
    maler.drawImage(ziel_.topLeft(), anzeige_);
}

void Vorschau::resizeEvent(QResizeEvent*) {
    // a hidden panel gets its resize event only when shown, after the picture was already scaled
    if (size() != berechnet_fuer_) anzeige_berechnen();
}

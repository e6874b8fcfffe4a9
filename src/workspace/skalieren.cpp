#include "workspace/skalieren.h"

#include <cmath>
#include <cstring>
#include <new>
#include <vector>

namespace {

// Where target position i of n reads from along one axis: two source positions and the weight of the second.
struct Stelle {
    int vorn = 0;
    int hinten = 0;
    // float widened to double, exactly
    double gewicht = 0.0;
};

// Source positions for all n target positions over n0 source positions, computed once per axis.
std::vector<Stelle> stellen(int n, int n0) {
    std::vector<Stelle> tabelle(static_cast<std::size_t>(n));
    const float schritt = static_cast<float>(static_cast<double>(n0) / static_cast<double>(n));
    for (int i = 0; i < n; ++i) {
        // formed in double, rounded to float once
        const float s = static_cast<float>((i + 0.5) * static_cast<double>(schritt) - 0.5);
        const float boden = std::floor(s);
        Stelle& st = tabelle[static_cast<std::size_t>(i)];
        if (boden < 0.0f) {
            st = {0, 0, 0.0};
        } else if (static_cast<double>(boden) >= static_cast<double>(n0) - 1.0) {
            st = {n0 - 1, n0 - 1, 0.0};
        } else {
            const int i0 = static_cast<int>(boden);
            // the fraction of a float is exact in float
            const float w = s - boden;
            st = {i0, i0 + 1, static_cast<double>(w)};
        }
    }
    return tabelle;
}

// One channel: across first on both rows, then down; truncated toward zero.
inline std::uint32_t mischen(int a, int b, int c, int d, double wx, double wy) {
    const double oben = a + (b - a) * wx;
    const double unten = c + (d - c) * wx;
    return static_cast<std::uint32_t>(oben + (unten - oben) * wy);
}

// One target row from source rows oben and unten; Pixel is std::uint8_t (channels as the source) or
// std::uint32_t (0xffRRGGBB).
template <int K, class Pixel>
void zeile_mischen(const std::uint8_t* oben, const std::uint8_t* unten, double wy, const Stelle* spalten,
                   const std::ptrdiff_t* vorn, const std::ptrdiff_t* hinten, int breite, Pixel* ziel) {
    for (int x = 0; x < breite; ++x) {
        const double wx = spalten[x].gewicht;
        const std::ptrdiff_t i0 = vorn[x];
        const std::ptrdiff_t i1 = hinten[x];
        std::uint32_t kanal[K];
        for (int k = 0; k < K; ++k)
            kanal[k] = mischen(oben[i0 + k], oben[i1 + k], unten[i0 + k], unten[i1 + k], wx, wy);
        if constexpr (sizeof(Pixel) == 1) {
            for (int k = 0; k < K; ++k)
                ziel[x * K + k] = static_cast<Pixel>(kanal[k]);
        } else if constexpr (K == 1) {
            ziel[x] = 0xff000000u | kanal[0] * 0x010101u;
        } else {
            ziel[x] = 0xff000000u | kanal[0] << 16 | kanal[1] << 8 | kanal[2];
        }
    }
}

// The shared core: visits every target pixel once; zeile(y) gives the start of target row y.
template <class Pixel, class Zeile>
bool skalieren_kern(const PixmapSicht& quelle, int breite, int hoehe, Zeile zeile) {
    try {
        const std::vector<Stelle> spalten = stellen(breite, quelle.breite);
        const std::vector<Stelle> reihen = stellen(hoehe, quelle.hoehe);
        std::vector<std::ptrdiff_t> vorn(static_cast<std::size_t>(breite));
        std::vector<std::ptrdiff_t> hinten(static_cast<std::size_t>(breite));
        for (std::size_t x = 0; x < spalten.size(); ++x) {
            vorn[x] = static_cast<std::ptrdiff_t>(spalten[x].vorn) * quelle.kanaele;
            hinten[x] = static_cast<std::ptrdiff_t>(spalten[x].hinten) * quelle.kanaele;
        }
        for (int y = 0; y < hoehe; ++y) {
            const Stelle& r = reihen[static_cast<std::size_t>(y)];
            const std::uint8_t* oben = quelle.zeile(r.vorn);
            const std::uint8_t* unten = quelle.zeile(r.hinten);
            Pixel* ziel = zeile(y);
            if (quelle.kanaele == 1)
                zeile_mischen<1>(oben, unten, r.gewicht, spalten.data(), vorn.data(), hinten.data(), breite,
                                 ziel);
            else
                zeile_mischen<3>(oben, unten, r.gewicht, spalten.data(), vorn.data(), hinten.data(), breite,
                                 ziel);
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

bool brauchbar(const PixmapSicht& quelle, int breite, int hoehe) {
    return breite > 0 && hoehe > 0 && quelle.daten && quelle.breite > 0 && quelle.hoehe > 0 &&
           (quelle.kanaele == 1 || quelle.kanaele == 3);
}

} // namespace

std::optional<Pixmap> bilinear_skalieren(const PixmapSicht& quelle, int breite, int hoehe) {
    if (!brauchbar(quelle, breite, hoehe)) return std::nullopt;
    std::optional<Pixmap> bild = pixmap_anlegen(breite, hoehe, quelle.kanaele);
    if (!bild) return std::nullopt;
    const Pixmap& b = *bild;
    if (!skalieren_kern<std::uint8_t>(quelle, breite, hoehe, [&b](int y) { return b.zeile(y); }))
        return std::nullopt;
    return bild;
}

QImage bilinear_skalieren_anzeige(const PixmapSicht& quelle, int breite, int hoehe) {
    if (!brauchbar(quelle, breite, hoehe)) return QImage();
    QImage bild(breite, hoehe, QImage::Format_RGB32);
    if (bild.isNull()) return QImage();
    if (!skalieren_kern<std::uint32_t>(quelle, breite, hoehe, [&bild](int y) {
            return reinterpret_cast<std::uint32_t*>(bild.scanLine(y));
        }))
        return QImage();
    return bild;
}

#include "motiv.h"

#include "zufall.h"

#include <algorithm>

namespace {

int begrenzt(std::int64_t v) {
    return static_cast<int>(std::clamp<std::int64_t>(v, 0, 255));
}

// Per-picture constants derived from the seed: base tones, slopes, stripe direction.
struct Werte {
    int grund[3];
    std::int64_t steigung_x[3], steigung_y[3];
    std::int64_t richtung_x, richtung_y;
    bool streifen;

    explicit Werte(const Motiv& m) {
        Zufall z(m.saat ^ 0x5157u);
        for (int c = 0; c < 3; ++c) {
            grund[c] = z.zwischen(0, 255);
            steigung_x[c] = z.zwischen(-2048, 2048);
            steigung_y[c] = z.zwischen(-2048, 2048);
        }
        richtung_x = z.zwischen(-1024, 1024);
        richtung_y = z.zwischen(-1024, 1024);
        streifen = z.mal(1, 2);
    }
};

std::uint64_t streuen(std::uint64_t saat, std::int64_t a, std::int64_t b, int c) {
    return mischen(saat + static_cast<std::uint64_t>(a) * 0x9E3779B97F4A7C15ull +
                   static_cast<std::uint64_t>(b) * 0xC2B2AE3D27D4EB4Full +
                   static_cast<std::uint64_t>(c) * 0x165667B1ull);
}

std::int64_t abrunden(std::int64_t a, std::int64_t b) {
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

int rauschen(const Motiv& m, const Werte& w, int x, int y, int c) {
    const auto h =
        static_cast<int>(streuen(m.saat, x, y, c) % static_cast<std::uint64_t>(2 * m.amplitude + 1));
    return begrenzt(w.grund[c] + h - m.amplitude);
}

// A triangle wave over the plane, so steep slopes stay inside 0..255 without clipping into flat areas.
int verlauf(const Motiv& m, const Werte& w, int x, int y, int c) {
    const std::int64_t t = (2 * w.grund[c] + (w.steigung_x[c] * x + w.steigung_y[c] * y) / 4096) % 510;
    const std::int64_t v = t < 0 ? t + 510 : t;
    const int korn = m.amplitude % 4;
    const auto k =
        static_cast<int>(streuen(m.saat, x, y, c) % static_cast<std::uint64_t>(2 * korn + 1)) - korn;
    return begrenzt((v < 256 ? v : 509 - v) + k);
}

// Stripes at an angle or a chequerboard, each field of a random colour: hard edges in every direction.
int kanten(const Motiv& m, const Werte& w, int x, int y, int c) {
    if (w.streifen) {
        const std::int64_t s = abrunden(w.richtung_x * x + w.richtung_y * y, std::int64_t{m.groesse} * 1024);
        return static_cast<int>(streuen(m.saat, s, 0, c) & 0xFF);
    }
    return static_cast<int>(streuen(m.saat, x / m.groesse, y / m.groesse, c) & 0xFF);
}

// Large blocks of a few tones, no noise: long runs of zero coefficients.
int flach(const Motiv& m, const Werte& w, int x, int y, int c) {
    const auto stufe = static_cast<int>(streuen(m.saat, x / m.groesse, y / m.groesse, c) & 3);
    return begrenzt(w.grund[c] + stufe * 40 - 60);
}

// muster.py: a diagonal ramp with murmur-mixed noise of amp / 256 of the range, over the index of the byte.
int muster(const Motiv& m, int breite, int x, int y, int c) {
    std::uint64_t n =
        (static_cast<std::uint64_t>(y) * static_cast<std::uint64_t>(breite) + static_cast<std::uint64_t>(x)) *
            3 +
        static_cast<std::uint64_t>(c) + (m.saat << 40);
    n ^= n >> 33;
    n *= 0xFF51AFD7ED558CCDull;
    n ^= n >> 33;
    n *= 0xC4CEB9FE1A85EC53ull;
    n ^= n >> 33;
    const int rampe = (x + 2 * y) % 256 * (256 - m.amplitude) / 256;
    return rampe + static_cast<int>(n >> 56) * m.amplitude / 256;
}

int einfach(Inhalt art, const Motiv& m, const Werte& w, int breite, int x, int y, int c) {
    switch (art) {
    case Inhalt::Rauschen:
        return rauschen(m, w, x, y, c);
    case Inhalt::Verlauf:
        return verlauf(m, w, x, y, c);
    case Inhalt::Kanten:
        return kanten(m, w, x, y, c);
    case Inhalt::Flach:
        return flach(m, w, x, y, c);
    case Inhalt::Muster:
    case Inhalt::Mischung:
        break;
    }
    return muster(m, breite, x, y, c);
}

} // namespace

void motiv_zeile(const Motiv& m, int breite, int y, std::uint8_t* rgb) {
    const Werte w(m);
    // inside a tile of a mix, stripes and blocks are an eighth of the tile, so that a tile holds several
    Motiv teil = m;
    teil.groesse = std::max(2, m.groesse / 8);
    for (int x = 0; x < breite; ++x) {
        Inhalt art = m.art;
        if (art == Inhalt::Mischung)
            art = static_cast<Inhalt>(streuen(m.saat, x / m.groesse, y / m.groesse, 7) % 5);
        const Motiv& p = m.art == Inhalt::Mischung ? teil : m;
        for (int c = 0; c < 3; ++c)
            rgb[3 * x + c] = static_cast<std::uint8_t>(einfach(art, p, w, breite, x, y, c));
    }
}

std::string motiv_text(const Motiv& m) {
    const char* namen[] = {"Rauschen", "Verlauf", "Kanten", "Flach", "Muster", "Mischung"};
    std::string t = std::string(namen[static_cast<int>(m.art)]) + " (Saat " + std::to_string(m.saat) +
                    ", Amplitude " + std::to_string(m.amplitude);
    if (m.art == Inhalt::Kanten || m.art == Inhalt::Flach || m.art == Inhalt::Mischung)
        t += ", Größe " + std::to_string(m.groesse);
    return t + ")";
}

#include "workspace/skalieren.h"

#include "platform/faeden.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <new>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define KADRINO_AVX2 1
#endif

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

// The arithmetic of every channel value: across first on both rows, then down, all in double. T is double or
// a vector of two doubles (plain IEEE arithmetic per lane, so every machine gets the same bits); the caller
// truncates toward zero.
template <class T> [[gnu::always_inline]] inline T mischen(T a, T b, T c, T d, T wx, T wy) {
    const T oben = a + (b - a) * wx;
    const T unten = c + (d - c) * wx;
    return oben + (unten - oben) * wy;
}

// Column tables: byte offsets of both source columns and the weight, padded to a multiple of four columns
// (with weight 0 on column 0) so the grey path always works on four.
struct Spalten {
    // RGB columns before this one may read 8 bytes from their first source pixel on
    int sicher = 0;
    std::vector<std::ptrdiff_t> vorn;
    std::vector<std::ptrdiff_t> hinten;
    std::vector<double> gewicht;
};

inline std::uint32_t anzeige_pixel(std::uint32_t r, std::uint32_t g, std::uint32_t b) {
    return 0xff000000u | r << 16 | g << 8 | b;
}

// Four mixed channel values, whatever the platform computed them with.
struct Vier {
    std::uint32_t w[4];
};

#if defined(__SSE2__)

// Two doubles; __m128d is the same kind of vector, so the operators work on it directly.
using Zwei = __m128d;

// The four values a, b, c, d of four lanes (as 32-bit integers) mixed with per-lane weights wx.
[[gnu::always_inline]] inline Vier vier_mischen(__m128i a, __m128i b, __m128i c, __m128i d, Zwei wx_lo,
                                                Zwei wx_hi, Zwei wy) {
    const auto tief = [](__m128i v) { return _mm_cvtepi32_pd(v); };
    const auto hoch = [](__m128i v) { return _mm_cvtepi32_pd(_mm_srli_si128(v, 8)); };
    const Zwei lo = mischen<Zwei>(tief(a), tief(b), tief(c), tief(d), wx_lo, wy);
    const Zwei hi = mischen<Zwei>(hoch(a), hoch(b), hoch(c), hoch(d), wx_hi, wy);
    const __m128i ganz = _mm_unpacklo_epi64(_mm_cvttpd_epi32(lo), _mm_cvttpd_epi32(hi));
    Vier e;
    std::memcpy(e.w, &ganz, sizeof e.w);
    return e;
}

// The 3 bytes at p and the 3 at q as lanes 0 to 2 of two vectors. One 8-byte load fetches both when q follows
// p and sicher says those 8 bytes lie inside the row.
[[gnu::always_inline]] inline void paar_laden(const std::uint8_t* p, const std::uint8_t* q, bool sicher,
                                              __m128i& a, __m128i& b) {
    std::uint64_t acht = 0;
    if (sicher) {
        std::memcpy(&acht, p, 8);
    } else {
        // the last columns: gathered byte by byte, so nothing past the row is read
        const std::uint8_t einzeln[8] = {p[0], p[1], p[2], q[0], q[1], q[2], 0, 0};
        std::memcpy(&acht, einzeln, 8);
    }
    const __m128i null = _mm_setzero_si128();
    const __m128i worte = _mm_unpacklo_epi8(_mm_cvtsi64_si128(static_cast<long long>(acht)), null);
    a = _mm_unpacklo_epi16(worte, null);
    b = _mm_unpacklo_epi16(_mm_srli_si128(worte, 6), null);
}

// One RGB pixel from the source pixels at v and h of both rows.
[[gnu::always_inline]] inline Vier rgb_mischen(const std::uint8_t* oben, const std::uint8_t* unten,
                                               std::ptrdiff_t v, std::ptrdiff_t h, bool sicher, double wx,
                                               Zwei wy) {
    __m128i a, b, c, d;
    paar_laden(oben + v, oben + h, sicher, a, b);
    paar_laden(unten + v, unten + h, sicher, c, d);
    const Zwei w = _mm_set1_pd(wx);
    return vier_mischen(a, b, c, d, w, w, wy);
}

// Four grey pixels from the source columns v[0..3] and h[0..3] of both rows.
[[gnu::always_inline]] inline Vier grau_mischen(const std::uint8_t* oben, const std::uint8_t* unten,
                                                const std::ptrdiff_t* v, const std::ptrdiff_t* h,
                                                const double* wx, Zwei wy) {
    const auto vier = [](const std::uint8_t* z, const std::ptrdiff_t* i) {
        return _mm_setr_epi32(z[i[0]], z[i[1]], z[i[2]], z[i[3]]);
    };
    return vier_mischen(vier(oben, v), vier(oben, h), vier(unten, v), vier(unten, h), _mm_loadu_pd(wx),
                        _mm_loadu_pd(wx + 2), wy);
}

inline Zwei zeilengewicht(double wy) {
    return _mm_set1_pd(wy);
}

#else

// Without SSE2 the same arithmetic one value at a time.
using Zwei = double;

[[gnu::always_inline]] inline std::uint32_t eins_mischen(int a, int b, int c, int d, double wx, double wy) {
    return static_cast<std::uint32_t>(mischen<double>(a, b, c, d, wx, wy));
}

[[gnu::always_inline]] inline Vier rgb_mischen(const std::uint8_t* oben, const std::uint8_t* unten,
                                               std::ptrdiff_t v, std::ptrdiff_t h, bool, double wx,
                                               double wy) {
    Vier e{};
    for (int k = 0; k < 3; ++k)
        e.w[k] = eins_mischen(oben[v + k], oben[h + k], unten[v + k], unten[h + k], wx, wy);
    return e;
}

[[gnu::always_inline]] inline Vier grau_mischen(const std::uint8_t* oben, const std::uint8_t* unten,
                                                const std::ptrdiff_t* v, const std::ptrdiff_t* h,
                                                const double* wx, double wy) {
    Vier e{};
    for (int i = 0; i < 4; ++i)
        e.w[i] = eins_mischen(oben[v[i]], oben[h[i]], unten[v[i]], unten[h[i]], wx[i], wy);
    return e;
}

inline double zeilengewicht(double wy) {
    return wy;
}

#endif

// Stores one mixed pixel: channels as the source, or RGB32.
template <class Pixel> [[gnu::always_inline]] inline void pixel_setzen(const Vier& e, Pixel* ziel, int x) {
    if constexpr (sizeof(Pixel) == 1) {
        ziel[3 * x] = static_cast<std::uint8_t>(e.w[0]);
        ziel[3 * x + 1] = static_cast<std::uint8_t>(e.w[1]);
        ziel[3 * x + 2] = static_cast<std::uint8_t>(e.w[2]);
    } else {
        ziel[x] = anzeige_pixel(e.w[0], e.w[1], e.w[2]);
    }
}

// One RGB target row from source rows oben and unten. Columns from sp.sicher on lie near the row's end;
// before it, a column's right neighbour is the next source pixel or its weight is 0 (and the neighbour
// irrelevant).
template <class Pixel>
void zeile_rgb(const std::uint8_t* oben, const std::uint8_t* unten, double wy, const Spalten& sp, int breite,
               Pixel* ziel) {
    const Zwei vy = zeilengewicht(wy);
    for (int x = 0; x < breite; ++x) {
        const std::size_t i = static_cast<std::size_t>(x);
        pixel_setzen(rgb_mischen(oben, unten, sp.vorn[i], sp.hinten[i], x < sp.sicher, sp.gewicht[i], vy),
                     ziel, x);
    }
}

#if defined(KADRINO_AVX2)

// Whether rows may take the four-lane path; tests switch it off to check the two-lane one.
std::atomic<bool> breit_erlaubt{true};

bool breit_moeglich() {
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2 && breit_erlaubt.load(std::memory_order_relaxed);
}

// The same RGB row with all three channels in one register of four doubles, where the processor has AVX2:
// each lane does the very IEEE operations of the two-lane path (no fused multiply-add), so every byte is the
// same, with half the instructions.
template <class Pixel>
[[gnu::target("avx2")]] void zeile_rgb_breit(const std::uint8_t* oben, const std::uint8_t* unten, double wy,
                                             const Spalten& sp, int breite, Pixel* ziel) {
    using Vier_d = __m256d;
    const Vier_d vy = _mm256_set1_pd(wy);
    for (int x = 0; x < breite; ++x) {
        const std::size_t i = static_cast<std::size_t>(x);
        __m128i a, b, c, d;
        paar_laden(oben + sp.vorn[i], oben + sp.hinten[i], x < sp.sicher, a, b);
        paar_laden(unten + sp.vorn[i], unten + sp.hinten[i], x < sp.sicher, c, d);
        const Vier_d w = _mm256_set1_pd(sp.gewicht[i]);
        // mischen's arithmetic, written out here: a template of AVX vectors outside this function would
        // change the calling convention
        const Vier_d va = _mm256_cvtepi32_pd(a), vb = _mm256_cvtepi32_pd(b);
        const Vier_d vc = _mm256_cvtepi32_pd(c), vd = _mm256_cvtepi32_pd(d);
        const Vier_d hoch = va + (vb - va) * w;
        const Vier_d tief = vc + (vd - vc) * w;
        const Vier_d r = hoch + (tief - hoch) * vy;
        Vier e;
        const __m128i ganz = _mm256_cvttpd_epi32(r);
        std::memcpy(e.w, &ganz, sizeof e.w);
        pixel_setzen(e, ziel, x);
    }
}

#endif

// One grey target row, four target pixels at a time.
template <class Pixel>
void zeile_grau(const std::uint8_t* oben, const std::uint8_t* unten, double wy, const Spalten& sp, int breite,
                Pixel* ziel) {
    const Zwei vy = zeilengewicht(wy);
    for (int x = 0; x < breite; x += 4) {
        const std::size_t i = static_cast<std::size_t>(x);
        const Vier e =
            grau_mischen(oben, unten, sp.vorn.data() + i, sp.hinten.data() + i, sp.gewicht.data() + i, vy);
        const int n = breite - x < 4 ? breite - x : 4;
        for (int j = 0; j < n; ++j) {
            if constexpr (sizeof(Pixel) == 1)
                ziel[x + j] = static_cast<std::uint8_t>(e.w[j]);
            else
                ziel[x + j] = 0xff000000u | e.w[j] * 0x010101u;
        }
    }
}

// One resize: the source, the tables, and where target row y starts (ziel + y * abstand bytes).
struct Skalierauftrag {
    const PixmapSicht* quelle;
    const Spalten* spalten;
    const std::vector<Stelle>* reihen;
    int breite;
    std::uint8_t* ziel;
    std::ptrdiff_t abstand;
};

// Target rows von to bis (exclusive); Pixel is std::uint8_t (channels as the source) or std::uint32_t
// (RGB32).
template <class Pixel> void zeilen(const Skalierauftrag& a, int von, int bis) {
    for (int y = von; y < bis; ++y) {
        const Stelle& r = (*a.reihen)[static_cast<std::size_t>(y)];
        const std::uint8_t* oben = a.quelle->zeile(r.vorn);
        const std::uint8_t* unten = a.quelle->zeile(r.hinten);
        Pixel* ziel = reinterpret_cast<Pixel*>(a.ziel + y * a.abstand);
        if (a.quelle->kanaele == 1) zeile_grau(oben, unten, r.gewicht, *a.spalten, a.breite, ziel);
#if defined(KADRINO_AVX2)
        else if (breit_moeglich())
            zeile_rgb_breit(oben, unten, r.gewicht, *a.spalten, a.breite, ziel);
#endif
        else
            zeile_rgb(oben, unten, r.gewicht, *a.spalten, a.breite, ziel);
    }
}

// Below this many target pixels a second thread costs more than it saves.
constexpr std::int64_t teilen_ab = 1 << 18;

// The most threads one resize uses.
constexpr int hoechstens_faeden = 4;

// How many threads a resize of breite x hoehe target pixels gets: one per core the process may use, up to
// four, and one alone below teilen_ab.
int faeden_fuer(int breite, int hoehe) {
    if (static_cast<std::int64_t>(breite) * hoehe < teilen_ab) return 1;
    const int kerne = rechenkerne();
    return kerne < hoechstens_faeden ? kerne : hoechstens_faeden;
}

// All target rows in bands on faeden threads (the calling one among them): each thread writes its own rows,
// so the result is the same however the rows are shared. Every helper is joined before this returns.
template <class Pixel> void alle_zeilen(const Skalierauftrag& a, int faeden) {
    const int hoehe = static_cast<int>(a.reihen->size());
    int baender = faeden < 1 ? 1 : faeden > hoechstens_faeden ? hoechstens_faeden : faeden;
    if (hoehe < baender) baender = hoehe < 1 ? 1 : hoehe;
    gemeinsam_ausfuehren(baender, [&](int i, const std::atomic<bool>&) {
        zeilen<Pixel>(a, hoehe * i / baender, hoehe * (i + 1) / baender);
        return true;
    });
}

// The tables of both axes, computed once; false when memory runs out.
bool tabellen(const PixmapSicht& quelle, int breite, int hoehe, Spalten& spalten,
              std::vector<Stelle>& reihen) {
    try {
        const std::vector<Stelle> tabelle = stellen(breite, quelle.breite);
        reihen = stellen(hoehe, quelle.hoehe);
        const std::size_t n = (static_cast<std::size_t>(breite) + 3) / 4 * 4;
        spalten.vorn.assign(n, 0);
        spalten.hinten.assign(n, 0);
        spalten.gewicht.assign(n, 0.0);
        for (std::size_t x = 0; x < tabelle.size(); ++x) {
            spalten.vorn[x] = static_cast<std::ptrdiff_t>(tabelle[x].vorn) * quelle.kanaele;
            spalten.hinten[x] = static_cast<std::ptrdiff_t>(tabelle[x].hinten) * quelle.kanaele;
            spalten.gewicht[x] = tabelle[x].gewicht;
            // wherever the right neighbour is not the next pixel, the weight is 0 and its value irrelevant
            if (spalten.vorn[x] + 8 <= static_cast<std::ptrdiff_t>(quelle.breite) * quelle.kanaele)
                spalten.sicher = static_cast<int>(x) + 1;
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

// A display copy in memory of its own: in huge pages where it is large, so filling it costs a few page faults
// instead of one every 4 KiB (about 1 700 for a full-HD canvas). Empty when it cannot be had.
Rgb32Bild anzeige_anlegen(int breite, int hoehe) {
    std::size_t bytes = 0;
    if (breite <= 0 || hoehe <= 0 ||
        __builtin_mul_overflow(static_cast<std::size_t>(breite) * 4, static_cast<std::size_t>(hoehe), &bytes))
        return {};
    Rgb32Bild bild;
    bild.speicher = seiten_anlegen(bytes);
    if (!bild.speicher) return {};
    bild.breite = breite;
    bild.hoehe = hoehe;
    bild.zeilenabstand = std::ptrdiff_t{breite} * 4;
    return bild;
}

bool brauchbar(const PixmapSicht& quelle, int breite, int hoehe) {
    return breite > 0 && hoehe > 0 && quelle.daten && quelle.breite > 0 && quelle.hoehe > 0 &&
           (quelle.kanaele == 1 || quelle.kanaele == 3);
}

} // namespace

// The tables of one resize to RGB32 and the target rows made so far.
struct AnzeigeNachlauf::Plan {
    PixmapSicht quelle;
    Spalten spalten;
    std::vector<Stelle> reihen;
    Rgb32Bild bild;
    int fertig = 0;
};

std::optional<Pixmap> bilinear_skalieren_faeden(const PixmapSicht& quelle, int breite, int hoehe,
                                                int faeden) {
    if (!brauchbar(quelle, breite, hoehe)) return std::nullopt;
    Spalten spalten;
    std::vector<Stelle> reihen;
    if (!tabellen(quelle, breite, hoehe, spalten, reihen)) return std::nullopt;
    std::optional<Pixmap> bild = pixmap_anlegen(breite, hoehe, quelle.kanaele);
    if (!bild) return std::nullopt;
    alle_zeilen<std::uint8_t>(
        Skalierauftrag{&quelle, &spalten, &reihen, breite, bild->zeile(0), bild->zeilenabstand}, faeden);
    return bild;
}

std::optional<Pixmap> bilinear_skalieren(const PixmapSicht& quelle, int breite, int hoehe) {
    return bilinear_skalieren_faeden(quelle, breite, hoehe, faeden_fuer(breite, hoehe));
}

Rgb32Bild bilinear_skalieren_anzeige(const PixmapSicht& quelle, int breite, int hoehe) {
    if (!brauchbar(quelle, breite, hoehe)) return {};
    Spalten spalten;
    std::vector<Stelle> reihen;
    if (!tabellen(quelle, breite, hoehe, spalten, reihen)) return {};
    Rgb32Bild bild = anzeige_anlegen(breite, hoehe);
    if (bild.leer()) return {};
    alle_zeilen<std::uint32_t>(
        Skalierauftrag{&quelle, &spalten, &reihen, breite, bild.zeile(0), bild.zeilenabstand},
        faeden_fuer(breite, hoehe));
    return bild;
}

AnzeigeNachlauf::AnzeigeNachlauf() = default;

AnzeigeNachlauf::~AnzeigeNachlauf() = default;

bool AnzeigeNachlauf::beginnen(const PixmapSicht& quelle, int breite, int hoehe) {
    plan_.reset();
    if (!brauchbar(quelle, breite, hoehe)) return false;
    try {
        plan_ = std::make_unique<Plan>();
    } catch (const std::bad_alloc&) {
        return false;
    }
    plan_->quelle = quelle;
    plan_->bild = anzeige_anlegen(breite, hoehe);
    if (plan_->bild.leer() || !tabellen(quelle, breite, hoehe, plan_->spalten, plan_->reihen)) {
        plan_.reset();
        return false;
    }
    return true;
}

void AnzeigeNachlauf::quellzeilen(int n) {
    if (!plan_) return;
    Plan& p = *plan_;
    const int hoehe = static_cast<int>(p.reihen.size());
    int bis = p.fertig;
    // the rows' source positions never decrease, so the ready rows are a prefix
    while (bis < hoehe && p.reihen[static_cast<std::size_t>(bis)].hinten < n)
        ++bis;
    if (bis == p.fertig) return;
    const Skalierauftrag a{&p.quelle,     &p.spalten,      &p.reihen,
                           p.bild.breite, p.bild.zeile(0), p.bild.zeilenabstand};
    zeilen<std::uint32_t>(a, p.fertig, bis);
    p.fertig = bis;
}

Rgb32Bild AnzeigeNachlauf::ergebnis() {
    if (!plan_ || plan_->fertig < static_cast<int>(plan_->reihen.size())) return {};
    Rgb32Bild bild = std::move(plan_->bild);
    plan_.reset();
    return bild;
}

std::pair<int, int> AnzeigeNachlauf::zielzeilen(int von, int bis) const {
    if (!plan_) return {0, 0};
    const std::vector<Stelle>& r = plan_->reihen;
    // the rows' source positions never decrease, so the rows are a range
    const auto erste =
        std::partition_point(r.begin(), r.end(), [&](const Stelle& s) { return s.vorn < von; });
    const auto ende = std::partition_point(erste, r.end(), [&](const Stelle& s) { return s.hinten < bis; });
    return {static_cast<int>(erste - r.begin()), static_cast<int>(ende - r.begin())};
}

void AnzeigeNachlauf::zeilen_machen(int von, int bis) {
    if (!plan_ || von >= bis) return;
    const Plan& p = *plan_;
    const Skalierauftrag a{&p.quelle,     &p.spalten,      &p.reihen,
                           p.bild.breite, p.bild.zeile(0), p.bild.zeilenabstand};
    zeilen<std::uint32_t>(a, von, bis);
}

void AnzeigeNachlauf::alle_gemacht() {
    if (plan_) plan_->fertig = static_cast<int>(plan_->reihen.size());
}

void skalieren_breit_erlauben(bool erlaubt) {
#if defined(KADRINO_AVX2)
    breit_erlaubt = erlaubt;
#else
    (void)erlaubt;
#endif
}

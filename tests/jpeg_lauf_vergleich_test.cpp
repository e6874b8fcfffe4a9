// The entropy walk against a plain one that reads the data bit by bit and decodes each code by its length, as
// libjpeg's own decoder does: the same MCU states, DC codes and faults at the same MCU, in steps of any size
// and from a state taken midway. On files libjpeg wrote, on random data with a quarter of its bytes 0xFF
// (with restart markers where the walk wants them), cut at every byte of the data, and with bytes broken.

#include "band_hilfen.h"
#include "jpeg/lauf.h"

#include <gtest/gtest.h>
#include <optional>
#include <random>
#include <vector>

namespace {

using band_hilfen::Layout;
using Bytes = std::vector<std::uint8_t>;

bool marker_bei(const Bytes& d, std::size_t p) {
    return d[p] == 0xFF && (p + 1 >= d.size() || d[p + 1] != 0x00);
}

// The data bits from a place on, one at a time: stuffing taken out, zero bits after a marker or the end.
class EinfachLeser {
  public:
    explicit EinfachLeser(const Bytes& d) : d_(d) {}

    bool laden(BitStelle s) {
        bytes_.clear();
        stellen_.clear();
        b_ = 0;
        if (s.byte > d_.size() || s.bit < 0 || s.bit > 7) return false;
        std::size_t p = s.byte;
        for (; p < d_.size() && !marker_bei(d_, p); p += d_[p] == 0xFF ? 2 : 1) {
            bytes_.push_back(d_[p]);
            stellen_.push_back(p);
        }
        halt_ = p;
        if (bytes_.empty() && s.bit > 0) return false;
        b_ = static_cast<std::size_t>(s.bit);
        return true;
    }
    std::uint32_t bits(int n) {
        std::uint32_t v = 0;
        for (int i = 0; i < n; ++i, ++b_)
            v = v << 1 | (b_ < 8 * bytes_.size() ? bytes_[b_ / 8] >> (7 - b_ % 8) & 1u : 0u);
        return v;
    }
    bool ueberlaufen() const { return b_ > 8 * bytes_.size(); }
    // meaningful while not ueberlaufen
    BitStelle stelle() const {
        if (b_ >= 8 * bytes_.size()) return BitStelle{halt_, 0};
        return BitStelle{stellen_[b_ / 8], static_cast<int>(b_ % 8)};
    }
    std::size_t b_ = 0;

  private:
    const Bytes& d_;
    Bytes bytes_;
    std::vector<std::size_t> stellen_;
    std::size_t halt_ = 0;
};

// The walk the plain way, MCU by MCU.
class EinfachLauf {
  public:
    EinfachLauf(const JpegAufbau& a, const Bytes& d, const MkuZustand& z, std::int64_t mcu)
        : a_(a), d_(d), l_(d), mcu_(mcu), restart_vor_(mcu), praediktor_(z.praediktor) {
        gestoppt_ = !l_.laden(z.stelle);
    }

    bool mcus(std::int64_t n) {
        for (std::int64_t i = 0; i < n; ++i)
            if (!mcu_lesen(nullptr)) return false;
        return true;
    }
    bool mcu_lesen(std::array<DcCode, 4>* dc) {
        if (gestoppt_ || mcu_ >= alle() || (restart_faellig() && !restart_lesen()) || !bloecke_lesen(dc)) {
            gestoppt_ = true;
            return false;
        }
        ++mcu_;
        return true;
    }
    MkuZustand zustand() {
        if (!gestoppt_ && restart_faellig() && mcu_ < alle() && !restart_lesen()) gestoppt_ = true;
        return MkuZustand{l_.stelle(), praediktor_};
    }
    std::int64_t mcu() const { return mcu_; }
    bool gestoppt() const { return gestoppt_; }
    const EinfachLeser& leser() const { return l_; }

  private:
    std::int64_t alle() const { return static_cast<std::int64_t>(a_.mcus_pro_zeile) * a_.mcu_zeilen; }
    bool restart_faellig() const {
        return a_.restart > 0 && mcu_ > 0 && mcu_ % a_.restart == 0 && restart_vor_ != mcu_;
    }
    bool restart_lesen() {
        if (l_.ueberlaufen()) return false;
        const BitStelle s = l_.stelle();
        const std::size_t p = s.byte + (s.bit == 0 ? 0 : d_[s.byte] == 0xFF ? 2 : 1);
        const auto nummer = static_cast<std::uint8_t>(0xD0 + ((mcu_ / a_.restart - 1) & 7));
        if (p + 1 >= d_.size() || d_[p] != 0xFF || d_[p + 1] != nummer) return false;
        if (!l_.laden(BitStelle{p + 2, 0})) gestoppt_ = true;
        praediktor_.fill(0);
        restart_vor_ = mcu_;
        return !gestoppt_;
    }
    // a code not in the table takes no bits
    int symbol(const HuffTabelle& t) {
        const std::size_t vorher = l_.b_;
        std::int32_t code = 0;
        for (std::size_t laenge = 1; laenge <= 16; ++laenge) {
            code = code << 1 | static_cast<std::int32_t>(l_.bits(1));
            if (code <= t.groesster[laenge])
                return t.werte[static_cast<std::size_t>((code + t.versatz[laenge]) & 0xFF)];
        }
        l_.b_ = vorher;
        return -1;
    }
    bool bloecke_lesen(std::array<DcCode, 4>* dc) {
        for (std::size_t c = 0; c < static_cast<std::size_t>(a_.komponenten); ++c) {
            const ScanKomponente& k = a_.scan[c];
            for (int b = 0; b < k.bloecke; ++b) {
                const BitStelle anfang = l_.stelle();
                const int s = symbol(a_.dc_tabellen[static_cast<std::size_t>(k.dc)]);
                if (s < 0) return false;
                const auto roh = static_cast<int>(l_.bits(s));
                const int differenz = s == 0 ? 0 : roh < 1 << (s - 1) ? roh - (1 << s) + 1 : roh;
                praediktor_[c] += differenz;
                if (dc && b == 0) (*dc)[c] = DcCode{anfang, l_.stelle(), differenz};
                for (int i = 1; i < 64;) {
                    const int sym = symbol(a_.ac_tabellen[static_cast<std::size_t>(k.ac)]);
                    if (sym < 0) return false;
                    const int r = sym >> 4, z = sym & 15;
                    if (z == 0 && r != 15) break;
                    l_.bits(z);
                    i += z == 0 ? 16 : r + 1;
                }
            }
        }
        return !l_.ueberlaufen();
    }

    const JpegAufbau& a_;
    const Bytes& d_;
    EinfachLeser l_;
    bool gestoppt_ = false;
    std::int64_t mcu_ = 0;
    std::int64_t restart_vor_ = 0;
    std::array<std::int64_t, 4> praediktor_{};
};

// The states of both walks; a position only while the plain one has not read past the data (then the walk's
// position means nothing).
void zustaende_gleich(EntropieLauf& lauf, EinfachLauf& einfach) {
    const MkuZustand z = lauf.zustand();
    const MkuZustand e = einfach.zustand();
    ASSERT_EQ(lauf.gestoppt(), einfach.gestoppt());
    EXPECT_EQ(z.praediktor, e.praediktor);
    if (!einfach.leser().ueberlaufen()) {
        EXPECT_EQ(z.stelle, e.stelle) << z.stelle.byte << "." << z.stelle.bit;
    }
}

// Both walks over d in random steps (single MCUs with their DC codes, runs of MCUs, states in between, once a
// new start from a state taken midway) up to the end or a fault: the same at every step.
void vergleichen(const JpegAufbau& a, const Bytes& d, std::mt19937& zufall) {
    EntropieLauf lauf(a, d.data(), d.size());
    EinfachLauf einfach(a, d, MkuZustand{BitStelle{a.scan_anfang, 0}, {}}, 0);
    const std::int64_t alle = static_cast<std::int64_t>(a.mcus_pro_zeile) * a.mcu_zeilen;
    std::optional<EntropieLauf> neu;
    std::optional<EinfachLauf> einfach_neu;
    const std::int64_t neustart = std::uniform_int_distribution<std::int64_t>(0, alle)(zufall);
    for (bool gut = true; gut;) {
        EntropieLauf& l = neu ? *neu : lauf;
        EinfachLauf& e = einfach_neu ? *einfach_neu : einfach;
        const auto was = zufall() % 4;
        if (was == 0) {
            std::array<DcCode, 4> dc{}, dc_einfach{};
            gut = l.mcu_mit_dc(dc);
            ASSERT_EQ(gut, e.mcu_lesen(&dc_einfach)) << "MCU " << e.mcu();
            for (int c = 0; gut && c < a.komponenten; ++c) {
                const auto i = static_cast<std::size_t>(c);
                EXPECT_EQ(dc[i].anfang, dc_einfach[i].anfang);
                EXPECT_EQ(dc[i].ende, dc_einfach[i].ende);
                EXPECT_EQ(dc[i].differenz, dc_einfach[i].differenz);
            }
        } else {
            const auto n = static_cast<std::int64_t>(zufall() % (was == 1 ? 2 : 9));
            gut = l.mcus(n);
            ASSERT_EQ(gut, e.mcus(n)) << "MCU " << e.mcu();
        }
        ASSERT_EQ(l.mcu(), e.mcu());
        if (!gut || zufall() % 3 == 0) zustaende_gleich(l, e);
        if (gut && !neu && l.mcu() >= neustart) {
            const MkuZustand z = l.zustand();
            zustaende_gleich(l, e);
            neu.emplace(a, d.data(), d.size(), z, l.mcu());
            einfach_neu.emplace(a, d, e.zustand(), e.mcu());
        }
        if (gut && l.mcu() == alle) {
            EXPECT_FALSE(l.mcus(1)) << "a walk past the last MCU";
            break;
        }
    }
}

JpegAufbau aufbau(const Bytes& d) {
    const std::optional<JpegAufbau> a = aufbau_lesen(d.data(), d.size());
    EXPECT_TRUE(a);
    return a ? *a : JpegAufbau{};
}

Bytes bytes(const QByteArray& q) {
    return Bytes(q.begin(), q.end());
}

// Random stuffed bytes, a quarter of them 0xFF.
void zufallsbytes(Bytes& d, std::size_t n, std::mt19937& zufall) {
    for (std::size_t i = 0; i < n; ++i) {
        const auto b = static_cast<std::uint8_t>(zufall() % 4 == 0 ? 0xFF : zufall() % 256);
        d.push_back(b);
        if (b == 0xFF) d.push_back(0x00);
    }
}

// The bytes up to the one that holds s's bit (with its stuffing), s's own bits there kept.
std::size_t bis_zum_byte(const Bytes& d, BitStelle s) {
    return s.byte + (s.bit == 0 ? 0 : d[s.byte] == 0xFF ? 2 : 1);
}

// The header of kopf with random data for its scan, each MCU's drawn anew until its codes are all in the
// tables (random bits full of ones hit the codes no table has); a restart marker right after each interval's
// last MCU, the end marker after the last one. None when an MCU finds no such data.
std::optional<Bytes> zufallsscan(const Bytes& kopf, const JpegAufbau& a, std::mt19937& zufall) {
    Bytes d(kopf.begin(), kopf.begin() + static_cast<std::ptrdiff_t>(a.scan_anfang));
    const std::int64_t alle = static_cast<std::int64_t>(a.mcus_pro_zeile) * a.mcu_zeilen;
    BitStelle bei{a.scan_anfang, 0};
    for (std::int64_t m = 0; m < alle; ++m) {
        if (m > 0 && a.restart > 0 && m % a.restart == 0) {
            d.resize(bis_zum_byte(d, bei));
            d.insert(d.end(), {0xFF, static_cast<std::uint8_t>(0xD0 + ((m / a.restart - 1) & 7))});
            bei = BitStelle{d.size(), 0};
        }
        const std::size_t behalten = bis_zum_byte(d, bei);
        bool gut = false;
        for (int versuch = 0; versuch < 200 && !gut; ++versuch) {
            d.resize(behalten);
            zufallsbytes(d, 1500, zufall);
            EinfachLauf e(a, d, MkuZustand{bei, {}}, m);
            gut = e.mcus(1);
            if (gut) bei = e.leser().stelle();
        }
        if (!gut) return std::nullopt;
    }
    d.resize(bis_zum_byte(d, bei));
    d.insert(d.end(), {0xFF, 0xD9});
    return d;
}

// The data cut after every byte, bare and with the end marker after the cut.
void jeden_schnitt_vergleichen(const Bytes& d, const JpegAufbau& a, std::mt19937& zufall) {
    for (std::size_t n = a.scan_anfang; n < d.size(); ++n) {
        SCOPED_TRACE(n);
        Bytes teil(d.begin(), d.begin() + static_cast<std::ptrdiff_t>(n));
        vergleichen(a, teil, zufall);
        teil.insert(teil.end(), {0xFF, 0xD9});
        vergleichen(a, teil, zufall);
        // one cut that differs is told; the next ones would tell the same
        if (::testing::Test::HasFailure()) return;
    }
}

// Bytes of the data broken: any value, a 0xFF (stuffed or not), a restart marker of any number.
void gebrochen_vergleichen(const Bytes& d, const JpegAufbau& a, int faelle, std::mt19937& zufall) {
    for (int fall = 0; fall < faelle; ++fall) {
        SCOPED_TRACE(fall);
        Bytes kaputt = d;
        for (int i = 0, n = 1 + static_cast<int>(zufall() % 3); i < n; ++i) {
            const std::size_t p = a.scan_anfang + zufall() % (d.size() - a.scan_anfang);
            switch (zufall() % 4) {
            case 0:
                kaputt[p] = static_cast<std::uint8_t>(zufall());
                break;
            case 1:
                kaputt[p] = 0xFF;
                break;
            case 2:
                kaputt.insert(kaputt.begin() + static_cast<std::ptrdiff_t>(p), {0xFF, 0x00});
                break;
            default:
                kaputt.insert(kaputt.begin() + static_cast<std::ptrdiff_t>(p),
                              {0xFF, static_cast<std::uint8_t>(0xD0 + zufall() % 8)});
            }
        }
        vergleichen(a, kaputt, zufall);
        if (::testing::Test::HasFailure()) return;
    }
}

const Layout layouts[] = {
    {40, 24, 1, 1, 1, 0, false, 95}, {33, 40, 3, 1, 1, 0, false, 100}, {71, 30, 3, 2, 1, 0, false, 92},
    {50, 47, 3, 1, 2, 0, false, 75}, {97, 83, 3, 2, 2, 0, false, 90},  {97, 83, 3, 2, 2, 1, true, 98},
    {64, 40, 3, 2, 1, 4, false, 95}, {40, 40, 1, 1, 1, 3, false, 100}, {48, 48, 3, 2, 2, 1, false, 50},
};

// Files libjpeg wrote, whole and with bytes broken.
TEST(LaufVergleich, DateienVonLibjpeg) {
    std::mt19937 zufall(20261218);
    for (const Layout& l : layouts) {
        SCOPED_TRACE(::testing::Message() << l.b << "x" << l.h << " " << l.komponenten << " " << l.h_faktor
                                          << "x" << l.v_faktor << " rst " << l.restart);
        const Bytes d = bytes(band_hilfen::jpeg_bauen(l));
        const JpegAufbau a = aufbau(d);
        for (int i = 0; i < 4; ++i)
            vergleichen(a, d, zufall);
        gebrochen_vergleichen(d, a, 150, zufall);
    }
}

// Random data full of 0xFF, with restart markers where the header wants them: whole, with bytes broken, and
// for two layouts cut after every byte.
TEST(LaufVergleich, ZufallsdatenVollerFF) {
    std::mt19937 zufall(1812);
    for (const Layout& l : layouts) {
        SCOPED_TRACE(::testing::Message() << l.b << "x" << l.h << " rst " << l.restart);
        const Bytes kopf = bytes(band_hilfen::jpeg_bauen(l));
        const JpegAufbau a = aufbau(kopf);
        int gebaut = 0;
        for (int versuch = 0; versuch < 40 && gebaut < 3; ++versuch) {
            const std::optional<Bytes> d = zufallsscan(kopf, a, zufall);
            if (!d) continue;
            ++gebaut;
            vergleichen(a, *d, zufall);
            gebrochen_vergleichen(*d, a, 40, zufall);
        }
        EXPECT_GT(gebaut, 0);
    }
}

TEST(LaufVergleich, JederSchnitt) {
    std::mt19937 zufall(77);
    for (const Layout& l : {Layout{32, 16, 3, 2, 2, 0, false, 100}, Layout{64, 8, 1, 1, 1, 1, false, 100}}) {
        const Bytes kopf = bytes(band_hilfen::jpeg_bauen(l));
        const JpegAufbau a = aufbau(kopf);
        jeden_schnitt_vergleichen(kopf, a, zufall);
        std::optional<Bytes> d;
        for (int versuch = 0; versuch < 40 && !d; ++versuch)
            d = zufallsscan(kopf, a, zufall);
        ASSERT_TRUE(d);
        jeden_schnitt_vergleichen(*d, a, zufall);
    }
}

} // namespace

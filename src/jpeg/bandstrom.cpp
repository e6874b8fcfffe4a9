#include "jpeg/bandstrom.h"

#include "jpeg/dc_ergaenzen.h"

#include <algorithm>
#include <chrono>

namespace {

const std::uint8_t ende_marker[2] = {0xFF, 0xD9};

// Whether the bytes [anfang, ende) end in a stuffed 0xFF.
bool endet_mit_ff(const std::uint8_t* anfang, const std::uint8_t* ende) {
    return ende - anfang >= 2 && ende[-2] == 0xFF && ende[-1] == 0x00;
}

} // namespace

BandStrom::BandStrom(const JpegAufbau& aufbau, const std::uint8_t* daten, std::size_t groesse,
                     std::size_t stueck)
    : a_(aufbau), daten_(daten), groesse_(groesse), stueck_(std::max<std::size_t>(stueck, 1)) {}

bool BandStrom::beginnen(int hoehe, const MkuZustand& z, std::int64_t mcu) {
    kopf_ = band_kopf(a_, daten_, hoehe);
    // room for a piece with every byte stuffed, the bits waiting and a marker, and before the first piece for
    // the band's first MCU at its longest (ten blocks of 64 codes of 26 bits, stuffed), so nothing is
    // allocated while libjpeg reads
    puffer_.resize(2 * stueck_ + 2 * 10 * 64 * 26 / 8 + 64);
    schreiber_ = BitSchreiber(puffer_.data(), puffer_.data() + puffer_.size() - 2);
    uebergeben_ = false;
    verschiebung_ = a_.restart > 0 ? static_cast<int>((mcu / a_.restart) & 7) : 0;
    intervall_ende_.reset();
    stufe_ = Stufe::Kopf;
    const bool null =
        std::all_of(z.praediktor.begin(), z.praediktor.end(), [](std::int64_t p) { return p == 0; });
    // after a restart marker the codes are the file's own: copied as they are, on a byte boundary
    if (null) {
        weiter_ = z.stelle;
        return true;
    }
    const std::optional<std::array<std::uint16_t, 4>> fehlend =
        fehlende_kategorien(a_, daten_, groesse_, z, mcu);
    if (!fehlend) return false;
    if (std::all_of(fehlend->begin(), fehlend->end(), [](std::uint16_t m) { return m == 0; }))
        return band_anfang(a_, daten_, groesse_, z, mcu, schreiber_, weiter_);
    return eigene_tabellen(*fehlend) && band_anfang(a_, dc_, daten_, groesse_, z, mcu, schreiber_, weiter_);
}

bool BandStrom::eigene_tabellen(const std::array<std::uint16_t, 4>& fehlend) {
    for (std::size_t slot = 0; slot < dc_.size(); ++slot) {
        const HuffTabelle& t = a_.dc_tabellen[slot];
        if (fehlend[slot] == 0) {
            // only the codes are written with, no lookups needed
            dc_[slot].code = t.code;
            dc_[slot].laenge = t.laenge;
            continue;
        }
        std::optional<DcErgaenzung> e = dc_ergaenzen(t, static_cast<int>(slot), fehlend[slot]);
        if (!e || !vor_scan_einfuegen(kopf_, a_.komponenten, e->segment)) return false;
        dc_[slot] = std::move(e->tabelle);
    }
    return true;
}

std::size_t BandStrom::stueck_ende(std::size_t von) const {
    std::size_t bis = von + std::min(stueck_, groesse_ - std::min(von, groesse_));
    // never between a 0xFF and its stuffing zero
    if (bis > von && bis < groesse_ && ist_stopfnull(daten_, bis)) ++bis;
    return bis;
}

bool stopp_gueltig(const std::uint8_t* daten, std::size_t groesse, const Kopie& k, BitStelle bis) {
    if (k.vollstaendig) return k.ende == bis;
    return k.ende.bit == 0 && k.ende.byte <= bis.byte &&
           (k.ende.byte == groesse || ist_marker(daten, groesse, k.ende.byte));
}

BandStrom::Teil BandStrom::bits_geben() {
    // the buffer is free again once libjpeg asks for more; before the first piece it holds the band's start
    if (uebergeben_) schreiber_.ziel(puffer_.data(), puffer_.data() + puffer_.size() - 2);
    uebergeben_ = true;
    BitStelle bis{stueck_ende(weiter_.byte), 0};
    const bool am_intervall_ende =
        intervall_ende_ && (intervall_ende_->byte < bis.byte || *intervall_ende_ == bis);
    if (am_intervall_ende) bis = *intervall_ende_;
    const Kopie k = schreiber_.kopieren(daten_, groesse_, weiter_, bis);
    ++stuecke_;
    const auto vorher = std::chrono::steady_clock::now();
    const bool gestimmt = stopp_gueltig(daten_, groesse_, k, bis);
    pruef_ns_ +=
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - vorher)
            .count();
    if (!gestimmt || !schreiber_.gut()) {
        // the band is lost: no more of its data, libjpeg ends at the marker
        gut_ = false;
        stufe_ = Stufe::Ende;
        return Teil{ende_marker, 2};
    }
    weiter_ = k.ende;
    std::uint8_t* z = schreiber_.stelle();
    if (am_intervall_ende && k.vollstaendig) {
        // the file's padding is skipped; the next piece starts at the marker and renumbers it
        schreiber_.mit_einsen_auffuellen();
        weiter_ = BitStelle{bis.byte + (bis.bit > 0 ? gestopft_breit(daten_, bis.byte) : 0), 0};
        intervall_ende_.reset();
        return Teil{puffer_.data(), static_cast<std::size_t>(schreiber_.stelle() - puffer_.data())};
    }
    if (k.vollstaendig && k.ende.byte < groesse_)
        return Teil{puffer_.data(), static_cast<std::size_t>(z - puffer_.data())};
    // a marker or the data's end: padded as an encoder pads
    const int aufgefuellt = schreiber_.mit_einsen_auffuellen();
    z = schreiber_.stelle();
    const std::size_t m = k.ende.byte;
    if (a_.restart > 0 && m + 1 < groesse_ && ist_restart(daten_[m + 1])) {
        // a restart marker, numbered as from the band's start; the copy goes on after it
        *z++ = 0xFF;
        *z++ = static_cast<std::uint8_t>(0xD0 | ((daten_[m + 1] - 0xD0 - verschiebung_) & 7));
        weiter_ = BitStelle{m + 2, 0};
    } else {
        stufe_ = Stufe::Rest;
        // The copy ends with the file's own padding bits, and this padding follows them: together they may
        // fill the last byte with ones that no code needs, but only where this padding added any (the file's
        // own is less than a byte). Whether the file's last byte is all ones too does not matter.
        einsbyte_am_ende_ = endet_mit_ff(puffer_.data(), z) && aufgefuellt > 0;
    }
    return Teil{puffer_.data(), static_cast<std::size_t>(z - puffer_.data())};
}

BandStrom::Teil BandStrom::naechstes() {
    for (;;) {
        switch (stufe_) {
        case Stufe::Kopf:
            stufe_ = Stufe::Bits;
            return Teil{kopf_.data(), kopf_.size()};
        case Stufe::Bits: {
            const Teil t = bits_geben();
            if (t.anzahl > 0) return t;
            continue;
        }
        case Stufe::Rest:
            stufe_ = Stufe::Ende;
            if (weiter_.byte < groesse_) return Teil{daten_ + weiter_.byte, groesse_ - weiter_.byte};
            continue;
        case Stufe::Ende:
            return Teil{ende_marker, 2};
        }
    }
}

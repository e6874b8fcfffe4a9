/*
 * Turns a seed into the full description of a test file and describes such a file in words. All
 * random choices come from one generator started with the seed, so the same seed gives the same
 * file again and the seed's hex form can serve as the name. The fixed files bypass the generator
 * and fill in the same record by hand. The long text identifies a single file, while the short
 * kinds leave out details so that many files share one count.
 */
#include "fall.h"

#include "zufall.h"

#include <cmath>
#include <cstdio>

namespace {

const char* abtastung_text(Abtastung a) {
    // Indexed by the enum's value, so the names must keep the order of Abtastung.
    const char* namen[] = {"grau", "4:4:4", "4:2:2", "4:4:0", "4:2:0"};
    return namen[static_cast<int>(a)];
}

std::string neustart_text(const Fall& f) {
    const std::string art = neustart_art(f);
    return f.neustart == Neustart::JeMcus ? "RST/" + std::to_string(f.neustart_mcus) + " MCUs" : art;
}

Motiv motiv_ziehen(Zufall& z) {
    Motiv m;
    m.art = static_cast<Inhalt>(z.zwischen(0, 5));
    // Drawn for every kind, even where the Muster case replaces seed and amplitude below. The
    // order of the draws is part of what a seed means: adding, removing or moving one changes the
    // files of seeds already printed.
    m.saat = z.roh();
    m.amplitude = static_cast<int>(z.log_gleich(1, 129));
    switch (m.art) {
    case Inhalt::Kanten:
        m.groesse = static_cast<int>(z.log_gleich(2, 257));
        break;
    case Inhalt::Flach:
        m.groesse = static_cast<int>(z.log_gleich(64, 2049));
        break;
    case Inhalt::Mischung:
        m.groesse = static_cast<int>(z.log_gleich(64, 1025));
        break;
    case Inhalt::Muster:
        // muster.py's own seeds and amplitudes
        m.saat = static_cast<std::uint64_t>(z.zwischen(0, 999));
        m.amplitude = static_cast<int>(z.log_gleich(1, 65));
        break;
    case Inhalt::Rauschen:
    case Inhalt::Verlauf:
        break;
    }
    return m;
}

char hex_ziffer(unsigned v) {
    return static_cast<char>(v < 10 ? '0' + v : 'a' + v - 10);
}

std::string hex(std::uint64_t v) {
    std::string s = "0x";
    // From the top four bits down, always 16 digits: 255 becomes 0x00000000000000ff.
    for (int i = 60; i >= 0; i -= 4)
        s += hex_ziffer(static_cast<unsigned>(v >> i) & 15u);
    return s;
}

} // namespace

Fall fall_ziehen(std::uint64_t saat) {
    Zufall z(saat);
    Fall f;
    f.name = hex(saat);
    f.saat = saat;
    const double pixel = z.log_gleich(1e6, 24e6);
    const double seiten = z.log_gleich(0.25, 4.0);
    // Width from area times ratio, height from area over width: 12 million pixels at ratio 3 give
    // sqrt(36e6) = 6000 by 2000. Dividing by the rounded width keeps the area close to the drawn
    // one.
    f.breite = std::max(1, static_cast<int>(std::lround(std::sqrt(pixel * seiten))));
    f.hoehe = std::max(1, static_cast<int>(std::lround(pixel / f.breite)));
    f.abtastung = static_cast<Abtastung>(z.zwischen(0, 4));
    f.qualitaet = z.zwischen(50, 100);
    f.optimiert = z.mal(1, 2);
    // half without restart markers: there a band's start needs the walk and the bit copy, where the faults
    // are
    const int rst = z.zwischen(0, 3);
    // 0 and 1 mean no markers, 2 one per MCU row, 3 an interval in MCUs, which is drawn only in
    // that case.
    f.neustart = rst < 2 ? Neustart::Keine : rst == 2 ? Neustart::JeZeile : Neustart::JeMcus;
    if (f.neustart == Neustart::JeMcus) f.neustart_mcus = static_cast<int>(z.log_gleich(1, 2000));
    f.motiv = motiv_ziehen(z);
    if (z.mal(1, 6)) {
        f.schaden = z.mal(1, 2) ? Schaden::Abgeschnitten : Schaden::AbgeschnittenMitEnde;
        // At least 800 thousandths stay, so the cut falls in the last fifth of the entropy data.
        f.schnitt_promille = z.zwischen(800, 999);
    }
    return f;
}

std::vector<Fall> feste_faelle() {
    const struct {
        int breite, hoehe, saat;
        Abtastung abtastung;
    } muster[] = {
        {1024, 768, 5, Abtastung::V444},   {1024, 768, 7, Abtastung::V444},
        {1600, 1200, 11, Abtastung::V422}, {1600, 1200, 5, Abtastung::V420},
        {1600, 1200, 59, Abtastung::Grau},
    };
    std::vector<Fall> faelle;
    for (const auto& m : muster) {
        Fall f;
        // The size before push_back numbers the files from 1, in the name and in the seed alike.
        f.name = "fest" + std::to_string(faelle.size() + 1);
        f.saat = faelle.size() + 1;
        f.breite = m.breite;
        f.hoehe = m.hoehe;
        f.abtastung = m.abtastung;
        f.qualitaet = 95;
        f.motiv = Motiv{Inhalt::Muster, static_cast<std::uint64_t>(m.saat), 16, 0};
        faelle.push_back(f);
    }
    return faelle;
}

std::string fall_text(const Fall& f) {
    std::string t = std::to_string(f.breite) + "x" + std::to_string(f.hoehe) + " " +
                    abtastung_text(f.abtastung) + " q" + std::to_string(f.qualitaet) +
                    (f.optimiert ? " optimiert " : " Standardtabellen ") + neustart_text(f) + ", " +
                    motiv_text(f.motiv);
    if (f.schaden != Schaden::Keiner) {
        char schnitt[64];
        // Thousandths shown as percent: 931 prints as 93.1 %.
        std::snprintf(schnitt, sizeof schnitt, ", abgeschnitten bei %.1f %%%s", f.schnitt_promille / 10.0,
                      f.schaden == Schaden::AbgeschnittenMitEnde ? " mit FF D9" : " ohne FF D9");
        t += schnitt;
    }
    return t;
}

std::string fall_art(const Fall& f) {
    return std::string(abtastung_text(f.abtastung)) + ", " + neustart_art(f) +
           (f.schaden == Schaden::Keiner ? ", heil" : ", beschädigt");
}

std::string neustart_art(const Fall& f) {
    switch (f.neustart) {
    case Neustart::Keine:
        return "ohne RST";
    case Neustart::JeZeile:
        return "RST/Zeile";
    // Leaves the switch for the common return; the interval itself is dropped, so all interval
    // lengths count as one kind.
    case Neustart::JeMcus:
        break;
    }
    return "RST/n";
}

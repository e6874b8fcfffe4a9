/*
 * Compresses a generated picture to a JPEG in memory and, for a damaged case, shortens the
 * finished bytes. The picture is made row by row while libjpeg consumes it, so it never exists as
 * a whole. Damage comes last because the cut is measured on the entropy data, whose start is found
 * by walking the segments.
 */
#include "jpeg_erzeugen.h"

#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>
#include <memory>

namespace {

// cjpeg's settings (jpeg_set_defaults, jpeg_set_quality(q, TRUE)) with f's sampling, tables and restarts.
void einstellen(jpeg_compress_struct& info, const Fall& f) {
    info.image_width = static_cast<JDIMENSION>(f.breite);
    info.image_height = static_cast<JDIMENSION>(f.hoehe);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // Needs in_color_space set beforehand, and overwrites quality, sampling and restart settings,
    // so those follow it.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, f.qualitaet, TRUE);
    // One row per value of Abtastung, horizontal then vertical. Only the first component is
    // changed; with the others at 1x1, {2, 1} gives 4:2:2.
    const int faktoren[][2] = {{1, 1}, {1, 1}, {2, 1}, {1, 2}, {2, 2}};
    // Sets the components up again, so it has to come before the sampling factors.
    if (f.abtastung == Abtastung::Grau) jpeg_set_colorspace(&info, JCS_GRAYSCALE);
    info.comp_info[0].h_samp_factor = faktoren[static_cast<int>(f.abtastung)][0];
    info.comp_info[0].v_samp_factor = faktoren[static_cast<int>(f.abtastung)][1];
    info.optimize_coding = f.optimiert ? TRUE : FALSE;
    if (f.neustart == Neustart::JeZeile) info.restart_in_rows = 1;
    if (f.neustart == Neustart::JeMcus) info.restart_interval = static_cast<unsigned>(f.neustart_mcus);
}

// Where the entropy-coded data starts: behind the start-of-scan segment; 0 when there is none.
std::size_t scan_anfang(const std::vector<std::uint8_t>& j) {
    // Starts behind the two-byte start-of-image marker, which has no length field.
    std::size_t p = 2;
    while (p + 4 <= j.size() && j[p] == 0xFF) {
        const std::size_t laenge = static_cast<std::size_t>(j[p + 2] << 8 | j[p + 3]);
        if (j[p + 1] == 0xDA) return p + 2 + laenge;
        // The length counts its own two bytes but not the marker: a segment at 2 with length 16 is
        // followed by one at 20.
        p += 2 + laenge;
    }
    return 0;
}

// Cuts the entropy data (which ends before the final FF D9) at f's point, then appends an end marker or not.
void beschaedigen(std::vector<std::uint8_t>& j, const Fall& f) {
    const std::size_t anfang = scan_anfang(j);
    if (anfang == 0 || j.size() < anfang + 2) return;
    const std::size_t laenge = j.size() - 2 - anfang;
    // With the data starting at 600 in 10602 bytes, laenge is 10000; 931 thousandths keep 9310 of
    // them, 9910 bytes in all. The old end marker always goes too.
    j.resize(anfang + laenge * static_cast<std::size_t>(f.schnitt_promille) / 1000);
    if (f.schaden == Schaden::AbgeschnittenMitEnde) {
        j.push_back(0xFF);
        j.push_back(0xD9);
    }
}

} // namespace

std::vector<std::uint8_t> jpeg_erzeugen(const Fall& f) {
    jpeg_compress_struct info{};
    jpeg_error_mgr fehler{};
    info.err = jpeg_std_error(&fehler);
    jpeg_create_compress(&info);
    unsigned char* daten = nullptr;
    unsigned long groesse = 0;
    jpeg_mem_dest(&info, &daten, &groesse);
    einstellen(info, f);
    jpeg_start_compress(&info, TRUE);
    std::vector<std::uint8_t> zeile(static_cast<std::size_t>(f.breite) * 3);
    JSAMPROW z = zeile.data();
    // jpeg_write_scanlines advances next_scanline, which is both the loop counter and the row to
    // draw.
    while (info.next_scanline < info.image_height) {
        motiv_zeile(f.motiv, f.breite, static_cast<int>(info.next_scanline), zeile.data());
        jpeg_write_scanlines(&info, &z, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // The buffer came from libjpeg's malloc and outlives the compressor; the guard frees it even
    // if the copy below throws.
    const std::unique_ptr<unsigned char, decltype(&std::free)> frei(daten, &std::free);
    std::vector<std::uint8_t> j(daten, daten + groesse);
    if (f.schaden != Schaden::Keiner) beschaedigen(j, f);
    return j;
}

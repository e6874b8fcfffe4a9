#pragma once
// Test fixtures for the band decode: JPEGs of every sampling and restart layout written by libjpeg alone, and
// their quantised DCT coefficients read by libjpeg as the reference for the entropy walk.

#include <QByteArray>
#include <cstdint>
#include <cstdlib>
#include <jpeglib.h>
#include <vector>

namespace band_hilfen {

// How a test JPEG is laid out.
struct Layout {
    int b = 64, h = 64;
    // 1 (grey) or 3 components; the luma's sampling factors (chroma at 1 x 1)
    int komponenten = 3;
    int h_faktor = 2, v_faktor = 2;
    // restart interval in MCUs, or in MCU rows when restart_zeilen; 0 for none
    int restart = 0;
    bool restart_zeilen = false;
    int qualitaet = 90;
    bool progressiv = false;
    bool arithmetisch = false;
    // Huffman tables made for the file, as cjpeg -optimize and cameras write them
    bool optimiert = false;
};

// Texture with gradients and noise in every channel, so DC differences and AC runs vary from block to block.
inline std::vector<std::uint8_t> muster(int b, int h, int k, std::uint32_t saat = 7) {
    std::vector<std::uint8_t> pixel(static_cast<std::size_t>(b) * static_cast<std::size_t>(h) *
                                    static_cast<std::size_t>(k));
    std::uint32_t z = saat;
    std::size_t i = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < b; ++x)
            for (int c = 0; c < k; ++c, ++i) {
                z = z * 1664525u + 1013904223u;
                const int welle = ((x * (c + 1) + y * (3 - c)) / 5) % 160 + ((x / 23 + y / 17) % 2) * 40;
                pixel[i] = static_cast<std::uint8_t>(welle + static_cast<int>(z >> 27));
            }
    return pixel;
}

// The JPEG of the layout over pixel (l.b x l.h, l.komponenten channels), written by libjpeg.
inline QByteArray jpeg_aus_pixeln(const Layout& l, const std::vector<std::uint8_t>& pixel) {
    jpeg_compress_struct info{};
    jpeg_error_mgr fehler{};
    info.err = jpeg_std_error(&fehler);
    jpeg_create_compress(&info);
    unsigned char* daten = nullptr;
    unsigned long groesse = 0;
    jpeg_mem_dest(&info, &daten, &groesse);
    info.image_width = static_cast<JDIMENSION>(l.b);
    info.image_height = static_cast<JDIMENSION>(l.h);
    info.input_components = l.komponenten;
    info.in_color_space = l.komponenten == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, l.qualitaet, TRUE);
    if (l.komponenten == 3) {
        info.comp_info[0].h_samp_factor = l.h_faktor;
        info.comp_info[0].v_samp_factor = l.v_faktor;
    }
    if (l.restart_zeilen)
        info.restart_in_rows = l.restart;
    else
        info.restart_interval = static_cast<unsigned>(l.restart);
    info.arith_code = l.arithmetisch ? TRUE : FALSE;
    info.optimize_coding = l.optimiert ? TRUE : FALSE;
    if (l.progressiv) jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    const std::size_t abstand = static_cast<std::size_t>(l.b * l.komponenten);
    while (info.next_scanline < info.image_height) {
        auto* z = const_cast<std::uint8_t*>(pixel.data() + info.next_scanline * abstand);
        jpeg_write_scanlines(&info, &z, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    QByteArray ergebnis(reinterpret_cast<const char*>(daten), static_cast<qsizetype>(groesse));
    std::free(daten);
    return ergebnis;
}

// The JPEG of the layout over muster's pixels, written by libjpeg.
inline QByteArray jpeg_bauen(const Layout& l, std::uint32_t saat = 7) {
    return jpeg_aus_pixeln(l, muster(l.b, l.h, l.komponenten, saat));
}

// The quantised coefficients of every block, per component: [komponente][blockzeile][blockspalte][64], over
// the whole MCUs libjpeg keeps (padding blocks included). Empty when libjpeg refuses the data.
using Koeffizienten = std::vector<std::vector<std::vector<std::vector<short>>>>;

inline Koeffizienten koeffizienten(const std::uint8_t* jpeg, std::size_t groesse) {
    jpeg_decompress_struct info{};
    jpeg_error_mgr fehler{};
    info.err = jpeg_std_error(&fehler);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, jpeg, static_cast<unsigned long>(groesse));
    jpeg_read_header(&info, TRUE);
    jvirt_barray_ptr* felder = jpeg_read_coefficients(&info);
    Koeffizienten k(static_cast<std::size_t>(info.num_components));
    for (int c = 0; c < info.num_components; ++c) {
        const jpeg_component_info& ki = info.comp_info[c];
        const int zeilen =
            static_cast<int>((ki.height_in_blocks + static_cast<JDIMENSION>(ki.v_samp_factor) - 1) /
                             static_cast<JDIMENSION>(ki.v_samp_factor)) *
            ki.v_samp_factor;
        const int spalten =
            static_cast<int>((ki.width_in_blocks + static_cast<JDIMENSION>(ki.h_samp_factor) - 1) /
                             static_cast<JDIMENSION>(ki.h_samp_factor)) *
            ki.h_samp_factor;
        auto& kc = k[static_cast<std::size_t>(c)];
        kc.resize(static_cast<std::size_t>(zeilen));
        for (int y = 0; y < zeilen; ++y) {
            JBLOCKARRAY reihe = info.mem->access_virt_barray(reinterpret_cast<j_common_ptr>(&info), felder[c],
                                                             static_cast<JDIMENSION>(y), 1, FALSE);
            auto& kr = kc[static_cast<std::size_t>(y)];
            kr.resize(static_cast<std::size_t>(spalten));
            for (int x = 0; x < spalten; ++x)
                kr[static_cast<std::size_t>(x)].assign(reihe[0][x], reihe[0][x] + DCTSIZE2);
        }
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return k;
}

} // namespace band_hilfen

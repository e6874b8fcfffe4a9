#pragma once
// Test fixtures for JPEG: files written straight with libjpeg, and the marker segments of a stream.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <cstdint>
#include <cstdio>
#include <jpeglib.h>
#include <vector>

namespace jpeg_hilfen {

// A JPEG of b x h pixels with the given components (interleaved in pixel) and colour space, made by libjpeg
// alone so the code under test does not check itself.
inline QByteArray jpeg_bauen(const std::vector<std::uint8_t>& pixel, int b, int h, int komponenten,
                             J_COLOR_SPACE raum, int qualitaet, bool progressiv = false) {
    jpeg_compress_struct info{};
    jpeg_error_mgr fehler{};
    info.err = jpeg_std_error(&fehler);
    jpeg_create_compress(&info);
    unsigned char* daten = nullptr;
    unsigned long groesse = 0;
    jpeg_mem_dest(&info, &daten, &groesse);
    info.image_width = static_cast<JDIMENSION>(b);
    info.image_height = static_cast<JDIMENSION>(h);
    info.input_components = komponenten;
    info.in_color_space = raum;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, qualitaet, TRUE);
    if (progressiv) jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    std::vector<std::uint8_t> zeile(static_cast<std::size_t>(b * komponenten));
    while (info.next_scanline < info.image_height) {
        const auto* q = pixel.data() + static_cast<std::size_t>(info.next_scanline) * zeile.size();
        zeile.assign(q, q + zeile.size());
        JSAMPROW z = zeile.data();
        jpeg_write_scanlines(&info, &z, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    QByteArray ergebnis(reinterpret_cast<const char*>(daten), static_cast<qsizetype>(groesse));
    std::free(daten);
    return ergebnis;
}

// libjpeg's plain decode of a JPEG in memory, row by row with default settings: the pixels any reader should
// produce (RGB for three components).
inline std::vector<std::uint8_t> jpeg_referenz(const QByteArray& jpeg, int& b, int& h, int& k) {
    jpeg_decompress_struct info{};
    jpeg_error_mgr fehler{};
    info.err = jpeg_std_error(&fehler);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(jpeg.constData()),
                 static_cast<unsigned long>(jpeg.size()));
    jpeg_read_header(&info, TRUE);
    if (info.num_components == 3) info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    b = static_cast<int>(info.output_width);
    h = static_cast<int>(info.output_height);
    k = info.output_components;
    std::vector<std::uint8_t> pixel(static_cast<std::size_t>(b) * static_cast<std::size_t>(h) *
                                    static_cast<std::size_t>(k));
    while (info.output_scanline < info.output_height) {
        JSAMPROW z =
            pixel.data() + static_cast<std::size_t>(info.output_scanline) * static_cast<std::size_t>(b * k);
        jpeg_read_scanlines(&info, &z, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return pixel;
}

// One marker segment before the image data: its code (0xC0 for SOF0) and where its payload starts.
struct Segment {
    int marker = 0;
    qsizetype anfang = 0;
    qsizetype laenge = 0;
};

// The segments from SOI up to and including SOS; empty when the stream is malformed.
inline std::vector<Segment> segmente(const QByteArray& jpeg) {
    std::vector<Segment> liste;
    auto byte = [&](qsizetype i) { return static_cast<int>(static_cast<unsigned char>(jpeg[i])); };
    if (jpeg.size() < 4 || byte(0) != 0xFF || byte(1) != 0xD8) return {};
    qsizetype i = 2;
    while (i + 4 <= jpeg.size()) {
        if (byte(i) != 0xFF) return {};
        const int marker = byte(i + 1);
        const qsizetype laenge = byte(i + 2) * 256 + byte(i + 3);
        if (laenge < 2 || i + 2 + laenge > jpeg.size()) return {};
        liste.push_back({marker, i + 4, laenge - 2});
        if (marker == 0xDA) return liste;
        i += 2 + laenge;
    }
    return {};
}

// The JPEG with a broken table segment (quantisation table number 7) between its scan and its end marker:
// every row decodes, the fatal error comes only when the decoder reads on to the end.
inline QByteArray mit_kaputtem_nachspann(QByteArray jpeg) {
    if (jpeg.endsWith("\xFF\xD9")) jpeg.chop(2);
    return jpeg + QByteArray("\xFF\xDB\x00\x03\x07\xFF\xD9", 7);
}

inline bool datei_schreiben(const QString& pfad, const QByteArray& inhalt) {
    QFile f(pfad);
    return f.open(QIODevice::WriteOnly) && f.write(inhalt) == inhalt.size();
}

inline QByteArray datei_lesen(const QString& pfad) {
    QFile f(pfad);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace jpeg_hilfen

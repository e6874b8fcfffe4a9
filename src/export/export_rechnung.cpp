/*
 * Divides both sides of a picture by the larger of its two limit ratios.
 */
#include "export/export_rechnung.h"

ExportMasse export_masse(int b, int h, int grenze_b, int grenze_h) {
    ExportMasse m;
    if (b > grenze_b || h > grenze_h) {
        const double rb = static_cast<double>(b) / grenze_b;
        const double rh = static_cast<double>(h) / grenze_h;
        m.faktor = static_cast<float>(rb > rh ? rb : rh);
    }
    // +0.4, not +0.5: a fraction rounds up only from 0.6
    m.breite = static_cast<int>(b / static_cast<double>(m.faktor) + static_cast<double>(0.4f));
    // With faktor 2 a height of 667 becomes 333, since 333.5 + 0.4 stays below 334.
    m.hoehe = static_cast<int>(h / static_cast<double>(m.faktor) + static_cast<double>(0.4f));
    return m;
}

/*
 * Scales canvas pixels to device pixels, with halves rounding up.
 */
#include "platform/geraete.h"

#include <algorithm>
#include <cmath>

int geraete_koordinate(int x, double verhaeltnis) {
    return static_cast<int>(std::floor(x * verhaeltnis + 0.5));
}

int geraete_laenge(int n, double verhaeltnis) {
    const int laenge = geraete_koordinate(n, verhaeltnis);
    // Length 1 at ratio 0.25 rounds to 0, so becomes 1.
    return n > 0 ? std::max(1, laenge) : laenge;
}

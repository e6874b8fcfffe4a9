#include "platform/rahmen.h"

#include <algorithm>
#include <cmath>

namespace {

int logisch(int geraet, double verhaeltnis) {
    // a quotient a hair below a whole number (5 / 1.25 in floating point) is that number
    return static_cast<int>(std::floor(geraet / verhaeltnis + 1e-9));
}

} // namespace

std::optional<QMargins> rahmen_glaubhaft(const QMargins& rand, bool abgebildet, const QSize& platz) {
    if (rand.left() < 0 || rand.top() < 0 || rand.right() < 0 || rand.bottom() < 0) return std::nullopt;
    if (rand.left() + rand.right() >= platz.width() || rand.top() + rand.bottom() >= platz.height())
        return std::nullopt;
    if (rand.isNull() && !abgebildet) return std::nullopt;
    return rand;
}

QMargins rahmen_logisch(const QMargins& geraet, double verhaeltnis) {
    if (!(verhaeltnis > 0.0)) return geraet;
    return {logisch(geraet.left(), verhaeltnis), logisch(geraet.top(), verhaeltnis),
            logisch(geraet.right(), verhaeltnis), logisch(geraet.bottom(), verhaeltnis)};
}

QRect in_arbeitsbereich(const QRect& aussen, const QRect& bereich) {
    const int breite = std::min(aussen.width(), bereich.width());
    const int hoehe = std::min(aussen.height(), bereich.height());
    // first back inside from the right and the bottom, then never past the left and the top
    const int links =
        std::max(bereich.left(), std::min(aussen.left(), bereich.left() + bereich.width() - breite));
    const int oben =
        std::max(bereich.top(), std::min(aussen.top(), bereich.top() + bereich.height() - hoehe));
    return {links, oben, breite, hoehe};
}

#pragma once
// The arithmetic of outer frames: which frame margins a window system reports can be believed, and where an
// outer frame may go on the screen.

#include <QMargins>
#include <QRect>
#include <QSize>
#include <optional>

// The margins rand as a frame to reckon with, or none when they can't be true: a negative margin (a frame
// smaller than its client, as reported while a window manager's frame is still 1 x 1), or margins that
// leave no room for a client in platz. Margins of zero are an answer only for a window already mapped
// (no decoration); before, they only mean that nothing is known yet.
std::optional<QMargins> rahmen_glaubhaft(const QMargins& rand, bool abgebildet, const QSize& platz);

// Frame extents that an X11 window manager reports in device pixels, as logical margins at the device pixel
// ratio verhaeltnis: each margin the most logical pixels whose device pixels it still holds. A client placed
// with them puts the frame on or just past the wanted edge (by less than one logical pixel), never inside
// it: Qt rounds a logical position to whole device pixels, and an odd margin at a ratio of 2 has no exact
// place, so the frame still fills the screen where a margin rounded up would leave a strip.
QMargins rahmen_logisch(const QMargins& geraet, double verhaeltnis);

// The outer rectangle aussen moved and cut to lie inside the work area bereich: never larger than it, its
// top edge (the title bar) never above it and its left edge never left of it.
QRect in_arbeitsbereich(const QRect& aussen, const QRect& bereich);

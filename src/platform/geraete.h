#pragma once
// Canvas (logical) pixels in device pixels: a screen with a device pixel ratio r has r device pixels per
// canvas pixel. Shared by the drawing layer and the intake, which makes the display copy at that resolution.

// The device pixel where canvas coordinate x begins at ratio verhaeltnis: x * verhaeltnis, rounded.
int geraete_koordinate(int x, double verhaeltnis);

// A length of n canvas pixels in device pixels: rounded like a coordinate, at least 1 when n is positive.
int geraete_laenge(int n, double verhaeltnis);

#pragma once
// The arithmetic of a save: scale-down factor and output size.

// Factor and output size of one save.
struct ExportMasse {
    // photo pixels per output pixel, 1 or more
    float faktor = 1.0f;
    int breite = 0;
    int hoehe = 0;
};

// Scales b x h down uniformly until it fits grenze_b x grenze_h, never up; sizes by the +0.4 rule.
// The limits must be positive.
ExportMasse export_masse(int b, int h, int grenze_b, int grenze_h);

#pragma once
// The main window with its tool row, canvas, button row and status label.

// Creates the main window, its panel and controls with their initial texts and states, and the two fonts.
void hauptfenster_aufbauen();

// Entries of the proportion box, in order.
extern const char* const proportionen[10];

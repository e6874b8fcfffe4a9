#pragma once
// The main window with its tool row, canvas, button row and status label.

// Creates the main window, its panel and controls with their initial texts and states, and the two fonts;
// the window stays hidden.
void hauptfenster_aufbauen();

// Lays the main window out below its menu bar, draws the canvas and shows the window: after the menus, so
// that every size constraint is in place before the window system first sees the window.
void hauptfenster_zeigen();

// Entries of the proportion box, in order.
extern const char* const proportionen[10];

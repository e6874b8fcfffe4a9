#pragma once
// The canvas's picture, drawn whole from the application state.

// Draws the prompt text, or the display copy with the selection frame, and presents it.
void leinwand_zeichnen();

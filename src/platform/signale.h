#pragma once
// Signals the program takes care of itself.

// Ignores SIGXFSZ, so a write past the file-size limit fails with an error the save reports, instead of
// ending the program.
void dateigroessen_signal_ignorieren();

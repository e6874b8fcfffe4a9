#pragma once
// The one way the program ends.

// Frees the canvas and ends the process with exit code 0, without a question.
[[noreturn]] void programm_beenden();

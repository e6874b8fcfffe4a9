#pragma once
// libjpeg's error handling for reading and writing: a fatal error jumps back, nothing is ever printed.

#include <csetjmp>
#include <cstdio>
#include <jpeglib.h>

// libjpeg's error manager with the place to jump back to on a fatal error.
struct Fehlerfalle {
    jpeg_error_mgr pub;
    std::jmp_buf sprung;
    // warnings so far (they are never printed either): the band decode gives up on any
    int warnungen;
    // the last warning's code and first number, kept apart: libjpeg's later trace messages overwrite them
    int letzte_warnung;
    int letzte_zahl;
};

// Makes fehler jump to fehler.sprung on a fatal error and ignore warnings (a file ending early still gives
// a picture); returns the manager for the info struct's err.
jpeg_error_mgr* fehlerfalle_einrichten(Fehlerfalle& fehler);

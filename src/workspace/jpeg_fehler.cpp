/*
 * Replaces three of libjpeg's error callbacks so that a fatal error jumps to the caller's setjmp
 * and warnings are only counted and remembered.
 */
#include "workspace/jpeg_fehler.h"

namespace {

[[noreturn]] void fehler_beenden(j_common_ptr info) {
    // The cast needs pub to stay Fehlerfalle's first member, and sprung must be set by setjmp
    // before libjpeg can fail.
    std::longjmp(reinterpret_cast<Fehlerfalle*>(info->err)->sprung, 1);
}

void meldung_ausgeben(j_common_ptr info, int stufe) {
    // Warnings come with level -1; trace messages, from 0 up, are dropped uncounted.
    if (stufe >= 0) return;
    auto& fehler = *reinterpret_cast<Fehlerfalle*>(info->err);
    ++fehler.warnungen;
    fehler.letzte_warnung = fehler.pub.msg_code;
    fehler.letzte_zahl = fehler.pub.msg_parm.i[0];
}

void meldung_schreiben(j_common_ptr) {}

} // namespace

jpeg_error_mgr* fehlerfalle_einrichten(Fehlerfalle& fehler) {
    jpeg_error_mgr* verwalter = jpeg_std_error(&fehler.pub);
    fehler.pub.error_exit = fehler_beenden;
    fehler.pub.emit_message = meldung_ausgeben;
    fehler.pub.output_message = meldung_schreiben;
    fehler.warnungen = 0;
    fehler.letzte_warnung = 0;
    fehler.letzte_zahl = 0;
    return verwalter;
}

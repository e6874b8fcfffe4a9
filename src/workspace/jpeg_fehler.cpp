#include "workspace/jpeg_fehler.h"

namespace {

[[noreturn]] void fehler_beenden(j_common_ptr info) {
    std::longjmp(reinterpret_cast<Fehlerfalle*>(info->err)->sprung, 1);
}

void meldung_ausgeben(j_common_ptr info, int stufe) {
    if (stufe < 0) ++reinterpret_cast<Fehlerfalle*>(info->err)->warnungen;
}

void meldung_schreiben(j_common_ptr) {}

} // namespace

jpeg_error_mgr* fehlerfalle_einrichten(Fehlerfalle& fehler) {
    jpeg_error_mgr* verwalter = jpeg_std_error(&fehler.pub);
    fehler.pub.error_exit = fehler_beenden;
    fehler.pub.emit_message = meldung_ausgeben;
    fehler.pub.output_message = meldung_schreiben;
    fehler.warnungen = 0;
    return verwalter;
}

/*
 * Presets Qt's input method through the environment; an empty variable counts as not set.
 */
#include "platform/eingabe.h"

#include <QByteArray>
#include <QtGlobal>

void eingabemethode_vorwaehlen() {
    if (qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") || !qEnvironmentVariableIsEmpty("QT_IM_MODULE"))
        return;
    qputenv("QT_IM_MODULE", QByteArrayLiteral("compose"));
}

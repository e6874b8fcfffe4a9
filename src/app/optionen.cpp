/*
 * Overlays key=value arguments on the given defaults; other arguments and unknown keys are
 * ignored, and a repeated key takes its last value.
 */
#include "app/optionen.h"

#include "texte.h"

Optionen optionen_lesen(const QStringList& argumente, Optionen optionen) {
    for (qsizetype i = 1; i < argumente.size(); ++i) {
        const QString& argument = argumente[i];
        // Splits at the first equals sign, so "proportion=a=b" yields the value "a=b". An argument
        // without one is skipped.
        const qsizetype gleich = argument.indexOf(u'=');
        if (gleich < 0) continue;
        const QString schluessel = steuerzeichen_abschneiden(argument.left(gleich));
        const QString wert = argument.mid(gleich + 1);
        if (schluessel == QStringLiteral("breite"))
            optionen.max_breite = text_zu_int(wert);
        else if (schluessel == QStringLiteral("höhe"))
            optionen.max_hoehe = text_zu_int(wert);
        else if (schluessel == QStringLiteral("quer"))
            optionen.quer = text_zu_int(wert);
        else if (schluessel == QStringLiteral("proportion"))
            optionen.proportion = steuerzeichen_abschneiden(wert);
    }
    return optionen;
}

#include "export/datei_ersetzen.h"

#include "platform/system.h"

#include <QFileInfo>
#include <QSaveFile>

bool datei_ersetzen(const QString& pfad, const QByteArray& daten) {
    QSaveFile datei(pfad);
    // a file that cannot be replaced atomically is not written at all
    datei.setDirectWriteFallback(false);
    if (!datei.open(QIODevice::WriteOnly)) return false;
    if (datei.write(daten) != daten.size()) {
        datei.cancelWriting();
        return false;
    }
    if (!datei.commit()) return false;
    // the rename lives in the directory: until that reaches the disk, a power cut may bring back neither file
    return verzeichnis_sichern(QFileInfo(pfad).absolutePath());
}

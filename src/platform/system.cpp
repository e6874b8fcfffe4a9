#include "platform/system.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

DateiTyp datei_typ(const QString& pfad) {
    if (pfad.isEmpty()) return DateiTyp::Keine;
    const QFileInfo info(pfad);
    if (info.isDir()) return DateiTyp::Verzeichnis;
    if (info.isFile()) return DateiTyp::Datei;
    return DateiTyp::Keine;
}

std::string lokaler_pfad(const QString& pfad) {
    return QFile::encodeName(pfad).toStdString();
}

std::int64_t datei_groesse(const QString& pfad) {
    const QFileInfo info(pfad);
    return info.exists() ? info.size() : -1;
}

bool verzeichnis_sichern(const QString& pfad) {
    const int fd = open(QFile::encodeName(pfad).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    // EINVAL: the file system keeps no directory data of its own to flush
    const bool gesichert = fsync(fd) == 0 || errno == EINVAL;
    close(fd);
    return gesichert;
}

QString programm_verzeichnis() {
    // readable before the application object exists
    const QFileInfo programm(QStringLiteral("/proc/self/exe"));
    return QFileInfo(programm.symLinkTarget()).absolutePath();
}

bool arbeitsverzeichnis_setzen(const QString& pfad) {
    return QDir::setCurrent(pfad);
}

int bildschirm_breite() {
    const QScreen* schirm = QGuiApplication::primaryScreen();
    return schirm ? schirm->geometry().width() : 0;
}

int bildschirm_hoehe() {
    const QScreen* schirm = QGuiApplication::primaryScreen();
    return schirm ? schirm->geometry().height() : 0;
}

int aktuelles_jahr() {
    return QDate::currentDate().year();
}

void prozess_beenden(int code) {
    std::fflush(nullptr);
    // No destructors: the program keeps everything until the end, and Qt must not tear down mid-handler.
    _exit(code);
}

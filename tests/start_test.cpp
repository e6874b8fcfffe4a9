// Where saved pictures go: beside the program, or the pictures folder where that is not writable.

#include "app/start.h"

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(Arbeitsverzeichnis, BeimProgrammWennBeschreibbar) {
    QTemporaryDir programm;
    EXPECT_EQ(arbeitsverzeichnis_waehlen(programm.path()), programm.path());
}

TEST(Arbeitsverzeichnis, SonstDerBilderordner) {
    QTemporaryDir heim;
    const QByteArray alt_heim = qgetenv("HOME");
    const QByteArray alt_xdg = qgetenv("XDG_CONFIG_HOME");
    qputenv("HOME", QFile::encodeName(heim.path()));
    qunsetenv("XDG_CONFIG_HOME");
    const QString gewaehlt = arbeitsverzeichnis_waehlen(heim.filePath(QStringLiteral("gibt/es/nicht")));
    qputenv("HOME", alt_heim);
    if (!alt_xdg.isEmpty()) qputenv("XDG_CONFIG_HOME", alt_xdg);
    EXPECT_TRUE(gewaehlt.startsWith(heim.path())) << gewaehlt.toStdString();
    EXPECT_NE(gewaehlt, heim.filePath(QStringLiteral("gibt/es/nicht")));
    EXPECT_TRUE(QDir(gewaehlt).exists());
}

} // namespace

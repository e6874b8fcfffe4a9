// Flushing a directory after a file was renamed into it.

#include "platform/system.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

TEST(VerzeichnisSichern, NurEinVorhandenesVerzeichnis) {
    // mkdir returns false for an existing folder, so the test needs a working directory without
    // leftovers from an earlier run.
    ASSERT_TRUE(QDir().mkdir(QStringLiteral("ordner mit ä")));
    QFile datei(QStringLiteral("datei.jpg"));
    ASSERT_TRUE(datei.open(QIODevice::WriteOnly));
    datei.close();
    // datei.jpg exists but is a regular file, so a path that merely exists must not yield true.
    const std::pair<const char*, bool> faelle[] = {
        {".", true}, {"ordner mit ä", true}, {"gibt/es/nicht", false}, {"datei.jpg", false}, {"", false},
    };
    for (const auto& [pfad, erwartet] : faelle)
        EXPECT_EQ(verzeichnis_sichern(QString::fromUtf8(pfad)), erwartet) << pfad;
}

} // namespace

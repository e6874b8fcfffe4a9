// Every input kept from fuzzing, run once more through the check of its fuzz target.

#include "pruefungen.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// Replays stored input files through check functions that return null when an input is fine and a
// message when it is not. The tests share one pattern: a helper lists the files of a named folder,
// and the loop hands them over one by one. An empty list ends a test as failed, so a missing or
// misnamed folder cannot pass unnoticed. A failed check is only recorded and the loop goes on, but
// a file that cannot be opened ends its test.
QStringList dateien(const char* ziel) {
    QDir ordner(QStringLiteral(KADRINO_FUZZFUNDE) + u'/' + QString::fromLatin1(ziel));
    QStringList pfade;
    // entryList gives bare names, so the folder is put back in front; sorting by name keeps the
    // order of runs and failure messages stable.
    for (const QString& name : ordner.entryList(QDir::Files, QDir::Name))
        pfade << ordner.filePath(name);
    return pfade;
}

TEST(Fuzzfunde, Einlesen) {
    const QStringList pfade = dateien("einlesen");
    ASSERT_FALSE(pfade.isEmpty()) << KADRINO_FUZZFUNDE;
    for (const QString& pfad : pfade) {
        const char* fehler = einlesen_pruefen(pfad);
        // The message is streamed only when the comparison fails, and then fehler is not null.
        EXPECT_EQ(fehler, nullptr) << pfad.toStdString() << ": " << fehler;
    }
}

TEST(Fuzzfunde, Texte) {
    const QStringList pfade = dateien("texte");
    ASSERT_FALSE(pfade.isEmpty()) << KADRINO_FUZZFUNDE;
    for (const QString& pfad : pfade) {
        QFile datei(pfad);
        ASSERT_TRUE(datei.open(QIODevice::ReadOnly)) << pfad.toStdString();
        const char* fehler = texte_pruefen(datei.readAll());
        EXPECT_EQ(fehler, nullptr) << pfad.toStdString() << ": " << fehler;
    }
}

TEST(Fuzzfunde, Kodieren) {
    const QStringList pfade = dateien("kodieren");
    ASSERT_FALSE(pfade.isEmpty()) << KADRINO_FUZZFUNDE;
    for (const QString& pfad : pfade) {
        QFile datei(pfad);
        ASSERT_TRUE(datei.open(QIODevice::ReadOnly)) << pfad.toStdString();
        const char* fehler = kodieren_pruefen(datei.readAll());
        EXPECT_EQ(fehler, nullptr) << pfad.toStdString() << ": " << fehler;
    }
}

TEST(Fuzzfunde, Baender) {
    const QStringList pfade = dateien("baender");
    ASSERT_FALSE(pfade.isEmpty()) << KADRINO_FUZZFUNDE;
    for (const QString& pfad : pfade) {
        QFile datei(pfad);
        ASSERT_TRUE(datei.open(QIODevice::ReadOnly)) << pfad.toStdString();
        const char* fehler = baender_pruefen(datei.readAll());
        EXPECT_EQ(fehler, nullptr) << pfad.toStdString() << ": " << fehler;
    }
}

} // namespace

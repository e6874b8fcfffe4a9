// The file-open dialog lists files ending in jpg in any letter case, and nothing else.

#include "platform/dialoge.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(DateiDialog, ZeigtNurJpgInJederSchreibweise) {
    QTemporaryDir ordner;
    for (const char* name : {"a.jpg", "B.JPG", "c.Jpg", "d.jpeg", "e.png", "fjpg"}) {
        QFile f(ordner.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    QFileDialog dialog(nullptr, QStringLiteral("Test"));
    datei_dialog_einrichten(dialog, QStringLiteral("Bild-Dateien"), QStringLiteral("jpg"));
    dialog.setDirectory(ordner.path());
    EXPECT_EQ(dialog.nameFilters(), QStringList{"Bild-Dateien (*.jpg)"});
    EXPECT_EQ(dialog.fileMode(), QFileDialog::ExistingFile);
    auto* modell = dialog.findChild<QFileSystemModel*>();
    ASSERT_NE(modell, nullptr);
    QStringList sichtbar;
    const QDeadlineTimer frist(20000);
    while (!frist.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        const QModelIndex wurzel = modell->index(ordner.path());
        if (modell->canFetchMore(wurzel)) modell->fetchMore(wurzel);
        sichtbar.clear();
        for (int i = 0; i < modell->rowCount(wurzel); ++i)
            sichtbar << modell->index(i, 0, wurzel).data().toString();
        sichtbar.sort();
        if (sichtbar.size() >= 3) break;
    }
    EXPECT_EQ(sichtbar, QStringList({"B.JPG", "a.jpg", "c.Jpg"}));
}

} // namespace

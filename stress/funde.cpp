/*
 * Stores a failing JPEG with a note beside it, both named after the case, so that the note's
 * command can generate the file again. Keeping the same case twice overwrites the earlier pair.
 */
#include "funde.h"

#include <QDir>
#include <QFile>

std::string befund_text(const Befund& b) {
    std::string t = b.vergleich;
    // A band count or piece size of 0 or less is left out of the text.
    if (b.baender > 0) t += ", " + std::to_string(b.baender) + " Bänder";
    if (b.stueck > 0) t += ", Stück " + std::to_string(b.stueck) + " Bytes";
    return t + ": " + b.abweichung;
}

bool fund_behalten(const QString& ordner, const Fall& f, const std::vector<std::uint8_t>& jpeg,
                   const std::vector<Befund>& befunde) {
    if (!QDir().mkpath(ordner)) return false;
    const QString name = QDir(ordner).filePath(QString::fromStdString(f.name));
    QFile bild(name + ".jpg");
    if (!bild.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        bild.write(reinterpret_cast<const char*>(jpeg.data()), static_cast<qint64>(jpeg.size())) !=
            static_cast<qint64>(jpeg.size()))
        return false;
    std::string text = "Datei: " + fall_text(f) + "\nSaat: " + f.name +
                       " (nachstellen: kadrino_stress nur=" + f.name + ")\n";
    for (const Befund& b : befunde)
        text += "Fehler: " + befund_text(b) + "\n";
    // Written only after the whole JPEG was accepted; if the note fails, the picture stays behind.
    QFile notiz(name + ".txt");
    return notiz.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text) &&
           notiz.write(text.data(), static_cast<qint64>(text.size())) == static_cast<qint64>(text.size());
}

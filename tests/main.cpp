// Test entry: a Qt application on an offscreen screen of 1920 x 1080, each test in its own directory.

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {

// Runs every test in a fresh, empty working directory.
class EigenesVerzeichnis : public ::testing::EmptyTestEventListener {
    QString vorher_;
    std::unique_ptr<QTemporaryDir> dir_;

    void OnTestStart(const ::testing::TestInfo&) override {
        vorher_ = QDir::currentPath();
        dir_ = std::make_unique<QTemporaryDir>();
        QDir::setCurrent(dir_->path());
    }
    void OnTestEnd(const ::testing::TestInfo&) override {
        QDir::setCurrent(vorher_);
        dir_.reset();
    }
};

} // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    QTemporaryDir konfig;
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        const QString datei = konfig.filePath(QStringLiteral("schirm.json"));
        QFile f(datei);
        if (f.open(QIODevice::WriteOnly)) {
            f.write(
                R"({"screens":[{"name":"test","x":0,"y":0,"width":1920,"height":1080,"logicalDpi":96}]})");
            f.close();
        }
        qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + datei).toUtf8());
    }
    QApplication app(argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new EigenesVerzeichnis);
    return RUN_ALL_TESTS();
}

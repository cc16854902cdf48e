// Test entry point: every test binary runs in its own sandbox, never in the
// user's home or settings, on Qt's offscreen platform.
#ifdef LAKRI_TEST_WIDGETS
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    QTemporaryDir sandbox;
    for (const char* name :
         {"HOME", "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME"}) {
        const QString dir = sandbox.filePath(QString::fromLatin1(name));
        QDir().mkpath(dir);
        QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv(name, dir.toUtf8());
    }
    qputenv("XDG_CONFIG_DIRS", sandbox.filePath(QStringLiteral("etc-xdg")).toUtf8());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("TZ", "Asia/Jakarta");
    // GStreamer rebuilds its plugin cache whenever it cannot keep it; one
    // writable cache shared by all test runs saves that at every start.
    if (qEnvironmentVariableIsEmpty("GST_REGISTRY"))
        qputenv("GST_REGISTRY", LAKRI_TEST_GST_REGISTRY);
    TestApplication app(argc, argv);
    TestApplication::setApplicationName(QStringLiteral("Lakri"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

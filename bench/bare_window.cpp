// The yardstick of the start benchmark: a bare Qt window of the clock's size;
// with --text, also a line of text in it (which costs the font set-up).
#include <QApplication>
#include <QLabel>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget window(nullptr, Qt::Tool | Qt::FramelessWindowHint);
    window.setWindowTitle(QStringLiteral("Lakri"));
    window.resize(115, 88);
    if (QCoreApplication::arguments().contains(QStringLiteral("--text")))
        (new QLabel(QStringLiteral("07:00:00"), &window))->adjustSize();
    window.show();
    return QApplication::exec();
}

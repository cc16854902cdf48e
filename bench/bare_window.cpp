// The yardstick of the start benchmark: a bare Qt window of the clock's size.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget window(nullptr, Qt::Tool | Qt::FramelessWindowHint);
    window.setWindowTitle(QStringLiteral("Lakri"));
    window.resize(115, 88);
    window.show();
    return QApplication::exec();
}

#include "monitor/TForm1.h"
#include "serial/SerialLink.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication::setStyle(QStringLiteral("Windows"));
    QApplication app(argc, argv);
    auto* window = new TForm1;
    window->show();
    const int code = app.exec();
    ShutDownSerialLink();
    delete window;
    return code;
}

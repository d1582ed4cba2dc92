#include "monitor/TForm1.h"
#include "platform/services/Dialogs.h"
#include "serial/Watcher.h"

#include <QApplication>

#include <exception>
#include <memory>

int main(int argc, char** argv)
{
    QApplication::setStyle(QStringLiteral("Windows"));
    QApplication app(argc, argv);

    std::unique_ptr<TForm1> window;
    try {
        window = std::make_unique<TForm1>();
    } catch (const std::exception& error) {
        // The window could not be made: nothing to run on.
        platform::MessageBoxA(nullptr, QString::fromUtf8(error.what()), QStringLiteral("Application Error"));
        return 1;
    }
    window->show();
    const int code = app.exec();
    // No watcher may touch the window once it is gone.
    ShutDownSerialLink();
    window.reset();
    return code;
}

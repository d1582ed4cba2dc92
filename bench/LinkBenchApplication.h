#pragma once

#include "platform/services/Dialogs.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>

// The application of a benchmark that runs the window on the link: offscreen
// unless the environment names a platform, the window's style, and any box
// printed rather than shown (none is expected).
class LinkBenchApplication {
public:
    LinkBenchApplication(int& argc, char** argv) : app_((Prepare(), argc), argv)
    {
        platform::SetDialogPresenter(&presenter_);
    }
    ~LinkBenchApplication() { platform::SetDialogPresenter(nullptr); }

private:
    class PrintingPresenter final : public platform::DialogPresenter {
    public:
        void present(const platform::DialogRequest& request) override
        {
            std::fprintf(stderr, "unexpected box: %s\n", qPrintable(request.text));
        }
    };

    static void Prepare()
    {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        QApplication::setStyle(QStringLiteral("Windows"));
    }

    QApplication app_;
    PrintingPresenter presenter_;
};

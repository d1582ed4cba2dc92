/*
 * Shows message and exception boxes through a replaceable DialogPresenter, by default one built on
 * QMessageBox. ShowMessage and ShowException present directly. MessageBoxA presents directly on
 * the UI thread. From other threads it queues the presentation onto the application object and
 * blocks on a condition variable until the box is done or AbandonPendingBoxes sets the shared
 * abandoned flag.
 */
#include "platform/services/Dialogs.h"

#include "platform/services/AppTitle.h"

#include <QApplication>
#include <QEventLoop>
#include <QMessageBox>
#include <QMetaObject>
#include <QPointer>
#include <QThread>

#include <condition_variable>
#include <memory>
#include <mutex>

namespace platform {

namespace {

class QtPresenter final : public DialogPresenter {
public:
    void present(const DialogRequest& request) override
    {
        // The QPointer turns null once the box deletes itself on close, so the final close is
        // skipped for a box that is already gone.
        QPointer<QMessageBox> box = new QMessageBox(request.kind == BoxKind::Exception ? QMessageBox::Critical
                                                                                       : QMessageBox::NoIcon,
                                                    request.caption, request.text, QMessageBox::Ok);
        box->setAttribute(Qt::WA_DeleteOnClose);
        // Closing the box must not end the application even when it is the last window left.
        box->setAttribute(Qt::WA_QuitOnClose, false);
        switch (request.kind) {
        case BoxKind::Plain:
        case BoxKind::Exception:
            box->setWindowModality(Qt::ApplicationModal);
            box->exec();
            break;
        case BoxKind::Owned:
            // Owned needs a non-null owner. The box becomes a child of the owner's top-level
            // window with its own flags kept, so it stays a separate window that blocks only that
            // one.
            box->setParent(request.owner->window(), box->windowFlags());
            box->setWindowModality(Qt::WindowModal);
            box->exec();
            break;
        case BoxKind::Ownerless: {
            // Not modal (a QMessageBox is application-modal unless told
            // otherwise): the caller waits, but the main window stays usable.
            box->setWindowModality(Qt::NonModal);
            QEventLoop loop;
            QObject::connect(box, &QDialog::finished, &loop, &QEventLoop::quit);
            box->show();
            loop.exec();
            break;
        }
        }
        if (box) box->close();
    }
};

QtPresenter qtPresenter;
DialogPresenter* current = &qtPresenter;

std::mutex crossThreadMutex;
std::condition_variable crossThreadDone;
// Once set it is never cleared: it releases current waiters and turns later cross-thread calls
// into immediate returns.
bool abandoned = false;

bool onUiThread()
{
    return QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
}

} // namespace

void SetDialogPresenter(DialogPresenter* presenter)
{
    current = presenter ? presenter : &qtPresenter;
}

void ShowMessage(const QString& text)
{
    current->present({BoxKind::Plain, ApplicationTitle(), text});
}

void MessageBoxA(QWidget* owner, const QString& text, const QString& caption)
{
    const DialogRequest request{owner ? BoxKind::Owned : BoxKind::Ownerless,
                                caption.isNull() ? QStringLiteral("Error") : caption, text, owner};
    if (onUiThread()) {
        current->present(request);
        return;
    }

    struct Pending {
        bool done = false;
    };
    // Shared with the queued lambda so that the flag stays valid after a caller has already
    // returned through abandonment.
    auto pending = std::make_shared<Pending>();
    {
        std::lock_guard lock(crossThreadMutex);
        if (abandoned) return;
    }
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [request, pending] {
            current->present(request);
            std::lock_guard lock(crossThreadMutex);
            pending->done = true;
            crossThreadDone.notify_all();
        },
        Qt::QueuedConnection);
    std::unique_lock lock(crossThreadMutex);
    // Wakes when this request's box is done or abandoned is set; notify_all wakes every waiter,
    // and each checks its own flag.
    crossThreadDone.wait(lock, [&] { return pending->done || abandoned; });
}

void ShowException(const std::exception& error)
{
    current->present({BoxKind::Exception, ApplicationTitle(), ExceptionBoxText(QString::fromUtf8(error.what()))});
}

QString ExceptionBoxText(const QString& message)
{
    // Example: "Port busy" becomes "Port busy.", while "Done." and "Stop!" stay as they are,
    // because neither '.' nor '!' has a code above '.'.
    if (!message.isEmpty() && message.back() > QLatin1Char('.')) return message + QLatin1Char('.');
    return message;
}

void AbandonPendingBoxes()
{
    std::lock_guard lock(crossThreadMutex);
    abandoned = true;
    crossThreadDone.notify_all();
}

} // namespace platform

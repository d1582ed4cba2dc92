/*
 * ShellOpen calls whichever opener the file-scope pointer holds; it starts at the QDesktopServices
 * opener, and SetUrlOpener swaps it, with null going back to that default.
 */
#include "platform/services/ShellOpen.h"

#include <QDesktopServices>

namespace platform {

namespace {

class DesktopOpener final : public UrlOpener {
public:
    bool open(const QUrl& address) override { return QDesktopServices::openUrl(address); }
};

DesktopOpener desktopOpener;
UrlOpener* current = &desktopOpener;

} // namespace

void SetUrlOpener(UrlOpener* opener)
{
    current = opener ? opener : &desktopOpener;
}

bool ShellOpen(const QString& address)
{
    return current->open(QUrl(address));
}

} // namespace platform

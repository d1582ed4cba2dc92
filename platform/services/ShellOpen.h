#pragma once

#include <QUrl>

namespace platform {

// Opens an address in the default web browser; tests install their own.
class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    virtual bool open(const QUrl& address) = 0;
};

// nullptr restores the desktop's opener (QDesktopServices::openUrl).
void SetUrlOpener(UrlOpener* opener);

// The shell's "open" verb on a web address: shows it in the default browser.
// False when it could not be opened.
bool ShellOpen(const QString& address);

} // namespace platform

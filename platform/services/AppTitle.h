#pragma once

#include <QString>

namespace platform {

// The program's title: the program file's name without its directory, cut at
// its first full stop, every letter after the first in lower case.
QString TitleFromProgramPath(const QString& path);

// The title of this process, from QCoreApplication::applicationFilePath().
QString ApplicationTitle();

} // namespace platform

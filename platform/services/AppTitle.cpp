/*
 * Example: "/opt/tools/MYTOOL.v2.bin" gives "Mytool". A path without "/" is taken whole, since
 * lastIndexOf's -1 plus one is 0.
 */
#include "platform/services/AppTitle.h"

#include <QCoreApplication>

namespace platform {

QString TitleFromProgramPath(const QString& path)
{
    QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    if (dot >= 0) name.truncate(dot);
    if (name.isEmpty()) return name;
    return name.left(1) + name.mid(1).toLower();
}

QString ApplicationTitle()
{
    return TitleFromProgramPath(QCoreApplication::applicationFilePath());
}

} // namespace platform

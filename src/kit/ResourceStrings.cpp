/*
 * Reads numbered texts from "strings.txt" under a resource root, scanning lines in order and
 * returning the first whose "id=" prefix matches.
 */
#include "kit/ResourceStrings.h"

#include <QFile>

namespace kit {

QString ResourceString(int id, const QString& root)
{
    QString path = QStringLiteral(":") + root;
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    QFile file(path + QStringLiteral("strings.txt"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // The "=" in the key keeps id 5 from matching a line "51=...".
    const QByteArray key = QByteArray::number(id) + '=';
    while (!file.atEnd()) {
        QByteArray line = file.readLine();
        // Both LF and CR are dropped, so files with CRLF endings give the same text.
        while (line.endsWith('\n') || line.endsWith('\r'))
            line.chop(1);
        if (line.startsWith(key))
            return QString::fromUtf8(line.mid(key.size()));
    }
    return {};
}

QString ResourceStringPlain(int id, const QString& root)
{
    // Every "&" is removed.
    return ResourceString(id, root).remove(QLatin1Char('&'));
}

} // namespace kit

/*
 * Maps Windows drive-letter paths to local folders and back. The constructor parses the mapping
 * text into letter/root pairs and adds C as "/" when it is missing. It then takes as the current
 * drive the mapped root with the longest path that holds the current folder. Local and Windows
 * resolve paths against those pairs, and FindNoCase corrects the case of the components that exist
 * on disk.
 */
#include "platform/Drives.h"

#include <QDir>
#include <QFileInfo>

namespace platform {

namespace {

QString CleanFolder(const QString& folder)
{
    return QDir::cleanPath(QDir(folder).absolutePath());
}

bool Holds(const QString& root, const QString& folder)
{
    // Every absolute path lies under "/". It needs its own case because root plus '/' would be
    // "//".
    if (root == QLatin1String("/"))
        return folder.startsWith(QLatin1Char('/'));
    // Requires a '/' right after the root, so "/srv/c" holds "/srv/c/x" but not "/srv/cd".
    return folder == root || folder.startsWith(root + QLatin1Char('/'));
}

} // namespace

Drives::Drives(const QString& mapping, const QString& currentFolder)
    : folder_(CleanFolder(currentFolder))
{
    for (const QString& item : mapping.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        const int eq = item.indexOf(QLatin1Char('='));
        const QString letter = item.left(eq).trimmed().toUpper();
        const QString root = item.mid(eq + 1).trimmed();
        // An item with no '=', with a letter part that is not a single letter, or with a root that
        // is empty or not absolute, is added to errors_ and skipped.
        if (eq < 0 || letter.size() != 1 || !letter.at(0).isLetter() || root.isEmpty()
            || !root.startsWith(QLatin1Char('/'))) {
            errors_ += QStringLiteral("unreadable drive mapping \"%1\"; ").arg(item);
            continue;
        }
        // A later item for the same letter replaces an earlier one: "C=/a:C=/b" leaves C on /b.
        drives_.removeIf([&](const Mapping& m) { return m.letter == letter.at(0); });
        drives_.append({letter.at(0), CleanFolder(root)});
    }
    if (Root(QLatin1Char('C')).isEmpty())
        drives_.append({QLatin1Char('C'), QStringLiteral("/")});

    int best = -1;
    for (const Mapping& m : drives_) {
        // The longest holding root wins. With C=/ and D=/mnt/d, the folder /mnt/d/x picks D,
        // because 6 characters beat 1. When no root holds the folder, current_ keeps its initial
        // 'C'.
        if (Holds(m.root, folder_) && m.root.size() > best) {
            best = static_cast<int>(m.root.size());
            current_ = m.letter;
        }
    }
}

Drives Drives::FromEnvironment()
{
    return Drives(qEnvironmentVariable("QUORVANE_DRIVES"), QDir::currentPath());
}

QString Drives::Root(QChar letter) const
{
    const QChar upper = letter.toUpper();
    for (const Mapping& m : drives_)
        if (m.letter == upper)
            return m.root;
    return {};
}

QString Drives::Local(const QString& windowsPath) const
{
    QString rest = windowsPath;
    rest.replace(QLatin1Char('\\'), QLatin1Char('/'));
    QString base;
    if (rest.size() >= 2 && rest.at(0).isLetter() && rest.at(1) == QLatin1Char(':')) {
        base = Root(rest.at(0));
        // An unmapped letter still yields an absolute path, one that lies under no mapped folder,
        // instead of falling back to another drive.
        if (base.isEmpty())
            base = QStringLiteral("/nonexistent-drive-%1").arg(rest.at(0).toUpper());
        rest = rest.mid(2);
        if (!rest.startsWith(QLatin1Char('/')))
            rest.prepend(QLatin1Char('/'));
    } else if (rest.startsWith(QLatin1Char('/'))) {
        base = CurrentRoot();
    } else {
        // A relative path, with or without a leading ".", resolves under the current folder;
        // cleanPath removes the "./".
        base = folder_;
        rest.prepend(QLatin1Char('/'));
    }
    return FindNoCase(QDir::cleanPath(base + rest));
}

QString Drives::Windows(const QString& localPath) const
{
    const QString path = CleanFolder(localPath);
    const Mapping* drive = nullptr;
    for (const Mapping& m : drives_)
        if (Holds(m.root, path) && (!drive || m.root.size() > drive->root.size()))
            drive = &m;
    if (!drive)
        return localPath;
    // Under root "/" the whole path is kept; otherwise the root is cut off. For example D=/mnt/d
    // and /mnt/d/x/y.dbf give "D:\x\y.dbf".
    QString rest = drive->root == QLatin1String("/") ? path : path.mid(drive->root.size());
    rest.replace(QLatin1Char('/'), QLatin1Char('\\'));
    if (!rest.startsWith(QLatin1Char('\\')))
        rest.prepend(QLatin1Char('\\'));
    return drive->letter + QStringLiteral(":") + rest;
}

QString FindNoCase(const QString& path)
{
    // A path that exists as spelled needs no directory listing.
    if (path.isEmpty() || QFileInfo::exists(path))
        return path;
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // A relative path is built from ".", so each existence check is relative to the process's
    // current folder.
    QString built = path.startsWith(QLatin1Char('/')) ? QString() : QStringLiteral(".");
    int i = 0;
    for (; i < parts.size(); ++i) {
        const QString next = built + QLatin1Char('/') + parts.at(i);
        if (QFileInfo::exists(next)) {
            built = next;
            continue;
        }
        // built is empty only for the first component of an absolute path, which is then looked up
        // in "/".
        const QDir dir(built.isEmpty() ? QStringLiteral("/") : built);
        QString found;
        for (const QString& entry :
             dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
            if (entry.compare(parts.at(i), Qt::CaseInsensitive) == 0) {
                found = entry;
                break;
            }
        }
        // Once a component matches no entry, the components after it cannot exist either, so they
        // are appended as given.
        if (found.isEmpty())
            break;
        built += QLatin1Char('/') + found;
    }
    // A relative path whose first component matched nothing comes back exactly as given.
    if (i == 0 && !path.startsWith(QLatin1Char('/')))
        return path;
    for (; i < parts.size(); ++i)
        built += QLatin1Char('/') + parts.at(i);
    if (!path.startsWith(QLatin1Char('/')) && built.startsWith(QLatin1String("./")))
        built = built.mid(2);
    return built;
}

} // namespace platform

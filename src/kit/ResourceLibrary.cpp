/*
 * Registers a Qt resource file at run time and finds named dialog templates, bitmaps and sounds in
 * the registered resource tree. FolderOf turns a root and a folder into a ":"-prefixed resource
 * path, and FindFile looks in that folder first for exact names, then for the same names without
 * regard to case. Look-ups find this library's files only between a successful Load and the
 * Release that the destructor also performs.
 */
#include "kit/ResourceLibrary.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QResource>

namespace kit {

namespace {

// ":/" + root + folder, e.g. ":/dialogs" or ":/preview/dialogs".
QString FolderOf(const QString& root, const QString& folder)
{
    // A root of "/" already ends the path (":/" + "dialogs"); "/preview" gets the slash added,
    // giving ":/preview/dialogs".
    QString path = QStringLiteral(":") + root;
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path + folder;
}

// The file of `folder` whose name is `name` with one of `extensions` (or `name` itself when it has
// one), compared without regard to case.
QString FindFile(const QString& folder, const QString& name, const QStringList& extensions)
{
    if (name.isEmpty())
        return {};
    QStringList wanted;
    // A name that already has a suffix is tried as given, ahead of the forms with an extension
    // appended ("logo.png" then "logo.png.png").
    if (!QFileInfo(name).suffix().isEmpty())
        wanted << name;
    for (const QString& extension : extensions)
        wanted << name + QLatin1Char('.') + extension;
    const QDir dir(folder);
    // Exact spellings are tried before the folder is listed, so a file named exactly as asked wins
    // without a scan.
    for (const QString& candidate : wanted)
        if (QFileInfo::exists(dir.filePath(candidate)))
            return dir.filePath(candidate);
    // The case-insensitive pass keeps the order of `wanted`, so an earlier extension is preferred
    // over a later one in this pass too.
    const QStringList entries = dir.entryList(QDir::Files);
    for (const QString& candidate : wanted)
        for (const QString& entry : entries)
            if (entry.compare(candidate, Qt::CaseInsensitive) == 0)
                return dir.filePath(entry);
    // Reached for an empty name or when no file matches.
    return {};
}

} // namespace

ResourceLibrary::ResourceLibrary(QString filePath) : filePath_(std::move(filePath))
{
}

ResourceLibrary::~ResourceLibrary()
{
    Release();
}

bool ResourceLibrary::Load()
{
    // A second Load does not register the file again.
    if (loaded_)
        return true;
    error_.clear();
    // Checked apart from registration so the error text tells a missing file from a file that is
    // not a resource file.
    if (!QFileInfo(filePath_).isFile()) {
        error_ = QStringLiteral("Resource library not found: %1").arg(filePath_);
        return false;
    }
    if (!QResource::registerResource(filePath_)) {
        error_ = QStringLiteral("Not a resource library: %1").arg(filePath_);
        return false;
    }
    loaded_ = true;
    return true;
}

void ResourceLibrary::Release()
{
    if (!loaded_)
        return;
    // Unregistered by the same path it was registered with.
    QResource::unregisterResource(filePath_);
    loaded_ = false;
}

QString ResourceLibrary::BesideProgram(const QString& fileName)
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(fileName);
}

QString DialogTemplatePath(const QString& name, const QString& root)
{
    return FindFile(FolderOf(root, QStringLiteral("dialogs")), name, {QStringLiteral("ui")});
}

QString BitmapPath(const QString& name, const QString& root)
{
    // The order here is the order of preference when several files share a name.
    static const QStringList extensions{QStringLiteral("png"), QStringLiteral("bmp"), QStringLiteral("xpm"),
                                        QStringLiteral("svg"), QStringLiteral("ico"), QStringLiteral("jpg")};
    return FindFile(FolderOf(root, QStringLiteral("bitmaps")), name, extensions);
}

QString SoundPath(const QString& name, const QString& root)
{
    return FindFile(FolderOf(root, QStringLiteral("sounds")), name, {QStringLiteral("wav")});
}

QPixmap Bitmap(const QString& name, const QString& root)
{
    const QString path = BitmapPath(name, root);
    // An empty path gives a null pixmap directly instead of loading from "".
    return path.isEmpty() ? QPixmap() : QPixmap(path);
}

} // namespace kit

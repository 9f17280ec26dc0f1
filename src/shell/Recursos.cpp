/*
 * Loads the resource library and offers small helpers that rely on it: bitmaps read from its
 * registered paths, Windows colour numbers, and titled tooltip text.
 */
#include "shell/Recursos.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QResource>

namespace shell {

namespace {

QString FindLibrary()
{
    const QString name = QStringLiteral("quorvane.rcc");
    QStringList places;
    // Without an application object only the current folder is tried.
    if (QCoreApplication::instance())
        places << QCoreApplication::applicationDirPath() + QLatin1Char('/') + name;
    places << QDir::current().filePath(name);
    for (const QString& place : places)
        if (QFileInfo::exists(place))
            return place;
    // When neither place exists the first one is returned, so the load error names that path.
    return places.first();
}

} // namespace

ResourceLibrary::ResourceLibrary(const QString& file)
    : file_(file.isEmpty() ? FindLibrary() : file)
{
    loaded_ = QResource::registerResource(file_);
    if (!loaded_)
        error_ = QStringLiteral("the resource library %1 cannot be loaded%2")
                     .arg(file_, QFileInfo::exists(file_) ? QString() : QStringLiteral(": no such file"));
}

ResourceLibrary::~ResourceLibrary()
{
    Release();
}

void ResourceLibrary::Release()
{
    if (loaded_)
        QResource::unregisterResource(file_);
    loaded_ = false;
}

QPixmap Bitmap(const QString& name)
{
    // A PNG is preferred to a BMP of the same name; both are found only while the library is
    // registered.
    for (const char* ext : {".png", ".bmp"}) {
        const QString path = QStringLiteral(":/bitmaps/") + name + QLatin1String(ext);
        if (QFileInfo::exists(path))
            return QPixmap(path);
    }
    return {};
}

QColor ColorWindows(int rgb)
{
    // The red byte is the lowest: 33023 (255 + 128 * 256) gives red 255, green 128, blue 0.
    return QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
}

QString TooltipConTitulo(const QString& title, const QString& text)
{
    // Both parts are HTML-escaped, and the pre white-space keeps the title on one line.
    return QStringLiteral("<p style='white-space:pre'><b>%1</b></p><p>%2</p>")
        .arg(title.toHtmlEscaped(), text.toHtmlEscaped());
}

} // namespace shell

#pragma once
// The resource library of quorvane (quorvane.rcc: dialog templates, bitmaps, sounds) and the small
// helpers the main window takes from it.
#include <QColor>
#include <QPixmap>
#include <QString>

namespace shell {

// Registers the resource library for the life of the object; shut-down releases it.
class ResourceLibrary {
public:
    // `file` as given, or, when empty, "quorvane.rcc" beside the program, then in the current folder.
    explicit ResourceLibrary(const QString& file = {});
    ~ResourceLibrary();
    ResourceLibrary(const ResourceLibrary&) = delete;
    ResourceLibrary& operator=(const ResourceLibrary&) = delete;

    bool Loaded() const { return loaded_; }
    const QString& File() const { return file_; }
    QString Error() const { return error_; }
    void Release();

private:
    QString file_;
    QString error_;
    bool loaded_ = false;
};

// A bitmap of the resource library by name ("recicle"); a null pixmap when it is missing.
QPixmap Bitmap(const QString& name);

// A Windows colour number (red + green * 256 + blue * 65536).
QColor ColorWindows(int rgb);

// The text of a balloon tooltip with a title.
QString TooltipConTitulo(const QString& title, const QString& text);

} // namespace shell

#pragma once
// A resource library: a Qt binary resource file (.rcc) registered at run time by file name.
// Its content is found under ":/dialogs/<name>.ui", ":/bitmaps/<name>.<ext>", ":/sounds/<name>.wav".
// A second library keeps its files apart by building them under a prefix of its own (the preview's
// under "/preview": ":/preview/dialogs/..."), and its look-ups pass that root. Names match without
// regard to case.
//
//   kit::ResourceLibrary library(kit::ResourceLibrary::BesideProgram("quorvane.rcc"));
//   if (!library.Load()) kit::ShowStop(library.ErrorText());
//   ...                                   // dialogs, bitmaps, the click come from it
//   library.Release();                    // shut-down (the destructor releases too)
#include <QPixmap>
#include <QString>

namespace kit {

class ResourceLibrary {
public:
    explicit ResourceLibrary(QString filePath);
    ~ResourceLibrary();
    ResourceLibrary(const ResourceLibrary&) = delete;
    ResourceLibrary& operator=(const ResourceLibrary&) = delete;

    // Registers the file. False when it is missing or not a resource file (ErrorText says which).
    bool Load();
    // Unregisters it; nothing when not loaded.
    void Release();
    bool IsLoaded() const { return loaded_; }
    QString ErrorText() const { return error_; }
    QString FilePath() const { return filePath_; }

    // Path of a file named `fileName` in the folder of the running program.
    static QString BesideProgram(const QString& fileName);

private:
    QString filePath_;
    QString error_;
    bool loaded_ = false;
};

// Look-ups in the registered libraries, under `root` ("/", or "/preview" for the preview's files).
// Each returns an empty path / null pixmap when the resource is not there.
QString DialogTemplatePath(const QString& name, const QString& root = QStringLiteral("/"));
QString BitmapPath(const QString& name, const QString& root = QStringLiteral("/"));
QString SoundPath(const QString& name, const QString& root = QStringLiteral("/"));
QPixmap Bitmap(const QString& name, const QString& root = QStringLiteral("/"));

} // namespace kit

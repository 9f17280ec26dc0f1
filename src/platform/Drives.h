#pragma once
#include <QChar>
#include <QList>
#include <QString>

namespace platform {

// Drive letters of the Windows paths the programs use. A drive is a folder standing for its root:
// QUORVANE_DRIVES maps letters to folders ("C=/srv/c:D=/mnt/d"); with no mapping for C, "/" is drive C.
// The current drive is the mapped folder holding the current folder (the deepest one when several do);
// a current folder outside every mapped folder is on drive C.
class Drives {
public:
    // Mapping text as in QUORVANE_DRIVES; currentFolder is an absolute local path.
    Drives(const QString& mapping, const QString& currentFolder);
    // QUORVANE_DRIVES and the process's current folder.
    static Drives FromEnvironment();

    // Local folder of a drive letter; empty when the letter is not mapped.
    QString Root(QChar letter) const;
    QChar CurrentLetter() const { return current_; }
    QString CurrentRoot() const { return Root(current_); }
    QString CurrentFolder() const { return folder_; }
    bool CurrentIsC() const { return current_ == QLatin1Char('C'); }

    // Local path of a Windows path: "X:\a\b" on drive X, "\a\b" at the root of the current drive,
    // "a\b" or ".\a\b" under the current folder. Existing components are matched without regard to
    // case (a table named "glns" finds "GLNS.DBF"); missing ones keep the spelling given.
    QString Local(const QString& windowsPath) const;

    // The Windows path a user sees for a local path: "C:\quorvane\Quorvane.ini" for a file under the
    // folder of drive C (the deepest mapped folder holding it wins); a path on no drive unchanged.
    QString Windows(const QString& localPath) const;

    // Errors of the mapping text ("X=folder" items that could not be read); empty when it is sound.
    QString MappingErrors() const { return errors_; }

private:
    struct Mapping {
        QChar letter;
        QString root;
    };
    QList<Mapping> drives_;
    QString folder_;
    QChar current_ = QLatin1Char('C');
    QString errors_;
};

// An existing path whose components match `path`'s without regard to case, component by component
// from the first that does not exist as spelled; `path` itself when nothing better is found.
QString FindNoCase(const QString& path);

} // namespace platform

#pragma once
#include "platform/AutomationObject.h"

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace platform {

// A failure of the word processor while it works on a document; what() carries its own detail.
class WordError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Save formats of SaveAs and the fixed format of ExportAsFixedFormat.
inline constexpr int kWordFormatDocument97 = 0;  // .doc
inline constexpr int kWordFormatDefault = 16;    // .docx
inline constexpr int kWordFixedFormatPdf = 17;   // PDF
inline constexpr int kWordOrientationPortrait = 0;
inline constexpr int kWordOrientationLandscape = 1;
inline constexpr int kWordFileDialogSaveAs = 2;

struct WordPageSetup {
    int orientation = kWordOrientationPortrait;
    double leftMargin = 0; // points
    double topMargin = 0;
    double rightMargin = 0;
    double bottomMargin = 0;
};

// One document the word processor holds open. The members throw WordError when the word processor fails.
class WordDocument {
public:
    virtual ~WordDocument() = default;
    virtual void SetPageSetup(const WordPageSetup& setup) = 0;
    // Saves to `path`: format 0 a Word 97-2003 document, 16 (or none) a Word 2007 document.
    virtual void SaveAs(const std::string& path, std::optional<int> format = std::nullopt) = 0;
    // Writes `path` in the fixed format (17: PDF); `openAfterExport` is not supported and must be false.
    virtual void ExportAsFixedFormat(const std::string& path, int format, bool openAfterExport) = 0;
    // Closes the document; it is never saved by closing. Closing twice does nothing.
    virtual void Close(bool saveChanges) = 0;
};

// The word processor ("Word.Application"): the running instance found, or one started for the step.
// A step's instance ends with CerrarProceso or, at the latest, with the object: the one this object
// started, or one found on the step's pipe and profile that an earlier step started and left running
// (its program ended in the middle of the step). Any other instance found stays running with its own
// documents.
class WordApplication : public AutomationObject {
public:
    // The version text: "16.0" when the word processor writes Word 2007 documents, else "11.0".
    virtual std::string Version() = 0;
    // A new empty document; null when the word processor made none.
    virtual std::unique_ptr<WordDocument> DocumentsAdd() = 0;
    // The extensions text of each filter of the file dialog of that kind (2: Save As), in order.
    virtual std::vector<std::string> FileDialogFilters(int dialogKind) = 0;
    // Inserts the picture file at the insertion point of the last document added, at the picture's own
    // size, embedded in the document (linkToFile false, saveWithDocument true are the only choices).
    virtual void InlineShapesAddPicture(const std::string& file, bool linkToFile, bool saveWithDocument) = 0;
    // True when the word-processor process is a step's: started by this object, or taken over from an
    // earlier step that left it running.
    virtual bool StartedByStep() const = 0;
    // The process id of the step's word-processor process; 0 when the instance found is another's.
    virtual int StartedProcessId() const = 0;
    // Ends the word-processor process when it is a step's; otherwise does nothing.
    virtual void CerrarProceso() = 0;
};

} // namespace platform

namespace platform {

// Where and how the word processor is reached.
struct WordOptions {
    std::string pipeName = "quorvane_writer"; // the pipe a running instance accepts connections on
    std::string profileDir;                   // profile of an instance started here; empty: the user's cache
    std::string program = "/usr/lib/libreoffice/program/soffice.bin";
    std::string module;                       // the Writer module; empty: beside the program
    int startSeconds = 90;                    // longest wait for a started instance to accept and answer
};

// The word processor: the running instance on the pipe, else a newly started one; null when there is
// none installed or it cannot be started, with `error` telling why.
std::unique_ptr<WordApplication> ObtainWordProcessor(const WordOptions& options, std::string& error);

} // namespace platform

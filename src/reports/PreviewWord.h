#pragma once
// The word processor of the preview's export and e-mail steps.
#include "platform/WordApplication.h"

#include <QString>

#include <memory>
#include <optional>

namespace reports {

class TPreview;

// The word processor of one step: the instance the step started is ended when the step ends, on every
// way out; a running instance it found stays running.
struct PasoWord {
    PasoWord() = default;
    ~PasoWord();
    PasoWord(const PasoWord&) = delete;
    PasoWord& operator=(const PasoWord&) = delete;
    std::unique_ptr<platform::WordApplication> word;
};

// Obtains the step's word processor under the wait cursor; when there is none, says so and returns false.
bool ObtieneWord(PasoWord& paso);
// The preview's document name with today's date as six digits ("File" + ddmmyy for "File").
QString NombreConFecha(const QString& nombre);

// The automation object of the ProgID (the running instance, else a new one); null without a message.
std::unique_ptr<platform::WordApplication> FWGetOleObject(const char* progId);
std::unique_ptr<platform::WordApplication> WinWordObj();
// The numeric value of the word processor's version text ("16.0" gives 16).
int WordVersion(platform::WordApplication& word);
// True when the Save-As dialog of the step's word processor offers "*.pdf"; kept for the whole run.
bool WordHasPdfPlugin(PasoWord& paso);
// The module-wide answer of WordHasPdfPlugin (tests may forget it).
std::optional<bool>& WordPdfKnown();
// The preview's pages as a new, unsaved document of the step's word processor; null after a message.
// A failure of the word processor while it inserts the pages throws platform::WordError.
std::unique_ptr<platform::WordDocument> ConvertToWordDoc(TPreview& preview, PasoWord& paso);
// Ends the word-processor process the step started (only that one).
void CerrarProceso(PasoWord& paso, const char* executable);

} // namespace reports

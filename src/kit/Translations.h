#pragma once
// Qt's own texts (standard buttons, file dialogs, edit menus) in Spanish, from the Qt translations
// installed with the system (Debian's qt6-translations-l10n). The programs' own texts are never
// translated.

namespace kit {

// Installs Qt's Spanish translations into the running application, once; later calls do nothing.
// False when there is no application or no translation file was found.
bool InstallQtTranslations();

} // namespace kit

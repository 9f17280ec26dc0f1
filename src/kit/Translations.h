#pragma once
// The programs run in Spanish (Argentina) whatever the machine's locale is: Qt's own texts (standard
// buttons, file dialogs, edit menus) from the Qt translations installed with the system (Debian's
// qt6-translations-l10n), and the numbers, dates and sizes Qt writes. The programs' own texts are
// never translated. The C library keeps the machine's locale.

namespace kit {

// Makes Spanish (Argentina) Qt's system locale. Must run before the application object is made (Qt
// reads the system locale once, while it starts); returns `argc` for a base-class initialiser.
int& UseProgramLocale(int& argc);

// Spanish (Argentina) as the default locale, and Qt's Spanish translations installed into the running
// application, once; later calls do nothing. False when there is no application or no translation
// file was found.
bool InstallQtTranslations();

} // namespace kit

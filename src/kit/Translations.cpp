#include "kit/Translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace kit {

namespace {
const char* const kInstalled = "kitQtTranslations";
} // namespace

bool InstallQtTranslations()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return false;
    if (app->property(kInstalled).isValid())
        return app->property(kInstalled).toBool();
    auto* translator = new QTranslator(app);
    const bool loaded = translator->load(QLocale(QLocale::Spanish, QLocale::Argentina), QStringLiteral("qtbase"),
                                         QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    if (loaded)
        QCoreApplication::installTranslator(translator);
    else
        delete translator;
    app->setProperty(kInstalled, loaded);
    return loaded;
}

} // namespace kit

#include "kit/Translations.h"

#include <QCoreApplication>
#include <QHash>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace kit {

namespace {

const char* const kInstalled = "kitQtTranslations";
const char* const kLocaleName = "es_AR.UTF-8";

QLocale ProgramLocale()
{
    return QLocale(QLocale::Spanish, QLocale::Argentina);
}

// Texts of Qt's dialogs that the installed Spanish translations leave in English.
class MissingTexts : public QTranslator {
public:
    using QTranslator::QTranslator;

    QString translate(const char* context, const char* sourceText, const char* disambiguation, int n) const override
    {
        Q_UNUSED(disambiguation);
        Q_UNUSED(n);
        static const QHash<QByteArray, QString> texts{
            {"QAbstractFileIconProvider|Folder", QStringLiteral("Carpeta")},
            {"QAbstractFileIconProvider|Drive", QStringLiteral("Unidad")},
            {"QAbstractFileIconProvider|File", QStringLiteral("Archivo")},
            {"QAbstractFileIconProvider|File Folder", QStringLiteral("Carpeta de archivos")},
            {"QAbstractFileIconProvider|Alias", QStringLiteral("Alias")},
            {"QAbstractFileIconProvider|Shortcut", QStringLiteral("Acceso directo")},
            {"QAbstractFileIconProvider|Unknown", QStringLiteral("Desconocido")},
        };
        return texts.value(QByteArray(context) + '|' + sourceText);
    }

    bool isEmpty() const override { return false; }
};

} // namespace

int& UseProgramLocale(int& argc)
{
    // Qt takes its system locale from these variables, once, when it is first asked for it; the
    // variable is put back at once, so that the C library and the programs started later see the
    // machine's own.
    const QByteArray previous = qgetenv("LC_ALL");
    const bool hadPrevious = qEnvironmentVariableIsSet("LC_ALL");
    qputenv("LC_ALL", kLocaleName);
    const QLocale system = QLocale::system();
    Q_UNUSED(system);
    if (hadPrevious)
        qputenv("LC_ALL", previous);
    else
        qunsetenv("LC_ALL");
    return argc;
}

bool InstallQtTranslations()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return false;
    if (app->property(kInstalled).isValid())
        return app->property(kInstalled).toBool();
    QLocale::setDefault(ProgramLocale());
    auto* translator = new QTranslator(app);
    const bool loaded = translator->load(ProgramLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                                         QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    if (loaded) {
        QCoreApplication::installTranslator(new MissingTexts(app));
        QCoreApplication::installTranslator(translator);
    } else {
        delete translator;
    }
    app->setProperty(kInstalled, loaded);
    return loaded;
}

} // namespace kit

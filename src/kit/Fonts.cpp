#include "kit/Fonts.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QList>
#include <QRawFont>
#include <QStringList>
#include <QtEndian>

#include <algorithm>

namespace kit {

namespace {

struct FaceRule {
    QString face;           // as the programs name it, matched without regard to case
    QList<int> rasterCells; // the cell heights of a raster face, smallest first; empty for an outline face
    QStringList drawnWith;  // installed faces to draw it with, the first one present wins
};

const QList<FaceRule>& Rules()
{
    static const QList<FaceRule> rules{
        {QStringLiteral("MS Sans Serif"), {13, 16, 20, 24, 29, 37},
         {QStringLiteral("Microsoft Sans Serif"), QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"),
          QStringLiteral("DejaVu Sans")}},
        {QStringLiteral("Tahoma"), {}, {QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans")}},
        {QStringLiteral("Arial"), {},
         {QStringLiteral("Arial"), QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"),
          QStringLiteral("DejaVu Sans")}},
        {QStringLiteral("Roman"), {},
         {QStringLiteral("Liberation Serif"), QStringLiteral("Tinos"), QStringLiteral("DejaVu Serif")}},
    };
    return rules;
}

// Faces that Debian installs outside the font folders (fonts-wine's Tahoma is metric-compatible).
void AddFacesOutsideFontFolders()
{
    static const bool added = [] {
        if (QFontDatabase::families().contains(QStringLiteral("Tahoma"), Qt::CaseInsensitive))
            return true;
        for (const char* file : {"/usr/share/wine/fonts/tahoma.ttf", "/usr/share/wine/fonts/tahomabd.ttf"})
            if (QFileInfo::exists(QString::fromLatin1(file)))
                QFontDatabase::addApplicationFont(QString::fromLatin1(file));
        return true;
    }();
    (void)added;
}

const FaceRule* RuleOf(const QString& face)
{
    for (const FaceRule& rule : Rules())
        if (rule.face.compare(face.trimmed(), Qt::CaseInsensitive) == 0)
            return &rule;
    return nullptr;
}

// The installed face drawn for `face`: the first installed of the rule's faces, else what the
// system's font matching gives.
QString InstalledFace(const QString& face, const FaceRule* rule, bool bold)
{
    const QStringList families = QFontDatabase::families();
    const QStringList wanted = rule ? rule->drawnWith : QStringList{face};
    for (const QString& candidate : wanted)
        for (const QString& family : families)
            if (family.compare(candidate, Qt::CaseInsensitive) == 0)
                return family;
    QFont probe(wanted.isEmpty() ? face : wanted.last());
    probe.setBold(bold);
    return QFontInfo(probe).family();
}

int RasterCell(const FaceRule& rule, int height)
{
    int cell = rule.rasterCells.first();
    for (int size : rule.rasterCells)
        if (size <= height)
            cell = size;
    return cell;
}

// The em (pixel size) at which `face` fills a Windows cell of `cell` pixels: the cell scaled by
// units per em over the face's Windows ascent plus descent, rounded.
int EmForCell(const QString& face, int cell, bool bold)
{
    QFont probe(face);
    probe.setBold(bold);
    probe.setPixelSize(cell);
    const QRawFont raw = QRawFont::fromFont(probe);
    const QByteArray os2 = raw.fontTable("OS/2");
    const QByteArray head = raw.fontTable("head");
    if (os2.size() >= 78 && head.size() >= 20) {
        const auto word = [](const QByteArray& table, int offset) {
            return static_cast<int>(qFromBigEndian<quint16>(table.constData() + offset));
        };
        const int unitsPerEm = word(head, 18);
        const int winAscentPlusDescent = word(os2, 74) + word(os2, 76);
        if (unitsPerEm > 0 && winAscentPlusDescent > 0)
            return std::max(1, qRound(static_cast<double>(cell) * unitsPerEm / winAscentPlusDescent));
    }
    // A face without Windows metrics: the largest em whose ascent and descent fit the cell.
    int pixels = cell;
    while (pixels > 1 && QFontMetrics(probe).height() > cell)
        probe.setPixelSize(--pixels);
    return pixels;
}

} // namespace

FontChoice ChooseFont(const QString& face, int height, bool bold)
{
    const FaceRule* rule = RuleOf(face);
    const bool raster = rule && !rule->rasterCells.isEmpty();
    const int cell = raster ? RasterCell(*rule, height) : std::max(1, height);
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        QFont font(face);
        font.setBold(bold);
        font.setPixelSize(cell);
        return {font, face, cell, raster};
    }
    AddFacesOutsideFontFolders();
    const QString installed = InstalledFace(face, rule, bold);
    QFont font(installed);
    font.setBold(bold);
    font.setPixelSize(EmForCell(installed, cell, bold));
    return {font, installed, cell, raster};
}

} // namespace kit

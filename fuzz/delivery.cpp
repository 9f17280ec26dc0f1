// The wholesaler's delivery file: any bytes, read as lines of at most 100 columns and packages of
// fixed columns, straight from memory and through the file reader.
#include "support/FuzzFiles.h"

#include "reception/ArchivoDrogueria.h"

#include <algorithm>

namespace {

void Packages(const QByteArray& bytes)
{
    const QStringList lines = reception::LineasDeEntrega(bytes);
    for (const QString& line : lines)
        fuzz::Check(line.size() <= 100 && !line.contains(QLatin1Char('\t')) && !line.contains(QLatin1Char('\n')),
                    "a line over 100 columns, with a tab or a line feed", line);
    const auto packages = reception::PaquetesDeEntrega(bytes);
    // Packages must number one fewer than lines, never below zero: 5 lines give 4 packages, 0
    // lines give 0.
    fuzz::Check(qsizetype(packages.size()) == std::max<qsizetype>(lines.size() - 1, 0), "one package per line");
    for (const reception::PaqueteEntregado& p : packages) {
        fuzz::Check(p.gtin.size() == 14, "GTIN not 14 characters", p.gtin);
        // A serial is at most 20 characters with no trailing blank.
        fuzz::Check(p.serial.size() <= 20 && !p.serial.endsWith(QLatin1Char(' ')), "serial over 20 or with blanks",
                    p.serial);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    Packages(bytes);
    const QString path = fuzz::ScratchPath(QStringLiteral("entrega.txt"));
    // The same bytes go to a scratch file, so the file reader can be checked against the in-memory
    // parse.
    fuzz::WriteFile(path, bytes);
    std::vector<reception::PaqueteEntregado> read;
    QString reason;
    // LeeEntrega passes each package to the callback; every fuzz input must be read, and the
    // reason it gives is shown if one is not.
    fuzz::Check(reception::LeeEntrega(path, [&read](const reception::PaqueteEntregado& p) { read.push_back(p); }, reason),
                "a small file not read", reason);
    const auto packages = reception::PaquetesDeEntrega(bytes);
    fuzz::Check(read.size() == packages.size(), "the file read gives other packages than its bytes");
    // Compared pair by pair within the shorter list, so a count mismatch already reported does not
    // index past either end.
    for (size_t i = 0; i < read.size() && i < packages.size(); ++i)
        fuzz::Check(read[i].gtin == packages[i].gtin && read[i].serial == packages[i].serial,
                    "the file read gives other packages than its bytes", read[i].gtin + read[i].serial);
    // Removed so that the next input starts without this file.
    fuzz::RemoveFile(path);
    return 0;
}

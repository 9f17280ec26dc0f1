/*
 * Checks the request copies the program writes against what the simulator recorded. A copy must
 * end with exactly one 0x1A byte and is read as Windows-1252. Its two masked password elements get
 * the real password back, and the result must load as XML and serialise to the posted body.
 * BytesDeCopia writes the same format the other way round, and Respuestas joins the recorded
 * replies.
 */
#include "support/Copias.h"

#include "platform/Cp1252.h"
#include "platform/XmlDocument.h"
#include "service/RequestText.h"

namespace prueba {

namespace {

const std::string kMascara = "********";

// Puts the password back into the first element opened by `apertura` (up to its ">"), which must hold
// the mask and close with `cierre`. False when it does not.
bool Restituye(std::string& texto, const std::string& apertura, const std::string& cierre, const std::string& clave)
{
    const size_t abre = texto.find(apertura);
    if (abre == std::string::npos)
        return false;
    // The content starts after the opening tag's '>', so the opening tag may carry attributes.
    const size_t contenido = texto.find('>', abre) + 1;
    // The mask must be followed directly by the closing tag, as in <arg1>********</arg1>; a longer
    // or different value fails.
    if (texto.compare(contenido, kMascara.size() + cierre.size(), kMascara + cierre) != 0)
        return false;
    // The password is XML-escaped so that characters like & still load when the text is parsed.
    texto.replace(contenido, kMascara.size(), service::XmlEscape(clave));
    return true;
}

} // namespace

QString DifiereDelPedido(const QByteArray& copia, const tracesim::RecordedRequest& pedido, const std::string& clave)
{
    // Counting the bytes also rejects a copy that has a 0x1A in the middle in addition to the one
    // at the end.
    if (copia.isEmpty() || !copia.endsWith('\x1A') || copia.count('\x1A') != 1)
        return QStringLiteral("the copy does not end with its one end byte: ") + QString::fromLatin1(copia);
    std::string texto = platform::Cp1252ToUtf8(copia.chopped(1).toStdString());
    // These two operations carry the password in arg2; every other operation carries it in arg1.
    const bool argumento2 = pedido.operation == "sendMedicamentos" || pedido.operation == "sendCancelacTransaccParcial";
    const std::string argumento = argumento2 ? "arg2" : "arg1";
    if (!Restituye(texto, "<wsse:Password", "</wsse:Password>", clave))
        return QStringLiteral("the header's password is not masked: ") + QString::fromStdString(texto);
    if (!Restituye(texto, "<" + argumento + ">", "</" + argumento + ">", clave))
        return QStringLiteral("the password argument is not masked: ") + QString::fromStdString(texto);
    platform::XmlDocument documento;
    if (!documento.LoadXml(texto))
        return QStringLiteral("the copy does not load: ") + QString::fromStdString(texto);
    // The reserialised document, not the raw copy, is compared with the posted body.
    const std::string serializado = documento.Xml();
    if (serializado != pedido.body)
        return QStringLiteral("the copy is not the request posted:\n") + QString::fromStdString(serializado)
            + QStringLiteral("\nposted:\n") + QString::fromStdString(pedido.body);
    return {};
}

QByteArray BytesDeCopia(const std::string& texto)
{
    return QByteArray::fromStdString(platform::Utf8ToCp1252(texto)) + '\x1A';
}

std::string Respuestas(const std::vector<tracesim::RecordedRequest>& pedidos, const std::string& tras)
{
    std::string texto;
    for (const tracesim::RecordedRequest& pedido : pedidos)
        texto += pedido.reply + tras;
    return texto;
}

} // namespace prueba

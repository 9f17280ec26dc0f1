#!/usr/bin/env python3
"""Writes the demo's user manual demo/manual/quorvane.pdf: a plain PDF with Helvetica text."""
import os

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
OUT = os.path.join(ROOT, "demo", "manual", "quorvane.pdf")

PAGES = [
    ("Quorvane - Manual del usuario", [
        "Quorvane informa al sistema nacional de trazabilidad de medicamentos los",
        "movimientos de los envases trazables de la farmacia.",
        "",
        "Ingreso al sistema",
        "Al iniciar, escriba su clave en el campo INGRESE SU CLAVE y presione Enter",
        "o el botón de la llave. La clave es la contraseña del usuario del servicio.",
        "Se admiten tres intentos; el cuarto cierra el programa.",
        "Hasta ingresar la clave solo funcionan la ayuda y la salida.",
        "",
        "Barra de botones (de arriba hacia abajo)",
        "  RECEPCION: recepción de productos desde el eslabón anterior.",
        "  TRAZA MANUAL: operaciones de trazabilidad en forma individual.",
        "  CONSULTA y CANCELACIONES: consulta y cancelación de transacciones.",
        "  VENTAS: traza de las ventas acumuladas en Meldorix.",
        "  CONSULTA: transacciones pendientes.",
        "  STOCK: consulta de stock de un producto.",
        "  DATOS: datos del usuario (GLN, usuario, contraseña, tipo de agente).",
        "  AYUDA: muestra u oculta este manual.",
        "  SALIR: termina el programa.",
    ]),
    ("Menú y barra de estado", [
        "El menú FUNCIONES DE TRAZABILIDAD abre las mismas pantallas que la barra.",
        "El menú BASES DE DATOS permite mantener los GLN de origen y los eventos.",
        "SALIR pregunta antes de terminar el programa.",
        "",
        "La barra de estado muestra la dirección del servicio, la fecha y la hora.",
        "",
        "Este manual se cierra con el botón AYUDA o con un doble clic",
        "sobre la ventana principal.",
    ]),
]


def escape(text):
    return text.replace("\\", "\\\\").replace("(", "\\(").replace(")", "\\)")


def page_stream(title, lines):
    ops = ["BT", "/F2 18 Tf", "60 780 Td", "(" + escape(title) + ") Tj", "/F1 12 Tf", "0 -34 Td", "16 TL"]
    for line in lines:
        ops.append("(" + escape(line) + ") '")
    ops.append("ET")
    return "\n".join(ops).encode("cp1252")


def build():
    objects = []  # bodies; object n is objects[n-1]
    def add(body):
        objects.append(body)
        return len(objects)
    catalog = add(None)
    pages = add(None)
    font = add(b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>")
    bold = add(b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold /Encoding /WinAnsiEncoding >>")
    kids = []
    for title, lines in PAGES:
        stream = page_stream(title, lines)
        content = add(b"<< /Length %d >>\nstream\n" % len(stream) + stream + b"\nendstream")
        kids.append(add(("<< /Type /Page /Parent %d 0 R /MediaBox [0 0 595 842] /Contents %d 0 R "
                         "/Resources << /Font << /F1 %d 0 R /F2 %d 0 R >> >> >>"
                         % (pages, content, font, bold)).encode()))
    objects[catalog - 1] = b"<< /Type /Catalog /Pages %d 0 R >>" % pages
    objects[pages - 1] = ("<< /Type /Pages /Kids [%s] /Count %d >>"
                          % (" ".join("%d 0 R" % k for k in kids), len(kids))).encode()
    out = bytearray(b"%PDF-1.4\n%\xe2\xe3\xcf\xd3\n")
    offsets = []
    for n, body in enumerate(objects, 1):
        offsets.append(len(out))
        out += b"%d 0 obj\n" % n + body + b"\nendobj\n"
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    for off in offsets:
        out += b"%010d 00000 n \n" % off
    out += b"trailer\n<< /Size %d /Root %d 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, catalog, xref)
    return bytes(out)


if __name__ == "__main__":
    os.makedirs(os.path.dirname(OUT), exist_ok=True)
    with open(OUT, "wb") as f:
        f.write(build())

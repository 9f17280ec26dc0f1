#!/usr/bin/python3
"""An SMTP sink on loopback: keeps every message it is given in a folder, never relays.

smtp_sink.py --out DIR [--port N] [--tls none|starttls|smtps] [--cert PEM --key PEM] [--user U --password P]
Prints "READY <port>" once it accepts. Each message is written to DIR/NNN.eml with its envelope
recipients in DIR/NNN.rcpt; every login attempt is written to DIR/auth.log with whether the
connection was TLS at that moment."""
import argparse
import os
import socket
import ssl
import sys
import threading

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Sink:
    def __init__(self, out):
        self.out = out
        self.count = 0
        self.lock = threading.Lock()

    async def handle_DATA(self, server, session, envelope):
        with self.lock:
            self.count += 1
            base = os.path.join(self.out, "%03d" % self.count)
        with open(base + ".rcpt", "w") as f:
            f.write("\n".join(envelope.rcpt_tos) + "\n")
        with open(base + ".eml", "wb") as f:
            f.write(envelope.original_content or envelope.content)
        return "250 OK"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--out", required=True)
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--tls", choices=["none", "starttls", "smtps"], default="none")
    parser.add_argument("--cert")
    parser.add_argument("--key")
    parser.add_argument("--user")
    parser.add_argument("--password")
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    port = args.port or free_port()

    context = None
    if args.tls != "none":
        context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        context.load_cert_chain(args.cert, args.key)

    def authenticator(server, session, envelope, mechanism, auth_data):
        tls = bool(session.ssl) or server.transport.get_extra_info("ssl_object") is not None
        ok = (args.user is not None and auth_data.login == args.user.encode()
              and auth_data.password == args.password.encode())
        with open(os.path.join(args.out, "auth.log"), "a") as f:
            f.write("%s tls=%s ok=%s\n" % (mechanism, tls, ok))
        # handled=False: the server itself answers a refused login (535)
        return AuthResult(success=ok, handled=False)

    params = dict(authenticator=authenticator, auth_require_tls=False, auth_required=args.user is not None)
    if args.tls == "starttls":
        params["tls_context"] = context
    controller = Controller(Sink(args.out), hostname="127.0.0.1", port=port,
                            ssl_context=context if args.tls == "smtps" else None,
                            server_hostname="localhost", **params)
    controller.start()
    print("READY %d" % port, flush=True)
    try:
        sys.stdin.read()  # runs until its input closes
    finally:
        controller.stop()


if __name__ == "__main__":
    main()

#!/usr/bin/env bash
# Sets up the machine, builds, prepares a demo working folder under demo-run/ and starts quorvane on
# it, with the traceability service simulator listening on loopback. The simulator stops when
# quorvane exits. Without a display quorvane runs under xvfb-run.
#   DEMO_SECONDS=N   end quorvane after N seconds (for a quick check)
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT="$PWD"

bash scripts/setup.sh
bash scripts/build.sh
BUILD_DIR="${QV_BUILD_DIR:-build}"
BUILD="$(cd "$BUILD_DIR" && pwd)"

# Drive C of the demo is demo-run/c: the working folder C:\quorvane holds the settings file, the
# reference tables and the manual; the back-office system's table lies in C:\meldorix.
RUN="$ROOT/demo-run"
DRIVE_C="$RUN/c"
WORK="$DRIVE_C/quorvane"
rm -rf "$RUN"
mkdir -p "$WORK/manual" "$DRIVE_C/meldorix" "$RUN/simulador"
cp demo/GLNS.DBF demo/EVENTOS.DBF "$WORK/"
cp demo/manual/quorvane.pdf "$WORK/manual/"
# A wholesaler's delivery file at the root of drive C, for the reception screen's import: three of its
# packages are pending at the simulator, the fourth is not.
cp demo/drogueria-sur.txt "$DRIVE_C/"
export QUORVANE_DRIVES="C=$DRIVE_C"

# The back-office tables, with a few sales waiting to be reported.
BACKOFFICE="$BUILD/tools/backoffice/backoffice"
"$BACKOFFICE" create-mxtraza "$DRIVE_C/meldorix/mxtraza" >/dev/null
"$BACKOFFICE" create-mxobsoc "$WORK/mxobsoc" >/dev/null
"$BACKOFFICE" add-obsoc "$WORK/mxobsoc" --anmat 1 --descr "PARTICULAR" >/dev/null
"$BACKOFFICE" add-obsoc "$WORK/mxobsoc" --anmat 112 --descr "OBRA SOCIAL DEMO" >/dev/null
"$BACKOFFICE" add-obsoc "$WORK/mxobsoc" --anmat 0 --descr "MUTUAL SIN CODIGO ANMAT" >/dev/null
"$BACKOFFICE" add-sale "$DRIVE_C/meldorix/mxtraza" --gtin 07795312002103 --serie IBU0001 \
  --producto "IBUPROFENO 400 X 20" --codos 112 --nroaf 445566 --nrotick 0001-00012345 >/dev/null
"$BACKOFFICE" add-sale "$DRIVE_C/meldorix/mxtraza" --gtin 07791234000017 --serie AMX0001 \
  --producto "AMOXICILINA 500 X 16" --codos 1 --nrotick 0001-00012346 >/dev/null
"$BACKOFFICE" add-sale "$DRIVE_C/meldorix/mxtraza" --gtin 07798765000019 --serie ENA0001 \
  --producto "ENALAPRIL 10 X 30" --codos 112 --nroaf 778899 --nrotick 0001-00012347 >/dev/null

# The service simulator on a free loopback port; its first line names the endpoint.
SIM_LOG="$RUN/simulador/tracesim.log"
"$BUILD/tools/simulator/tracesim" --host 127.0.0.1 --port 0 --data "$RUN/simulador" \
  --seed demo/tracesim.txt >"$SIM_LOG" 2>&1 &
SIM_PID=$!
SINK_PID=""
stop_simulator() {
  for pid in "$SIM_PID" $SINK_PID; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
}
trap stop_simulator EXIT
URL=""
for _ in $(seq 1 100); do
  URL="$(sed -n 's/^tracesim escuchando en //p' "$SIM_LOG")"
  [ -n "$URL" ] && break
  kill -0 "$SIM_PID" 2>/dev/null || break
  sleep 0.1
done
if [ -z "$URL" ]; then
  echo "demo: the simulator did not start:" >&2
  cat "$SIM_LOG" >&2
  exit 1
fi

# An SMTP sink for the preview's e-mail on 127.0.0.1:2525 (STARTTLS, login farmacia / demo1234), with a
# certificate of its own that the demo's quorvane trusts; it keeps each message in demo-run/correo and
# runs while its input (fd 4 of this script) is open.
MAIL_DIR="$RUN/correo"
mkdir -p "$MAIL_DIR"
openssl req -x509 -newkey rsa:2048 -nodes -subj /CN=localhost -days 30 \
  -addext "subjectAltName=IP:127.0.0.1,DNS:localhost" \
  -keyout "$RUN/smtp-key.pem" -out "$RUN/smtp-cert.pem" >/dev/null 2>&1
mkfifo "$RUN/smtp.in"
/usr/bin/python3 tools/smtpsink/smtp_sink.py --out "$MAIL_DIR" --port 2525 --tls starttls \
  --cert "$RUN/smtp-cert.pem" --key "$RUN/smtp-key.pem" --user farmacia --password demo1234 \
  <"$RUN/smtp.in" >"$RUN/smtp.log" 2>&1 &
SINK_PID=$!
exec 4>"$RUN/smtp.in"
for _ in $(seq 1 100); do
  grep -q '^READY' "$RUN/smtp.log" && break
  kill -0 "$SINK_PID" 2>/dev/null || break
  sleep 0.1
done
if grep -q '^READY' "$RUN/smtp.log"; then
  export QUORVANE_MAIL_CAFILE="$RUN/smtp-cert.pem"
  echo "demo: SMTP sink at 127.0.0.1:2525 (user farmacia, password demo1234), messages in $MAIL_DIR"
else
  echo "demo: the SMTP sink did not start (is port 2525 taken?); the e-mail form has no server to try" >&2
  cat "$RUN/smtp.log" >&2
fi

# The passwords are protected with the machine's secret that set-up made; a user set-up has just let
# into the group quorvane cannot read it before logging in again, so the demo then makes its own.
if [ ! -r /etc/quorvane/machine.secret ]; then
  echo "demo: /etc/quorvane/machine.secret is not readable yet (log in again); the demo uses its own secret"
  (umask 077 && head -c 32 /dev/urandom >"$RUN/machine.secret")
  export QUORVANE_SECRET="$RUN/machine.secret"
fi

# The settings file, as an installation leaves it; the two passwords are stored protected for this
# machine by the programs' own writer, their values passed on standard input.
INI="$WORK/Quorvane.ini"
printf '%s\r\n' \
  "[Modo]" \
  "UrlProduccion=$URL" \
  "WsseUsuario=demows" \
  "Namespace=http://servicio.trazabilidad.demo/" \
  "" \
  "[User]" \
  "usuario=farmacia" \
  "Tipo=1" \
  "gln=7790000000017" \
  "cuit=30712345671" >"$INI"
chmod 0660 "$INI"
INSTALLINI="$BUILD/tools/installini/installini"
printf '%s\n' "demows-clave" | "$INSTALLINI" "$INI" Modo WssePassword
printf '%s\n' "demo1234" | "$INSTALLINI" "$INI" User password

echo "demo: simulator at $URL (log: $SIM_LOG)"
echo "demo: working folder $WORK (drive C is $DRIVE_C); login key: demo1234"

RUNNER=()
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  RUNNER=(xvfb-run -a -s "-screen 0 1024x768x24")
fi
if [ -n "${DEMO_SECONDS:-}" ]; then
  RUNNER+=(timeout "$DEMO_SECONDS")
fi
status=0
(cd "$WORK" && "${RUNNER[@]}" "$BUILD/src/quorvane") || status=$?
if [ -n "${DEMO_SECONDS:-}" ] && [ "$status" -eq 124 ]; then
  echo "demo: quorvane ran for $DEMO_SECONDS seconds and was ended"
  exit 0
fi
echo "demo: quorvane ended with status $status"
exit "$status"

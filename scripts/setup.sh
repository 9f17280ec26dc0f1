#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the demo need.
set -euo pipefail
PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config lld
  qt6-base-dev qt6-tools-dev qt6-tools-dev-tools qt6-pdf-dev libqt6opengl6-dev libxkbcommon-dev
  qt6-multimedia-dev
  libcurl4-openssl-dev libxml2-dev libsodium-dev libcpp-httplib-dev
  libgtest-dev googletest libgmock-dev
  xvfb xauth x11-utils libx11-dev libxtst-dev curl
  python3-dbf python3-dbfread dbview libdbd-xbase-perl
  clang libclang-rt-14-dev
  adwaita-icon-theme fonts-dejavu-core
  fonts-wine fonts-liberation2 fonts-croscore qt6-translations-l10n openbox
  cups cups-client cups-bsd printer-driver-cups-pdf poppler-utils
  libreoffice-writer-nogui libreoffice-dev python3-aiosmtpd openssl unzip
)
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update
  $SUDO apt-get install -y --no-install-recommends "${PACKAGES[@]}"
fi

# The passwords of the settings file are protected under the machine's identity; a bare container may
# have none yet (systemd and D-Bus make it on a full installation).
if [ ! -s /etc/machine-id ] && [ ! -s /var/lib/dbus/machine-id ]; then
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  if command -v systemd-machine-id-setup >/dev/null; then
    $SUDO systemd-machine-id-setup
  else
    tr -d '-' </proc/sys/kernel/random/uuid | $SUDO tee /etc/machine-id >/dev/null
  fi
fi

# The secret the settings' passwords are protected with (with the machine's identity): 32 random bytes
# made once, readable by root and the group quorvane only. The users who run the programs belong to
# that group; set-up lets in the user who runs it, others with: usermod -aG quorvane USER
SECRET=/etc/quorvane/machine.secret
SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
getent group quorvane >/dev/null || $SUDO groupadd --system quorvane
if [ ! -s "$SECRET" ] && ! $SUDO test -s "$SECRET"; then
  $SUDO install -d -m 0755 /etc/quorvane
  $SUDO sh -c 'umask 077; head -c 32 /dev/urandom >"$1.new" && chgrp quorvane "$1.new" && chmod 0640 "$1.new" && mv "$1.new" "$1"' sh "$SECRET"
fi
RUNNER="${SUDO_USER:-$(id -un)}"
if [ "$RUNNER" != root ] && ! id -nG "$RUNNER" | tr ' ' '\n' | grep -qx quorvane; then
  $SUDO usermod -aG quorvane "$RUNNER"
  echo "setup: $RUNNER was let into the group quorvane (it takes effect at the next login)"
fi

# The print service with a PDF printer, so that the demo and the tests print for real. Where systemd
# does not run (a container) the daemon is started directly; the queue is added once.
SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
if ! lpstat -r >/dev/null 2>&1 || lpstat -r 2>/dev/null | grep -q "not running"; then
  if command -v systemctl >/dev/null && systemctl is-system-running >/dev/null 2>&1; then
    $SUDO systemctl start cups || true
  else
    $SUDO /usr/sbin/cupsd || true
  fi
  for _ in $(seq 50); do lpstat -r 2>/dev/null | grep -q "is running" && break; sleep 0.1; done
fi
if lpstat -r 2>/dev/null | grep -q "is running" && ! lpstat -p PDF >/dev/null 2>&1; then
  ppd=$(lpinfo -m 2>/dev/null | awk '/CUPS-PDF/ {print $1; exit}')
  $SUDO lpadmin -p PDF -E -v cups-pdf:/ ${ppd:+-m "$ppd"} || echo "setup: could not add the PDF printer queue" >&2
fi
# The queue turns jobs into PostScript for cups-pdf; through cairo the PDF it writes keeps its texts
# (searchable, readable by pdftotext).
if lpstat -p PDF >/dev/null 2>&1 && ! lpoptions -p PDF 2>/dev/null | grep -q "pdftops-renderer=pdftocairo"; then
  $SUDO lpadmin -p PDF -o pdftops-renderer-default=pdftocairo || true
fi

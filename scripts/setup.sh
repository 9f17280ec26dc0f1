#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the demo need.
set -euo pipefail
PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config
  qt6-base-dev qt6-tools-dev qt6-tools-dev-tools qt6-pdf-dev libqt6opengl6-dev libxkbcommon-dev
  qt6-multimedia-dev
  libcurl4-openssl-dev libxml2-dev libsodium-dev libzip-dev libcpp-httplib-dev
  libgtest-dev googletest libgmock-dev
  xvfb xauth x11-utils curl
  python3-dbf dbview
  clang libclang-rt-14-dev
  adwaita-icon-theme fonts-dejavu-core
  libreoffice-writer-nogui libreoffice-dev python3-aiosmtpd poppler-utils openssl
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

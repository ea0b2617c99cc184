#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need,
# when any of them is missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config lld
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libqt6sql6-psql libsqlite3-dev libpq-dev sqlite3
  qt6-declarative-dev qml6-module-qtquick qml6-module-qtquick-window
  qml6-module-qtquick-layouts qml6-module-qtquick-controls qml6-module-qtquick-templates
  qml6-module-qtqml-workerscript
  qt6-webengine-dev qtkeychain-qt6-dev qt6-pdf-dev
  libavahi-compat-libdnssd-dev libavahi-client-dev avahi-daemon dbus iproute2 util-linux
  postgresql postgresql-client
  xvfb xauth xdotool fonts-liberation2 tzdata
  # The window probe of bench/windowprobe and its screenshots.
  libx11-dev x11-apps netpbm
  # A Wayland compositor of the tests' own, for the program's end when its
  # display goes away.
  qt6-wayland weston
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
SUDO=""
[ "$(id -u)" = 0 ] || SUDO=sudo
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
# The system's own avahi, dbus and PostgreSQL services are not started by the
# install: the tests start private instances of their own, and nothing may be
# announced on the machine's real interfaces.
guard=""
if [ ! -e /usr/sbin/policy-rc.d ]; then
  guard=/usr/sbin/policy-rc.d
  printf '#!/bin/sh\nexit 101\n' | $SUDO tee "$guard" >/dev/null
  $SUDO chmod 755 "$guard"
  trap '$SUDO rm -f "$guard"' EXIT
fi
$SUDO apt-get install -y -qq "${missing[@]}"

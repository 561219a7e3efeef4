#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing Cadrelle
# need. Does nothing when they are all there already.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-serialport-dev qt6-httpserver-dev qt6-websockets-dev
  libqt6sql6-odbc unixodbc unixodbc-dev odbc-mariadb mariadb-server
  libsqlite3-dev sqlite3 libicu-dev libcurl4-openssl-dev libzip-dev
  mdbtools-dev mdbtools
  libgtest-dev libgmock-dev libbenchmark-dev
  qt6-svg-dev qt6-translations-l10n
  libcups2-dev cups-daemon cups-client
  socat python3 python3-aiosmtpd openssl xvfb xauth poppler-utils
  fonts-liberation fonts-dejavu-core
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

#!/usr/bin/env bash
# Installs the Debian packages the project needs, only those that are missing. Sourced by
# run.sh and test.sh; idempotent.
set -euo pipefail

ROADWORK_PACKAGES=(
  cmake ninja-build g++ pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev libsqlite3-dev
  clang libclang-rt-14-dev
  python3 python3-dbf python3-dbfread
  qt6-base-dev libgl-dev qt6-serialport-dev qt6-webengine-dev
  libxlsxwriter-dev fonts-dejavu-core poppler-utils
  libzip-dev
)

roadwork_install_deps() {
  local missing=()
  for p in "${ROADWORK_PACKAGES[@]}" "$@"; do
    dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing missing packages: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
}

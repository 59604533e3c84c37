#!/usr/bin/env bash
# Installs the Debian 12 packages the build and the tests need, only those that are missing.
#   deps.sh [--package|--tests] [PACKAGE...]
#     --package: also what makes and checks the Debian package
#     --tests:   that and what the other tests run (every test runs the package test too)
#     usb:       what the USB serial test's QEMU guest needs
set -euo pipefail
# qt6-translations-l10n: Qt's own dialogs in German; libqt6sql6-psql: Qt's driver for a plant's
# PostgreSQL server of the history.
pkgs=(cmake ninja-build g++ qt6-base-dev qt6-serialport-dev qt6-svg-dev libqt6sql6-sqlite
      libqt6sql6-psql qt6-translations-l10n libgtest-dev)
if [ "${1:-}" = --tests ]; then
  # groff and mandoc check the manual pages, python3-jsonschema zorcfg's JSON, poppler-utils
  # (pdftotext, pdffonts) the report's text and fonts, LibreOffice (headless) how a spreadsheet
  # reads the series log; the screen reader's view runs under Xvfb with openbox and reads AT-SPI
  # on its own session bus; postgresql-15 is the server the history's server tests start in a
  # temporary folder (scripts/pg-test-server.sh).
  set -- --package groff-base mandoc python3-jsonschema poppler-utils libreoffice-calc-nogui \
    xvfb openbox dbus-daemon at-spi2-core python3-pyatspi postgresql-15 usb "${@:2}"
fi
if [ "${1:-}" = --package ]; then
  shift
  # dpkg-shlibdeps and dpkg-gencontrol; the distribution's checkers; update-mime-database,
  # xdg-mime and the GIO it asks for a file's type; man.
  pkgs+=(dpkg-dev lintian appstream desktop-file-utils shared-mime-info xdg-utils libglib2.0-bin
         man-db)
fi
for p in "$@"; do
  if [ "$p" = usb ]; then
    # The USB serial test's guest (tests/usb); its kernel comes from the package mirror.
    pkgs+=(qemu-system-x86 busybox-static udev socat cpio kmod jq)
  else
    pkgs+=("$p")
  fi
done
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

#!/usr/bin/env bash
# Installs what a fresh Debian machine lacks to build, test and fuzz the
# add-on. The README's commands and .ci/run both start here, so the list
# lives once.
set -euo pipefail

need=()
command -v cmake >/dev/null || need+=(cmake)
command -v ninja >/dev/null || need+=(ninja-build)
command -v g++ >/dev/null || need+=(g++)
command -v clang++ >/dev/null || need+=(clang)
command -v ccache >/dev/null || need+=(ccache)
[ -f /usr/include/gtest/gtest.h ] || need+=(libgtest-dev)
[ -f /usr/include/gmock/gmock.h ] || need+=(libgmock-dev)
[ -f /usr/include/CGAL/Constrained_Delaunay_triangulation_2.h ] || need+=(libcgal-dev)
[ -f /usr/include/jpeglib.h ] || need+=(libjpeg-dev)
[ -f /usr/include/png.h ] || need+=(libpng-dev)

if [ ${#need[@]} -gt 0 ]; then
  sudo=()
  if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null || { echo "Installing ${need[*]} needs root or sudo." >&2; exit 1; }
    sudo=(sudo)
  fi
  export DEBIAN_FRONTEND=noninteractive
  "${sudo[@]}" apt-get update -q
  "${sudo[@]}" apt-get install -y -q --no-install-recommends "${need[@]}"
fi

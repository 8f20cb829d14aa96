#!/usr/bin/env bash
# Installs what swfgen needs on Debian: compilers, libraries, fonts, the
# browser, ffmpeg (WebM pictures), cairo and the picture encoders (PNG, GIF,
# WebP), the node packages of the player tests, and
# for the Windows stage the mingw-w64 cross compiler, 32-bit Wine (i386
# packages) and the Japanese locale's sources. As root it runs apt-get;
# otherwise it prints the commands and stops when something is missing.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  build-essential cmake pkg-config clang clang-format libclang-rt-14-dev
  libfreetype-dev libfontconfig-dev zlib1g-dev libjpeg62-turbo-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  duktape-dev libcli11-dev nlohmann-json3-dev libfribidi-dev librlottie-dev help2man bash-completion
  libcairo2-dev libpng-dev libgif-dev libwebp-dev libxml2-utils
  fonts-dejavu-core fonts-ipafont-gothic fonts-freefont-otf fonts-nanum
  nodejs npm chromium ffmpeg
  g++-mingw-w64-i686-posix wine wine32:i386 locales fonts-liberation
)

missing=()
for p in "${packages[@]}"; do
  # A nodejs that brings its own npm (NodeSource's) conflicts with Debian's
  # npm package: a working npm command is enough.
  if [[ $p == npm ]] && command -v npm >/dev/null; then continue; fi
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

# 32-bit Wine comes from the i386 architecture's packages.
add_i386=false
if [[ " ${missing[*]} " == *":i386 "* ]] && ! dpkg --print-foreign-architectures | grep -qx i386; then
  add_i386=true
fi

if ((${#missing[@]})); then
  if [[ $(id -u) -eq 0 ]]; then
    export DEBIAN_FRONTEND=noninteractive
    if $add_i386; then dpkg --add-architecture i386; fi
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}"
  else
    echo "swfgen needs these Debian packages; install them with:" >&2
    if $add_i386; then echo "  sudo dpkg --add-architecture i386 && sudo apt-get update" >&2; fi
    echo "  sudo apt-get install -y ${missing[*]}" >&2
    exit 1
  fi
fi

# Node packages of the renderer and the player tests (never a browser
# download: Debian's chromium is used).
if [[ -f package-lock.json ]]; then
  if [[ ! -d node_modules ]] || [[ package-lock.json -nt node_modules ]]; then
    PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error
    touch node_modules
  fi
fi

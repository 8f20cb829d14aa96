#!/usr/bin/env bash
# Installs what swfgen needs on Debian: compilers, libraries, fonts, the
# browser and node packages of the player tests. As root it runs apt-get;
# otherwise it prints the apt-get line and stops when something is missing.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  build-essential cmake pkg-config clang libclang-rt-14-dev
  libfreetype-dev libfontconfig-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  duktape-dev libcli11-dev nlohmann-json3-dev help2man bash-completion
  fonts-dejavu-core fonts-ipafont-gothic fonts-freefont-otf
  nodejs npm chromium
)

missing=()
for p in "${packages[@]}"; do
  # A nodejs that brings its own npm (NodeSource's) conflicts with Debian's
  # npm package: a working npm command is enough.
  if [[ $p == npm ]] && command -v npm >/dev/null; then continue; fi
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if ((${#missing[@]})); then
  if [[ $(id -u) -eq 0 ]]; then
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}"
  else
    echo "swfgen needs these Debian packages; install them with:" >&2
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

#!/usr/bin/env bash
# Installs what is needed, builds, and writes a demo movie (demo.swf).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
build/tools/swfgen/swfgen text "${@:---output=demo.swf}"

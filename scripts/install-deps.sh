#!/usr/bin/env bash
# Installs everything a fresh Debian 12 machine needs to build, run and test Brindlex.
# Safe to run again: apt and npm skip what is already there.
set -euo pipefail
cd "$(dirname "$0")/.."

APT_PACKAGES=(
  # toolchain
  build-essential cmake ninja-build ccache pkg-config git clang libfuzzer-14-dev libclang-rt-14-dev
  mold # links in a fraction of GNU ld's time
  # Qt
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev qt6-webengine-dev qtkeychain-qt6-dev libqt6svg6 qt6-image-formats-plugins
  libsecret-1-0 # QtKeychain loads it when it runs
  qt6-qpa-plugins qt6-wayland libgl-dev
  qt6-image-formats-plugins # TIFF for the image tools
  # libraries
  libcmark-gfm-dev libcmark-gfm-extensions-dev libyaml-dev libtomlplusplus-dev
  libmaxminddb-dev libsqlite3-dev libmozjs-102-dev zlib1g-dev libssl-dev libicu-dev
  libgumbo-dev libpugixml-dev libtsl-ordered-map-dev librsvg2-dev libxml2-dev libsimdjson-dev
  libmaxminddb-dev libplist-dev libsqlite3-dev libmozjs-102-dev zlib1g-dev libssl-dev libicu-dev
  libgumbo-dev libpugixml-dev libtsl-ordered-map-dev librsvg2-dev libsimdjson-dev
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev jq yq
  xvfb xauth dbus dbus-bin gnome-keyring fonts-dejavu-core
  fonts-noto-color-emoji # country flags of the DNS resolvers in screenshots
  xdotool # drives the application under Xvfb in the road checks
  python3-xlib # bench/App/outside-probe.py watches the application from outside (XDamage, XTEST)
  # outside programs the benchmarks run beside ours
  hyperfine xxd bsdextrautils rhash time python3-fake-factory python3-croniter systemd wdiff cmark-gfm
  sqlite3 curl
  librsvg2-bin libxml2-utils # rsvg-convert and xmllint, beside the SVG preview and Format
  mmdb-bin # mmdblookup, beside the IP location lookup
  libmaxmind-db-writer-perl # writes the IP location tests' databases
  bind9-dnsutils # dig, beside the DNS lookup and the propagation check
  linkchecker # beside the website audit crawl
  # word lists
  diceware
  # programs the tools drive
  whois nmap xdg-utils
  # the desktop entry (update-desktop-database, desktop-file-validate; gio launches it in tests)
  desktop-file-utils shared-mime-info libglib2.0-bin
  # scripts
  nodejs
)

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

missing=()
for p in "${APT_PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -q
  $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
command -v npm >/dev/null || $SUDO apt-get install -y -q --no-install-recommends npm

# Node packages: script libraries, grammars, esbuild and icons, pinned by the lock file.
# Native bindings of the grammars are not wanted, so install scripts stay off (esbuild's binary
# comes from its platform package and needs none).
if [ ! -f node_modules/.package-lock.json ] || [ package-lock.json -nt node_modules/.package-lock.json ]; then
  npm ci --ignore-scripts --no-audit --no-fund
fi

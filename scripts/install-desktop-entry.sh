#!/usr/bin/env bash
# Registers Brindlex with the desktop for this user: the desktop entry (brindlex:// links and the
# documents it opens from the file manager), the MIME type of ".http" request files and the icon.
# Safe to run again. The desktop databases are refreshed where their tools exist; a missing tool
# never fails the install.
#
# Usage: scripts/install-desktop-entry.sh [path/to/brindlex]   (default: build/brindlex)
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
resources="$root/resources/desktop"
id="com.morvatel.brindlex"

binary="${1:-$root/${BRINDLEX_BUILD_DIR:-build}/brindlex}"
if [ ! -x "$binary" ] || [ -d "$binary" ]; then
  echo "install-desktop-entry: no executable at $binary; build first" >&2
  exit 1
fi
binary="$(cd "$(dirname "$binary")" && pwd -P)/$(basename "$binary")"
if [[ "$binary" == *[[:cntrl:]]* ]]; then
  echo "install-desktop-entry: the path of the executable holds control characters" >&2
  exit 1
fi

# XDG base folders; relative values do not count.
data_home="${XDG_DATA_HOME:-}"
[[ "$data_home" == /* ]] || data_home="$HOME/.local/share"

warn() { echo "install-desktop-entry: $*" >&2; }

# Writes standard input to $1 through a temporary file beside it, so a reader never sees half.
write_atomically() {
  local target=$1 temporary
  temporary="$(mktemp "$(dirname "$target")/.$(basename "$target").XXXXXX")"
  cat >"$temporary"
  chmod 644 "$temporary"
  mv -f "$temporary" "$target"
}

# The Exec value: the path as one quoted argument (backslash before " ` $ \), then the
# desktop-file string escape (every backslash doubled) and "%" doubled, since "%" starts a
# field code.
quoted="$binary"
quoted="${quoted//\\/\\\\}"
quoted="${quoted//\"/\\\"}"
quoted="${quoted//\`/\\\`}"
quoted="${quoted//\$/\\\$}"
exec_value="\"$quoted\""
exec_value="${exec_value//\\/\\\\}"
exec_value="${exec_value//%/%%}"
tryexec_value="${binary//\\/\\\\}"

applications="$data_home/applications"
mime="$data_home/mime"
icons="$data_home/icons/hicolor/scalable/apps"
mkdir -p "$applications" "$mime/packages" "$icons"

entry="$(<"$resources/$id.desktop")"
entry="${entry//@BRINDLEX_EXEC@/"$exec_value"}"
entry="${entry//@BRINDLEX_TRYEXEC@/"$tryexec_value"}"
printf '%s\n' "$entry" | write_atomically "$applications/$id.desktop"
write_atomically "$mime/packages/$id.xml" <"$resources/$id.xml"
write_atomically "$icons/$id.svg" <"$resources/$id.svg"

if command -v desktop-file-validate >/dev/null 2>&1; then
  desktop-file-validate "$applications/$id.desktop" >&2 || warn "the desktop entry has faults (above)"
fi
if command -v update-mime-database >/dev/null 2>&1; then
  update-mime-database "$mime" >/dev/null 2>&1 || warn "update-mime-database failed"
fi
if command -v update-desktop-database >/dev/null 2>&1; then
  update-desktop-database "$applications" >/dev/null 2>&1 || warn "update-desktop-database failed"
fi
# Brindlex becomes the handler of its own links and of ".http" files only; JSON, CSV, Markdown
# and HTML keep the user's choice and list Brindlex under "Open With".
if command -v xdg-mime >/dev/null 2>&1; then
  for type in x-scheme-handler/brindlex text/x-http-request; do
    xdg-mime default "$id.desktop" "$type" >/dev/null 2>&1 || warn "xdg-mime could not set the handler of $type"
  done
fi

echo "Installed the desktop entry $applications/$id.desktop (runs $binary)"

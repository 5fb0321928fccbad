#!/bin/sh
# Checks the texts the package installs the way the Debian tools read them:
#   check-installed-texts.sh desktop FILE...   desktop-file-validate, no message at all
#   check-installed-texts.sh man PAGE...       groff and man with every warning on, none
#                                              printed (a page may be gzip-compressed)
# Exit status 0 when every file passes, 1 otherwise (what failed is printed),
# 2 when a tool is missing: scripts/install-deps.sh installs them.
set -u

need() {
  if ! command -v "$1" >/dev/null 2>&1; then
    echo "check-installed-texts: $1 is missing (Debian package $2; scripts/install-deps.sh installs it)" >&2
    exit 2
  fi
}

# Runs "$@" and fails when it fails or prints anything on standard error.
quiet() {
  messages=$("$@" 2>&1 >/dev/null)
  status=$?
  if [ "$status" -ne 0 ] || [ -n "$messages" ]; then
    echo "$*: exit status $status" >&2
    [ -n "$messages" ] && printf '%s\n' "$messages" >&2
    return 1
  fi
  return 0
}

mode=${1:-}
[ $# -ge 2 ] || { echo "usage: check-installed-texts.sh desktop|man FILE..." >&2; exit 2; }
shift
failed=0
case "$mode" in
  desktop)
    need desktop-file-validate desktop-file-utils
    for file in "$@"; do
      # Its warnings and hints go to standard output.
      out=$(desktop-file-validate "$file" 2>&1)
      status=$?
      if [ "$status" -ne 0 ] || [ -n "$out" ]; then
        echo "desktop-file-validate $file: exit status $status" >&2
        [ -n "$out" ] && printf '%s\n' "$out" >&2
        failed=1
      fi
    done
    ;;
  man)
    need groff groff-base
    need man man-db
    for page in "$@"; do
      case "$page" in
        *.gz) quiet sh -c 'gzip -dc "$1" | groff -man -ww -z' sh "$page" || failed=1 ;;
        *) quiet groff -man -ww -z "$page" || failed=1 ;;
      esac
      # What lintian runs on every page it finds.
      quiet env LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" || failed=1
    done
    ;;
  *)
    echo "usage: check-installed-texts.sh desktop|man FILE..." >&2
    exit 2
    ;;
esac
exit "$failed"

# Sourced by the run scripts of the manager.
#
# make_manager_folder FOLDER [NAME=VALUE]...: makes FOLDER afresh with an
# empty data/ and a key store of its own, FOLDER/keys.ini, whose manager key
# names FOLDER ("Path") and holds the other values given (such as
# Server=http://127.0.0.1:8123); exports GLOWSAVER_KEY_STORE naming it, so
# the user's own key store is not touched.
make_manager_folder() {
  local folder=$1
  shift
  rm -rf "$folder"
  mkdir -p "$folder/data"
  {
    printf '[HKEY_CURRENT_USER\\SOFTWARE\\Tarvik\\RovoduRazoze ZIZEZIV]\nPath=%s\n' "$folder"
    if [ $# -gt 0 ]; then printf '%s\n' "$@"; fi
  } > "$folder/keys.ini"
  export GLOWSAVER_KEY_STORE="$folder/keys.ini"
}

# run_manager BUILD ARGS...: runs BUILD/tree/saverdeck with ARGS on the
# current display, or under an Xvfb of its own for SAVERDECK_RUN_SECONDS
# (default 4: the opening animation and the content's reveal), leaving a
# screenshot (SAVERDECK_SCREENSHOT, default BUILD/saverdeck-screenshot.png)
# whose path it prints. Runs in a subshell, so the caller goes on when the
# manager ends, even on a display where the run takes the subshell's place.
run_manager() {
  local build=$1
  shift
  local shot="${SAVERDECK_SCREENSHOT:-$build/saverdeck-screenshot.png}"
  (
    . "$(dirname "${BASH_SOURCE[0]}")/virtual-display.sh"
    run_on_a_display 1024x768 "${SAVERDECK_RUN_SECONDS:-4}" "$shot" "$build/tree/saverdeck" "$@"
    echo "$(basename "$0"): screenshot of the running manager: $shot"
  )
}

#!/usr/bin/env bash
# The program's start-up paths as a user meets them: exit codes, log lines
# and window titles.
#
#   program_test.sh PROGRAM GAME_IMAGE_TOOL WINDOW_PROBE [XVFB_RUN]
#
# Each run gets a folder of its own with a copy of the program, since the
# program keeps orvane.ini, logs/ and assets/ beside itself.
set -uo pipefail

program=$1
game_image_tool=$2
window_probe=$3
xvfb_run=${4:-}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# run NAME [env ...] -- [args ...]: runs the program in $work/NAME with the
# environment settings before --; sets $dir, $out and $code.
run() {
  local name=$1
  shift
  local -a environment=()
  while [[ $1 != -- ]]; do
    environment+=("$1")
    shift
  done
  shift
  dir=$work/$name
  mkdir -p "$dir"
  cp "$program" "$dir/orvane"
  out=$dir/output.txt
  env XDG_DATA_HOME="$dir/xdg" SDL_AUDIO_DRIVER=dummy "${environment[@]}" \
    timeout 60 "${launcher[@]}" "$dir/orvane" "$@" >"$out" 2>&1
  code=$?
}

expect_code() {
  [[ $code == "$1" ]] || fail "$name: exit code $code, expected $1"
}

expect_line() {
  grep -qF -- "$1" "$out" || fail "$name: no line with: $1"
}

headless=(env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEO_DRIVER=offscreen)
# No display at all, as on a build machine: SDL video can't start there.
no_display=(env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEO_DRIVER)

# 1. The default renderer needs the GPU plug-in, which this build lacks.
name=default_renderer
launcher=("${headless[@]}")
run "$name" --
expect_code 1
expect_line "[core] [error] Failed to load GPU plugin 'xenos'. See log for details."

# 2. The Pavik renderer without game data: no setup screen can be shown, so
# the runtime's construction reports the missing folder.
name=pavik_no_game_data
run "$name" -- --orvane_renderer=pavik
expect_code 1
expect_line "Renderer: Pavik (orvane_renderer = pavik); the xenos plugin is not loaded"
expect_line "Pavik: StartRenderer failed; the game will run without a picture"
expect_line "Launcher: the renderer did not start, so no setup screen; the SDK reports the missing game data"
expect_line "[core] [error] --game_data_root does not exist: $dir/assets"
grep -q "Game directory: $dir/assets" "$out" || fail "$name: no game directory line"

# The game data folder must be a folder, and the entry image in it a file.
name=game_data_is_a_file
mkdir -p "$work/$name"
printf 'not a folder' >"$work/$name/game"
run "$name" -- --orvane_renderer=pavik --game_data_root="$work/$name/game"
expect_code 1
expect_line "[core] [error] --game_data_root does not exist: $dir/game"

name=entry_image_is_a_folder
mkdir -p "$work/$name/game/default.xex"
run "$name" -- --orvane_renderer=pavik --game_data_root="$work/$name/game"
expect_code 1
expect_line "[core] [error] Entrypoint XEX not found: $dir/game/default.xex"

# 3. The stamp mode stamps a shader package and ends there, without a
# window or a display: 0 when the stamp is written, 1 with the reason on
# standard error when there is no package to stamp.
name=stamp_written
launcher=("${no_display[@]}" LD_PRELOAD="$window_probe" ORVANE_PROBE_TITLES="$work/$name/titles.txt")
mkdir -p "$work/$name/shaders"
printf 'SPIRVPKG' >"$work/$name/shaders/vulkan_spirv.bin"
run "$name" -- --orvane_pavik_stamp="$work/$name/shaders"
expect_code 0
expect_line "[core] [info] Shader stamp: wrote vulkan_spirv.stamp in $dir/shaders ("
grep -qx "package_bytes=8" "$dir/shaders/vulkan_spirv.stamp" 2>/dev/null ||
  fail "$name: no stamp for the 8-byte package"
[[ ! -e $dir/titles.txt ]] || fail "$name: a window was opened"
! grep -q "unknown setting" "$out" || fail "$name: $(grep "unknown setting" "$out")"

name=stamp_failed
launcher=("${no_display[@]}" LD_PRELOAD="$window_probe" ORVANE_PROBE_TITLES="$work/$name/titles.txt")
mkdir -p "$work/$name/shaders"
run "$name" -- --orvane_pavik_stamp="$work/$name/shaders"
expect_code 1
expect_line "[core] [error] Shader stamp FAILED: no vulkan_spirv.bin to stamp"
grep -qx "Shader stamp FAILED: no vulkan_spirv.bin to stamp" "$out" ||
  fail "$name: no standard-error line"
[[ ! -e $dir/shaders/vulkan_spirv.stamp ]] || fail "$name: a stamp was written"
[[ ! -e $dir/titles.txt ]] || fail "$name: a window was opened"

# 4. A shader dump needs no GPU plug-in, window or display: with the
# default renderer it reaches the loaded image (which holds no shaders here),
# asks to exit and ends as a closed window does, with 2.
name=dump_needs_no_gpu
launcher=("${no_display[@]}" LD_PRELOAD="$window_probe" ORVANE_PROBE_TITLES="$work/$name/titles.txt")
mkdir -p "$work/$name"
"$game_image_tool" "$work/$name/game" || fail "$name: no game image"
run "$name" -- --game_data_root="$work/$name/game" --orvane_pavik_dump_shaders="$work/$name/dump"
expect_code 2
expect_line "[core] [error] Shader dump FAILED: the entrypoint image contains no shader containers"
expect_line "[core] [info] Title screen: exit requested (shader dump done)"
expect_line "[core] [info] Title terminated; hard-exiting process."
! grep -q "Failed to load GPU plugin" "$out" || fail "$name: the GPU plug-in was loaded"
[[ ! -e $dir/titles.txt ]] || fail "$name: a window was opened"

if [[ -z $xvfb_run ]]; then
  echo "xvfb-run is not installed: the runs with a window are left out"
  exit $((failures > 0))
fi

# 5. A game whose main thread ends at once: the window carries the SDK's
# title, then the game's; the loop ends with the main thread.
name=game_runs
launcher=("$xvfb_run" -a env LD_PRELOAD="$window_probe" ORVANE_PROBE_TITLES="$work/$name/titles.txt")
mkdir -p "$work/$name"
"$game_image_tool" "$work/$name/game" || fail "$name: no game image"
run "$name" -- --orvane_renderer=pavik --game_data_root="$work/$name/game"
expect_code 0
expect_line "[core] [info] orvane starting"
expect_line "[core] [info]   Game directory: $dir/game"
expect_line "[core] [info]   User data:      $dir/xdg/orvane"
expect_line "[core] [info]   Cache root:     $dir/xdg/orvane/cache"
expect_line "[core] [info] Loaded config: orvane.ini"
expect_line "[core] [info] Execution complete"
printf '%s\n' "orvane [xrtglue-v0.9.3.1-Release]" \
  "Quillomenta Orvane v1.5.5 [xrtglue-v0.9.3.1-Release]" >"$work/expected_titles.txt"
cmp -s "$dir/titles.txt" "$work/expected_titles.txt" ||
  fail "$name: window titles: $(tr '\n' '|' <"$dir/titles.txt" 2>/dev/null)"
[[ -f $dir/orvane.ini ]] || fail "$name: no orvane.ini beside the program"

# 6. The user closes the window once the game has its title: the title is
# terminated and the process ends at once with 0.
name=window_closed
launcher=("$xvfb_run" -a env LD_PRELOAD="$window_probe"
  ORVANE_PROBE_CLOSE_ON_TITLE="Quillomenta Orvane v1.5.5 [xrtglue-v0.9.3.1-Release]")
mkdir -p "$work/$name"
"$game_image_tool" "$work/$name/game" || fail "$name: no game image"
run "$name" -- --orvane_renderer=pavik --game_data_root="$work/$name/game"
expect_code 0
expect_line "[core] [info] Window closing, shutting down..."
expect_line "[core] [info] Title terminated; hard-exiting process."

# 7. Set-up from an extracted game folder: the setup screen copies it into
# assets beside the program and the game starts from there.
name=setup_from_folder
launcher=("$xvfb_run" -a env)
mkdir -p "$work/$name/copy/media"
"$game_image_tool" "$work/$name/copy" || fail "$name: no game image"
printf 'media' >"$work/$name/copy/media/title.bin"
run "$name" -- --orvane_renderer=pavik --orvane_setup_source="$work/$name/copy"
expect_code 0
expect_line "[core] [info] Launcher: setup screen (no default.xex in $dir/assets)"
expect_line "[core] [info] Launcher: extracting $dir/copy into $dir/assets"
expect_line "Launcher: Play; constructing the runtime"
expect_line "[core] [info] Execution complete"
cmp -s "$dir/copy/default.xex" "$dir/assets/default.xex" || fail "$name: default.xex not copied"
cmp -s "$dir/copy/media/title.bin" "$dir/assets/media/title.bin" || fail "$name: media not copied"

exit $((failures > 0))

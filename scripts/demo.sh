#!/usr/bin/env bash
# The main job: installs what is missing, builds everything, then plays a
# generated sawtooth chord through the plug-in with the command-line host
# (the DLL under Wine, the Linux .so natively, the VST3 bundle and the CLAP
# module on both, and the LV2 bundle through lv2apply), takes pictures of both editors and of the sound, and leaves the
# results in out/.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

bash "$ROOT/scripts/install-dependencies.sh"
configure_and_build
start_wine_session

OUT="$ROOT/out"
HOST="$WINDOWS_BUILD/bin/tamarok-host.exe"
mkdir -p "$OUT"
cd "$OUT"
# The host tool takes Windows paths; Wine's own converter gives the DLL's.
PLUGIN="$(winepath -w "$WINDOWS_BUILD/bin/Tamarok84.dll")"

# Every render hears the same six seconds of input: three sweeps at the
# default rate.
render() {
    local name="$1"
    shift
    wine "$HOST" render "$PLUGIN" --generate saw --seconds 6 "$name.wav" "$@"
}

echo "== What a host's scan sees (out/info.txt)"
wine "$HOST" info "$PLUGIN" | tr -d '\r' >info.txt
head -n 16 info.txt

echo "== Audio"
render input --param Bypass=1          # the plug-in bypassed: the dry chord
render defaults                         # as a fresh instance starts
render manual --param Mode=0            # the LFO off: the filter rests at Centre
for program in Sweep Pedal Fast Rise Fall; do
    render "$program" --program "$program"
done

echo "== The editor in each appearance"
# The host tool opens the editor in a window of its own on the virtual
# display, presses the appearance button and saves what the window shows.
appearance=0
for look in original vintage silver; do
    wine "$HOST" editor "$PLUGIN" --appearance "$appearance" --png "editor-$look.png"
    appearance=$((appearance + 1))
done

# Where sox is present, a picture of each program's sound: the filter's
# sweep shows as bright bands moving over the chord's harmonics (0 to 8 kHz).
if command -v sox >/dev/null 2>&1; then
    echo "== Spectrograms"
    for program in Sweep Pedal Fast Rise Fall; do
        sox "$program.wav" -n remix 1 rate 16k spectrogram -x 900 -Y 420 -z 90 \
            -t "Tamarok84: $program" -c "" -o "$program-spectrogram.png"
        echo "$program-spectrogram.png"
    done
fi

echo "== The Linux plug-in: the same renders through Tamarok84.so, and its editor"
LINUX_HOST="$NATIVE_BUILD/bin/tamarok-host"
SO="$NATIVE_BUILD/bin/Tamarok84.so"
mkdir -p "$OUT/linux"
"$LINUX_HOST" info "$SO" >linux/info.txt
for program in Sweep Pedal Fast Rise Fall; do
    "$LINUX_HOST" render "$SO" --generate saw --seconds 6 "linux/$program.wav" --program "$program"
    # The same samples as the DLL's, bit for bit.
    if cmp -s <(sox "$program.wav" -t f32 -) <(sox "linux/$program.wav" -t f32 -); then
        echo "linux/$program.wav: the same samples as $program.wav"
    else
        echo "linux/$program.wav: differs from $program.wav"
    fi
done
appearance=0
for look in original vintage silver; do
    "$LINUX_HOST" editor "$SO" --appearance "$appearance" --png "linux/editor-$look.png"
    appearance=$((appearance + 1))
done

# The largest difference between two sound files' samples.
largest_difference() {
    python3 -c 'import array, subprocess, sys
read = lambda name: array.array("f", subprocess.run(["sox", name, "-t", "f32", "-"], capture_output=True, check=True).stdout)
a, b = read(sys.argv[1]), read(sys.argv[2])
print("%.1e" % max(abs(x - y) for x, y in zip(a, b)) if len(a) == len(b) else "their length")' "$1" "$2"
}

echo "== The VST3 and CLAP plug-ins: the same renders through their modules, on Linux and under Wine"
# Each file says the format and, for the Windows modules, the platform.
same_as_dll() {
    if cmp -s <(sox "$1.wav" -t f32 -) <(sox "$2" -t f32 -); then
        echo "$2: the same samples as $1.wav, the DLL's"
    else
        echo "$2: differs from $1.wav, the DLL's"
    fi
}
mkdir -p "$OUT/vst3" "$OUT/clap"
for format in vst3 clap; do
    if [ "$format" = vst3 ]; then
        linux_module="$NATIVE_BUILD/vst3-bundles/Tamarok84.vst3/Contents/x86_64-linux/Tamarok84.so"
        windows_module="$WINDOWS_BUILD/vst3-bundles/Tamarok84.vst3/Contents/x86_64-win/Tamarok84.vst3"
    else
        linux_module="$NATIVE_BUILD/clap-plugins/Tamarok84.clap"
        windows_module="$WINDOWS_BUILD/clap-plugins/Tamarok84.clap"
    fi
    for program in Sweep Pedal Fast Rise Fall; do
        "$NATIVE_BUILD/bin/tamarok-format-render" "$linux_module" "$format/$program.wav" --program "$program" --seconds 6
        wine "$WINDOWS_BUILD/bin/tamarok-format-render.exe" "$(winepath -w "$windows_module")" \
            "$format/$program-windows.wav" --program "$program" --seconds 6
        same_as_dll "$program" "$format/$program.wav"
        same_as_dll "$program" "$format/$program-windows.wav"
    done
done

echo "== The LV2 plug-in: the same renders through lv2apply, with each preset's port values"
BUNDLE="$NATIVE_BUILD/bundles/tamarok84.lv2"
export LV2_PATH="$NATIVE_BUILD/bundles"
mkdir -p "$OUT/lv2"
lv2info urn:tamarok84:filter >lv2/info.txt
for program in Sweep Pedal Fast Rise Fall; do
    # lv2apply applies no presets itself; the preset's values go in as controls.
    read -r -a controls <<<"$(bash "$ROOT/scripts/lv2-preset-controls.sh" "$BUNDLE" "$program")"
    lv2apply -i input.wav -o "lv2/$program.wav" "${controls[@]}" urn:tamarok84:filter
    # The port values are floats, so the continuous values differ from the
    # VST2 program's by their rounding, and the samples by less than a
    # millionth of full scale.
    echo "lv2/$program.wav: differs from $program.wav by at most $(largest_difference "$program.wav" "lv2/$program.wav") of full scale"
done

echo
echo "Everything is in $OUT:"
ls -l "$OUT" "$OUT/linux" "$OUT/vst3" "$OUT/clap" "$OUT/lv2"

#!/usr/bin/env bash
# Builds the plug-in bundle, installs it where VST3 hosts look for the current user, and
# renders the synthesized demo drum loop through it (dry and processed WAV files).
# Optional: PRESET=<factory preset name> bash scripts/demo.sh
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="$root/build-plugin"
out="$root/demo-output"

bash "$root/scripts/install-deps.sh" --plugin

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DJSFX_BUILD_TESTS=OFF -DJSFX_BUILD_BENCH=OFF
cmake --build "$build" -j "${JOBS:-2}" --target TransientSculpt ts_render

bundle="$build/TransientSculpt.vst3"
vst3_dir="$HOME/.vst3"
mkdir -p "$vst3_dir"
rm -rf "$vst3_dir/TransientSculpt.vst3"
cp -r "$bundle" "$vst3_dir/"
echo "Installed: $vst3_dir/TransientSculpt.vst3"

mkdir -p "$out"
"$build/tools/ts_render" --plugin "$vst3_dir/TransientSculpt.vst3" \
    --write-demo "$out/demo-dry.wav"
"$build/tools/ts_render" --plugin "$vst3_dir/TransientSculpt.vst3" --demo \
    --preset "${PRESET:-Punch}" --out "$out/demo-punch.wav"
echo "Demo loop: $out/demo-dry.wav (dry), $out/demo-punch.wav (through Transient Sculpt)"

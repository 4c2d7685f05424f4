#!/usr/bin/env bash
# Builds the fuzz target's seed corpus in OUT_DIR: our own formatter's empty image of every
# capacity, the same images filled by mtools, mformat's images filled alike, and the small
# seeds kept in fuzz/corpus/. Images are cut after their last used sector; the target pads
# them to their size again.
#
#   fuzz/make_corpus.sh OUT_DIR SEED_TOOL
set -euo pipefail

out=${1:?usage: make_corpus.sh OUT_DIR SEED_TOOL}
tool=${2:?usage: make_corpus.sh OUT_DIR SEED_TOOL}
here=$(cd "$(dirname "$0")" && pwd)
limit=65536
export MTOOLS_SKIP_CHECK=1 MTOOLS_NO_VFAT=

work=$(mktemp -d)
trap 'rm -rf -- "$work"' EXIT
mkdir -p "$out" "$work/many"

printf 'A small file.\r\n' >"$work/small.txt"
head -c 3000 /dev/urandom >"$work/medium.bin"
head -c 9000 /dev/urandom >"$work/large.bin"
for i in $(seq 1 120); do printf '%d\r\n' "$i" >"$work/many/F$i.TXT"; done

# Subdirectories two deep, long names, a deleted entry, attributes, a label, a file whose
# clusters are not together, and a subdirectory of several clusters.
fill() {
    local img=$1
    mcopy -i "$img" "$work/small.txt" ::README.TXT
    mmd -i "$img" ::DOCS ::DOCS/SUB ::EMPTY
    mcopy -i "$img" "$work/medium.bin" ::DOCS/DATA.BIN
    mcopy -i "$img" "$work/small.txt" ::DOCS/SUB/deep.txt
    mcopy -i "$img" "$work/small.txt" "::A long file name.text"
    mcopy -i "$img" "$work/small.txt" ::GONE.TXT
    mdel -i "$img" ::GONE.TXT
    mcopy -i "$img" "$work/small.txt" ::F1.TXT
    mcopy -i "$img" "$work/medium.bin" ::F2.BIN
    mdel -i "$img" ::F1.TXT
    mcopy -i "$img" "$work/large.bin" ::FRAG.BIN
    mattrib -i "$img" +r ::README.TXT
    mattrib -i "$img" +h ::DOCS/DATA.BIN
    mlabel -i "$img" ::ZELFUZZ
    mmd -i "$img" ::MANY
    mcopy -i "$img" "$work"/many/F{1..40}.TXT ::MANY/
}

"$tool" format "$work"
for kb in 360 720 1200 1440; do
    cp "$work/format_$kb.img" "$work/ours_filled_$kb.img"
    fill "$work/ours_filled_$kb.img"
    mformat -C -f "$kb" -i "$work/mtools_$kb.img" ::
    cp "$work/mtools_$kb.img" "$work/mtools_filled_$kb.img"
    fill "$work/mtools_filled_$kb.img"
done
# A root directory with no free entry left (mcopy stops when it is full).
cp "$work/format_360.img" "$work/root_full_360.img"
mcopy -i "$work/root_full_360.img" "$work"/many/*.TXT :: >/dev/null 2>&1 || true

# Damage on the filled 360 KB image, whose layout the script above fixes: the table at 200h,
# the root directory at A00h (README.TXT, DOCS, EMPTY, a long name, FRAG.BIN, F2.BIN, the
# label, MANY), DOCS's cluster at 1C00h (".", "..", SUB, DATA.BIN).
poke() {  # poke IMAGE OFFSET HEX...: writes the bytes at the offset
    local img=$1 offset=$2
    shift 2
    printf '%b' "$(printf '\\x%s' "$@")" | dd of="$img" bs=1 seek=$((offset)) conv=notrunc status=none
}
repeat() {  # repeat TIMES HEX...: the bytes that many times over
    local times=$1 i
    shift
    for ((i = 0; i < times; i++)); do printf '%s ' "$@"; done
}
damaged() {  # damaged NAME: a copy of the filled image to damage
    cp "$work/mtools_filled_360.img" "$work/damaged_$1.img"
    echo "$work/damaged_$1.img"
}
# shellcheck disable=SC2046
{
    poke "$(damaged fat_loops)" 0x203 $(repeat 100 02 20 00)  # every cluster leads to 2
    poke "$(damaged fat_free)" 0x203 $(repeat 300 00)         # used clusters marked free
    poke "$(damaged fat_ends)" 0x203 $(repeat 300 ff)         # every chain one cluster long
    img=$(damaged cross_linked)
    poke "$img" 0xADA 02 00
    poke "$img" 0xAFA 02 00                                    # three files share cluster 2
    poke "$(damaged sub_is_parent)" 0x1C5A 03 00               # DOCS/SUB is DOCS again
    poke "$(damaged file_as_dir)" 0xA0B 10                     # README.TXT is a directory
    poke "$(damaged size_lies)" 0xAFC ff ff ff ff              # F2.BIN says 4 GB
    poke "$(damaged cluster_off_disk)" 0xADA f0 ff             # FRAG.BIN starts off the disk
    poke "$(damaged no_end_mark)" 0xB40 $(repeat 192 41)       # the root has no end mark
}

images=("$work"/*.img)
"$tool" trim "$limit" "${images[@]}"
cp -- "${images[@]}" "$out/"
if compgen -G "$here/corpus/*" >/dev/null; then cp -- "$here"/corpus/* "$out/"; fi

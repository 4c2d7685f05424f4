#!/usr/bin/env bash
# A directory of drive C: swapped for a link to a directory outside, again and again, while
# DIR, find-first and the file lists' names read it; reports the rounds and any name from
# outside that was listed (the goal is none). The tests run the same for a second.
# usage: listing_swaps.sh BUILD_DIR [SECONDS]
set -euo pipefail
build=${1:?usage: listing_swaps.sh BUILD_DIR [SECONDS]}
ZEL_SWAP_SECONDS=${2:-60} "$build/bin/test_interp" \
    --gtest_filter=ListingSwaps.NeverListWhatLiesOutsideTheDrive | grep -E "rounds|OK|FAILED"

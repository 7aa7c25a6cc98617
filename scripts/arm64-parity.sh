#!/usr/bin/env bash
# The 64-bit ARM build against the x86-64 build: scripts/cross-parity.sh.
#   scripts/arm64-parity.sh [COUNT] [SEED]
exec bash "$(dirname "$0")/cross-parity.sh" linux-arm64 "$@"

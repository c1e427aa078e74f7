#!/bin/sh
# run-in-own-home.sh ROOT PROGRAM [ARGUMENT...]
#
# Runs a test program with a home of its own: a fresh folder under ROOT, set as HOME, with
# XDG_CONFIG_HOME and TMPDIR inside it, removed when the program ends. Every test process that ctest
# starts gets one, so processes running side by side never share the user's settings, presets,
# favourites or temporary files, and none reaches the real user's folders. It is set here, before
# the program starts, because the user's folders are located before main() runs; programs the test
# starts (a hosted plug-in, the Standalone, a second instance) inherit it.

root=$1
shift

mkdir -p "$root" || exit 1
home=$(mktemp -d "$root/home.XXXXXXXX") || exit 1
mkdir -p "$home/.config" "$home/tmp" || exit 1

HOME=$home XDG_CONFIG_HOME=$home/.config TMPDIR=$home/tmp "$@"
status=$?

rm -rf "$home"
exit $status

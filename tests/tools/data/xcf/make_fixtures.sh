#!/usr/bin/env bash
# Remakes the XCF fixtures with GIMP 2.10 in batch mode (Debian's gimp package; only needed
# here, never by the build or the tests).
set -euo pipefail
cd "$(dirname "$0")"
python3 make_zlib_seed.py zlib_seed.xcf
rm -f rgb*.png grey*.png indexed*.png zlib*.png rgb.xcf grey.xcf indexed.xcf zlib.xcf
{ echo "(define fixture-dir \"$PWD/\")"; cat make_fixtures.scm; } |
  gimp-console -i -n -d -f -b - >/dev/null
ls -l ./*.xcf ./*.png

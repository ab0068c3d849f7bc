#!/usr/bin/env bash
# The grammar test as `make test` runs it: installs the two pinned npm packages on first use
# (package-lock.json), then tokenises the demo's and the tutorial's scripts.
set -euo pipefail
cd "$(dirname "$0")"
if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
  echo "node and npm are needed: bash cmake/install-deps.sh --test installs them" >&2
  exit 1
fi
if [ ! -d node_modules/vscode-textmate ] || [ ! -d node_modules/vscode-oniguruma ]; then
  npm ci --no-audit --no-fund --loglevel=error >&2
fi
exec node grammar_test.js

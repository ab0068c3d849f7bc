#!/usr/bin/env bash
# Fails when a source file includes a header of a layer its own layer may not see, or when a
# layer listed in ADV_WITHOUT_SDL includes an SDL header. The allowed edges are the
# ADV_SEES_<layer> lines of CMakeLists.txt; a layer always sees itself.
set -euo pipefail
cd "$(dirname "$0")/.."
declare -A sees
layers=$(sed -n 's/^set(ADV_LAYERS \(.*\))$/\1/p' CMakeLists.txt)
for layer in $layers; do
  sees[$layer]="$layer $(sed -n "s/^set(ADV_SEES_${layer} \(.*\))$/\1/p" CMakeLists.txt | tr -d '"')"
done
status=0
for layer in $layers; do
  [ -d "$layer" ] || continue
  while IFS=: read -r file line text; do
    target=$(sed -n 's/^#include "\([a-z_]*\)\/.*"/\1/p' <<<"$text")
    [ -n "$target" ] || continue
    case " $layers " in *" $target "*) ;; *) continue ;; esac
    case " ${sees[$layer]} " in
      *" $target "*) ;;
      *) echo "$file:$line: layer $layer may not include $target ($text)"; status=1 ;;
    esac
  done < <(grep -Hn '^#include "' "$layer"/*.h "$layer"/*.cpp 2>/dev/null || true)
done
# The layers below the platform layer neither link nor include SDL (ADV_WITHOUT_SDL).
for layer in $(sed -n 's/^set(ADV_WITHOUT_SDL \(.*\))$/\1/p' CMakeLists.txt); do
  [ -d "$layer" ] || continue
  while IFS=: read -r file line text; do
    echo "$file:$line: layer $layer may not include SDL ($text)"
    status=1
  done < <(grep -HnE '^#include [<"]SDL' "$layer"/*.h "$layer"/*.cpp 2>/dev/null || true)
done
exit $status

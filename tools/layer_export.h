// Writes every layer of a GIMP XCF picture as a PNG file of its own, for preparing frames in
// batches: advengine --xcf-layers FILE.xcf OUTDIR.
#pragma once

#include <SDL.h>

#include <cstdio>
#include <string>

#include "platform/png_writer.h"

namespace adv {

// The file name a layer is written to: its place in the file (bottom layer 0, two digits at
// least), a '-' and its name with every character other than letters, digits, '.', '-' and '_'
// turned into '_' ("layer" for an empty name), and ".png".
std::string LayerFileName(int index, const std::string& name);

// Reads the layers of `xcf` (bottom first) and writes each to `outDir` (created when missing,
// one level), printing one line per layer on `out`:
//   N "NAME" at X,Y size WxH -> OUTDIR/FILE.png
// with " hidden" after the size for a layer GIMP does not show. A file without layers, or a
// layer or folder that cannot be written, writes one line on `err`. Answers the exit status:
// 0 when every layer was written, 1 otherwise.
int ExportXcfLayers(const std::string& xcf, const std::string& outDir, std::FILE* out,
                    std::FILE* err);

}  // namespace adv

/*
 * Turns each layer of an XCF picture into a PNG in an output folder: ExportXcfLayers reads all
 * layers, creates the folder, then names each file with LayerFileName and writes it, printing one
 * line per layer. A layer that fails to write does not stop the others; it only turns the final
 * status to 1.
 */
#include "tools/layer_export.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/files.h"
#include "platform/png_writer.h"
#include "tools/xcf_reader.h"

namespace adv {

std::string LayerFileName(int index, const std::string& name) {
  // The leading zero is added only below 10: index 3 gives "03-", 12 gives "12-", 123 gives
  // "123-".
  std::string file = (index < 10 ? "0" : "") + std::to_string(index) + "-";
  // An empty name adds "layer" and the loop adds nothing; "Sky 2" at index 3 becomes
  // "03-Sky_2.png".
  if (name.empty()) file += "layer";
  for (char c : name) {
    // Only ASCII ranges pass, so each byte of a multi-byte character becomes its own '_'.
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '.' || c == '-' || c == '_';
    file += plain ? c : '_';
  }
  return file + ".png";
}

int ExportXcfLayers(const std::string& xcf, const std::string& outDir, std::FILE* out,
                    std::FILE* err) {
  std::vector<XcfLayer> layers = LoadXcfLayers(xcf);
  if (layers.empty()) {
    std::fprintf(err, "advengine: %s: no layers could be read\n", xcf.c_str());
    return 1;
  }
  // An existing folder is accepted, so the export can be run again into the same place; mkdir
  // makes only the last level.
  if (mkdir(outDir.c_str(), 0755) != 0 && errno != EEXIST) {
    std::fprintf(err, "advengine: %s: cannot create the folder: %s\n", outDir.c_str(),
                 std::strerror(errno));
    return 1;
  }
  int status = 0;
  for (size_t i = 0; i < layers.size(); ++i) {
    const XcfLayer& layer = layers[i];
    const std::string path = outDir + "/" + LayerFileName(static_cast<int>(i), layer.Name);
    if (!WritePng(layer.Pixels(), path)) {
      std::fprintf(err, "advengine: %s: cannot write the layer \"%s\"\n", path.c_str(),
                   layer.Name.c_str());
      status = 1;
      // A failed layer skips its success line but the loop goes on.
      continue;
    }
    std::fprintf(out, "%zu \"%s\" at %d,%d size %dx%d%s -> %s\n", i, layer.Name.c_str(), layer.X,
                 layer.Y, layer.W, layer.H, layer.Visible ? "" : " hidden", path.c_str());
  }
  return status;
}

}  // namespace adv

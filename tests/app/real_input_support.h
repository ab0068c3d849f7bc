// Running the program under a real X server (Xvfb) driven by xdotool: a scratch game folder,
// a driver script that starts the engine and waits for its window, and what the engine wrote.
// Xvfb and xdotool come with `make test` (cmake/install-deps.sh).
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "support/temp_dir.h"

namespace realinput {

inline bool Have(const char* tool) {
  return std::system(("command -v " + std::string(tool) + " >/dev/null 2>&1").c_str()) == 0;
}

inline std::string FontPath() {
  const std::string demo = std::string(ADV_SOURCE_DIR) + "/games/demo/configs/fonts/Vera.ttf";
  if (access(demo.c_str(), R_OK) == 0) return demo;
  return "/usr/share/fonts/truetype/ttf-bitstream-vera/Vera.ttf";  // ttf-bitstream-vera
}

// The start of every driver: starts the engine in the background and waits for its window,
// whose title is `title`; then $win and $pid are set and `step` runs an xdotool command and
// leaves the engine a few frames to take it in. On a loaded machine the fresh X server may
// refuse the first connections: an engine that ends before its window shows is started again,
// up to five times, waiting a second longer each time; what it wrote is shown when none shows.
// `options` go before the game folder on the engine's command line.
inline std::string DriverStart(const std::string& title, const std::string& options = "") {
  return "set -u\n"
         "x() { timeout 10 xdotool \"$@\"; }\n"
         "for i in $(seq 100); do x getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done\n"
         "win=\n"
         "for attempt in 1 2 3 4 5; do\n"
         "  sleep $attempt\n"
         "  \"$ENGINE\" " +
         options +
         " \"$GAME\" > \"$GAME/out.txt\" 2> \"$GAME/err.txt\" &\n"
         "  pid=$!\n"
         "  for i in $(seq 200); do\n"
         "    win=$(x search --name '" +
         title +
         "' 2>/dev/null | head -n 1)\n"
         "    [ -n \"$win\" ] && break\n"
         "    kill -0 $pid 2>/dev/null || break\n"
         "    sleep 0.1\n"
         "  done\n"
         "  [ -n \"$win\" ] && break\n"
         "  kill $pid 2>/dev/null; wait $pid 2>/dev/null\n"
         "done\n"
         "[ -n \"$win\" ] || { echo 'no window' >&2; cat \"$GAME/out.txt\" >&2; exit 3; }\n"
         "sleep 1\n"
         "step() { x \"$@\"; sleep 0.4; }\n"
         // With SHOTS set, `shot NAME` saves the window as SHOTS/NAME.png.
         "shot() { [ -n \"${SHOTS:-}\" ] && import -window \"$win\" \"$SHOTS/$1.png\"; true; }\n";
}

// The end of every driver: waits for the engine to end by itself.
inline const char* const kDriverEnd =
    "for i in $(seq 100); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done\n"
    "kill -0 $pid 2>/dev/null && { echo 'still running' >&2; kill $pid; exit 4; }\n"
    "wait $pid\n";

// A scratch game folder with a configuration for an 800 x 600 window titled `caption` (one
// word, '_' for blanks) that starts `activegame`.
class GameFolder {
 public:
  GameFolder(const std::string& caption, const std::string& activegame) {
    mkdir((Dir + "/configs").c_str(), 0755);
    mkdir((Dir + "/configs/progs").c_str(), 0755);
    mkdir((Dir + "/scripts").c_str(), 0755);
    Write("configs/ruq_config", "<config><window>" + caption +
                                    " none.bmp</window><screen>800 600 32 0 0</screen><font>" +
                                    FontPath() + " 14 250 250 250</font><activegame>" + activegame +
                                    "</activegame></config>");
  }
  void Write(const std::string& name, const std::string& text) const {
    std::ofstream(Dir + "/" + name, std::ios::binary) << text;
  }
  std::string Read(const std::string& name) const { return ReadFile(Dir + "/" + name); }
  // Runs the driver under an X server of its own; the exit status of the driver. The server
  // picks a free display itself (-displayfd), so that tests running side by side, or other
  // programs' servers, never share one. ADV_SHOTS names a folder for the drivers' screenshots.
  int Drive(const std::string& driver) const {
    Write("driver.sh", driver);
    Write("xserver.sh",
          "set -u\n"
          "rm -f display\n"
          "Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>display 2>xvfb.log &\n"
          "xpid=$!\n"
          "for i in $(seq 200); do [ -s display ] && break; sleep 0.1; done\n"
          "[ -s display ] || { echo 'no X server' >&2; kill $xpid; exit 5; }\n"
          "export DISPLAY=:$(head -n 1 display)\n"
          "bash driver.sh\n"
          "status=$?\n"
          "kill $xpid; wait $xpid 2>/dev/null\n"
          "exit $status\n");
    const char* shots = std::getenv("ADV_SHOTS");
    const std::string cmd = "cd '" + Dir +
                            "' && env -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy ENGINE='" +
                            std::string(ADV_BINARY_DIR) + "/advengine' GAME='" + Dir + "' SHOTS='" +
                            (shots ? shots : "") + "' timeout 120 bash xserver.sh";
    const int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  TempDir Folder;
  const std::string Dir = Folder.Dir();
};

}  // namespace realinput

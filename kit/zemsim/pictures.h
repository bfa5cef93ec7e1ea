// The pictures of a run besides its last screen, taken while it runs:
// --snapshot-on-wait (the text screen and a PNG each time the program
// waits for a key) and --gif (the LCD at the device's frame times).
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "kit/sim/device.h"
#include "kit/zemsim/gif_output.h"

namespace kit::zemsim {

struct PictureSettings {
  std::string snapshot_folder;  // empty: no snapshots
  std::string gif;              // empty: no GIF
  int scale = 4;                // pixels per dot in the PNGs and the GIF
  double gif_hold = 1.0;        // seconds the GIF shows a wait for a key, and the end
  // --live: the GIF's time line is the time that passed in the terminal,
  // a wait for a key as long as the player took; only the end is held.
  bool wall_clock = false;
};

class RunPictures : public sim::RunObserver {
 public:
  RunPictures(const sim::Device& device, const PictureSettings& settings);

  // Makes the snapshot folder when it is missing; false, with `error`, when
  // it cannot be made.
  bool prepare(std::string& error);

  void frame_passed(uint64_t frame) override;
  void waiting_for_key(const char* service) override;

  // After the run: the GIF written with the last picture; false, with
  // `error`, when it or a snapshot could not be written.
  bool finish(std::string& error);

  // The snapshot files of wait `number` (from 1): wait-0001.txt and .png.
  static std::filesystem::path snapshot_path(const std::string& folder, int number, const char* extension);

 private:
  double seconds() const;  // on the GIF's time line
  void snapshot();

  const sim::Device& device_;
  PictureSettings settings_;
  std::optional<LcdRecording> recording_;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  int snapshots_ = 0;
  std::string snapshot_error_;  // the first snapshot that could not be written
};

}  // namespace kit::zemsim

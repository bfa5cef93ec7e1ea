/*
 * Collects pictures while a device runs: a GIF recording fed by frames and waits for a key, and
 * numbered text and PNG files at the waits. prepare() comes before the run, since it makes the
 * folder the snapshots go into, and finish() after it, since it adds the last picture and reports
 * what failed earlier. Times come from the device's cycle count, or from a steady clock when
 * wall_clock is set.
 */
#include "kit/zemsim/pictures.h"

#include <cstdio>
#include <system_error>

#include "kit/base/file_io.h"
#include "kit/zemsim/png_output.h"

namespace kit::zemsim {

RunPictures::RunPictures(const sim::Device& device, const PictureSettings& settings)
    : device_(device), settings_(settings) {
  if (!settings_.gif.empty()) recording_.emplace(settings_.gif_hold);
}

bool RunPictures::prepare(std::string& error) {
  if (settings_.snapshot_folder.empty()) return true;
  std::error_code problem;
  std::filesystem::create_directories(settings_.snapshot_folder, problem);
  // An existing folder is no error to create_directories, so a second run may use the same one.
  if (problem || !std::filesystem::is_directory(settings_.snapshot_folder)) {
    error = "cannot make the snapshot folder " + settings_.snapshot_folder +
            (problem ? ": " + problem.message() : ": a file of that name is in the way");
    return false;
  }
  return true;
}

std::filesystem::path RunPictures::snapshot_path(const std::string& folder, int number,
                                                 const char* extension) {
  char name[32];
  // The number has at least four digits: wait 12 becomes wait-0012, and wait 10000 simply grows to
  // five.
  std::snprintf(name, sizeof name, "wait-%04d.%s", number, extension);
  return std::filesystem::path(folder) / name;
}

double RunPictures::seconds() const {
  if (settings_.wall_clock) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  }
  return static_cast<double>(device_.cpu().cycles()) / static_cast<double>(sim::Device::kCyclesPerSecond);
}

void RunPictures::frame_passed(uint64_t frame) {
  if (!recording_) return;
  // In device time the frame's number gives its time, so frames lie exactly kCyclesPerFrame apart,
  // whatever the cycle count is at the call.
  const double at = settings_.wall_clock ? seconds()
                                         : static_cast<double>(frame * sim::Device::kCyclesPerFrame) /
                                               static_cast<double>(sim::Device::kCyclesPerSecond);
  recording_->take(picture_of(device_.lcd()), at);
}

void RunPictures::waiting_for_key(const char*) {
  if (recording_ && settings_.wall_clock) recording_->take(picture_of(device_.lcd()), seconds());
  if (recording_ && !settings_.wall_clock) recording_->hold(picture_of(device_.lcd()), seconds());
  if (!settings_.snapshot_folder.empty()) snapshot();
}

// After a failure the run goes on, but takes no more snapshots.
void RunPictures::snapshot() {
  if (!snapshot_error_.empty()) return;
  ++snapshots_;
  const std::string text = snapshot_path(settings_.snapshot_folder, snapshots_, "txt").string();
  const std::string png = snapshot_path(settings_.snapshot_folder, snapshots_, "png").string();
  std::string error;
  // The text goes first, and when it fails the PNG is not tried.
  if (!base::write_file_atomically(text, device_.text_screen().shown_text(), error) ||
      !write_lcd_png(device_.lcd(), settings_.scale, png, error)) {
    snapshot_error_ = error;
  }
}

bool RunPictures::finish(std::string& error) {
  bool written = true;
  if (recording_) {
    recording_->hold(picture_of(device_.lcd()), seconds());
    written = write_gif(recording_->frames(), settings_.scale, settings_.gif, error);
  }
  if (!snapshot_error_.empty()) {
    // When both failed, both messages are kept, the snapshot's first.
    error = written ? snapshot_error_ : snapshot_error_ + "; " + error;
    written = false;
  }
  return written;
}

}  // namespace kit::zemsim

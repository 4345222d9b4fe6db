#pragma once
// The video of the rotating 3D map: Motion JPEG frames in an AVI file, written
// through libavformat and libavcodec, and read back for a check.
#include <QImage>
#include <QSize>
#include <QString>
#include <memory>

namespace vx {

class MapVideoWriter {
 public:
  // Opens the file; raises std::runtime_error when it cannot.
  MapVideoWriter(const QString& fileName, QSize frameSize, int framesPerSecond);
  ~MapVideoWriter();
  MapVideoWriter(const MapVideoWriter&) = delete;
  MapVideoWriter& operator=(const MapVideoWriter&) = delete;
  // A frame of any size is scaled to the video's.
  void addFrame(const QImage& frame);
  // Flushes the encoder and closes the file.
  void finish();
  int frames() const { return frames_; }
  QSize frameSize() const { return size_; }

 private:
  struct State;
  std::unique_ptr<State> s_;
  QSize size_;
  int frames_ = 0;
};

struct VideoFileInfo {
  int frames = 0;  // packets of the video stream
  int width = 0, height = 0;
  QString codec;      // libavcodec's short name, "mjpeg"
  QString container;  // "avi"
};
// Raises std::runtime_error when the file is no readable video.
VideoFileInfo ReadVideoFileInfo(const QString& fileName);

}  // namespace vx

/*
 * Encodes map pictures into an AVI file of Motion JPEG frames through libavformat and libavcodec,
 * and reads a written file back to report its video packets, size, codec and container. The
 * writer's constructor sets up the muxer, encoder, frame and converter and writes the header, so a
 * constructed writer is always ready for frames. addFrame converts each QImage to the encoder's
 * YUV layout with libswscale and encodes it with consecutive timestamps. finish flushes the
 * encoder, writes the trailer and closes the file; the destructor calls finish and swallows its
 * errors. Every library failure becomes a std::runtime_error starting with "video: ".
 */
#include "cooccurrence/MapVideo.h"

#include <stdexcept>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

namespace vx {
namespace {

// A negative libav code adds the library's own text, so fail("cannot open the file",
// AVERROR(ENOENT)) reads "video: cannot open the file (No such file or directory)"; zero or
// positive codes add nothing.
[[noreturn]] void fail(const char* what, int code = 0) {
  std::string text = std::string("video: ") + what;
  if (code < 0) {
    char buffer[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, buffer, sizeof buffer);
    text += std::string(" (") + buffer + ")";
  }
  throw std::runtime_error(text);
}

}  // namespace

// The libav objects of one writer. They live here so the header needs no libav includes, and they
// are freed in one place whether the constructor finished or threw halfway.
struct MapVideoWriter::State {
  AVFormatContext* format = nullptr;
  AVCodecContext* codec = nullptr;
  AVStream* stream = nullptr;
  AVFrame* frame = nullptr;
  AVPacket* packet = nullptr;
  SwsContext* scale = nullptr;
  // Set only after avformat_write_header succeeded; finish writes a trailer only then.
  bool headerWritten = false;
  bool finished = false;

  // The libav free functions accept null pointers, so this works for any partly built state. The
  // file is closed only if it was opened and finish has not already closed it.
  ~State() {
    sws_freeContext(scale);
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&codec);
    if (format) {
      if (format->pb) avio_closep(&format->pb);
      avformat_free_context(format);
    }
  }

  // Sends a frame (or null to flush) and writes every packet the encoder has.
  void encode(AVFrame* f) {
    int rc = avcodec_send_frame(codec, f);
    if (rc < 0) fail("cannot encode a frame", rc);
    for (;;) {
      rc = avcodec_receive_packet(codec, packet);
      // EAGAIN means the encoder wants more input and EOF means a flush is complete; both end this
      // round normally.
      if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return;
      if (rc < 0) fail("cannot encode a frame", rc);
      // Packets carry encoder timestamps in 1/fps units; they are converted to the stream's time
      // base, which the muxer may have changed while writing the header.
      av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
      packet->stream_index = stream->index;
      rc = av_interleaved_write_frame(format, packet);
      if (rc < 0) fail("cannot write the file", rc);
    }
  }
};

MapVideoWriter::MapVideoWriter(const QString& fileName, QSize frameSize, int framesPerSecond)
    : s_(std::make_unique<State>()), size_(frameSize) {
  // The library reports on stderr; failures reach the caller as exceptions instead.
  av_log_set_level(AV_LOG_ERROR);
  // The UTF-8 bytes are kept alive for both the context allocation and avio_open, which take C
  // strings.
  const QByteArray name = fileName.toUtf8();
  int rc = avformat_alloc_output_context2(&s_->format, nullptr, "avi", name.constData());
  if (rc < 0 || !s_->format) fail("cannot make an AVI file", rc);
  const AVCodec* encoder = avcodec_find_encoder(AV_CODEC_ID_MJPEG);
  if (!encoder) fail("no Motion JPEG encoder");
  s_->stream = avformat_new_stream(s_->format, nullptr);
  s_->codec = avcodec_alloc_context3(encoder);
  if (!s_->stream || !s_->codec) fail("out of memory");
  s_->codec->width = frameSize.width();
  s_->codec->height = frameSize.height();
  // A non-positive rate is raised to 1, so the time base is never 1/0; at 25 fps frame 50 carries
  // timestamp 50, which is 2 seconds.
  s_->codec->time_base = AVRational{1, std::max(1, framesPerSecond)};
  s_->codec->framerate = AVRational{std::max(1, framesPerSecond), 1};
  s_->codec->pix_fmt = AV_PIX_FMT_YUVJ420P;
  // Fixed quantizer mode: every frame is compressed at quantizer scale 3 instead of at a bit rate.
  s_->codec->flags |= AV_CODEC_FLAG_QSCALE;
  s_->codec->global_quality = FF_QP2LAMBDA * 3;
  // Containers that want codec headers in the stream parameters get them as global header; this
  // must be set before avcodec_open2.
  if (s_->format->oformat->flags & AVFMT_GLOBALHEADER)
    s_->codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  rc = avcodec_open2(s_->codec, encoder, nullptr);
  if (rc < 0) fail("cannot open the encoder", rc);
  rc = avcodec_parameters_from_context(s_->stream->codecpar, s_->codec);
  if (rc < 0) fail("cannot set up the stream", rc);
  // The stream starts with the codec's time base; the header write that follows may still adjust
  // it.
  s_->stream->time_base = s_->codec->time_base;
  rc = avio_open(&s_->format->pb, name.constData(), AVIO_FLAG_WRITE);
  if (rc < 0) fail("cannot open the file", rc);
  rc = avformat_write_header(s_->format, nullptr);
  if (rc < 0) fail("cannot write the file", rc);
  s_->headerWritten = true;
  s_->frame = av_frame_alloc();
  s_->packet = av_packet_alloc();
  if (!s_->frame || !s_->packet) fail("out of memory");
  s_->frame->format = s_->codec->pix_fmt;
  s_->frame->width = frameSize.width();
  s_->frame->height = frameSize.height();
  rc = av_frame_get_buffer(s_->frame, 0);
  if (rc < 0) fail("out of memory", rc);
  // Format_RGB32 stores each pixel as 0xffRRGGBB, which little-endian memory lays out as the BGRA
  // bytes this converter reads; source and target sizes match, so it only changes the pixel
  // format.
  s_->scale = sws_getContext(frameSize.width(), frameSize.height(), AV_PIX_FMT_BGRA,
                             frameSize.width(), frameSize.height(), s_->codec->pix_fmt,
                             SWS_BILINEAR, nullptr, nullptr, nullptr);
  if (!s_->scale) fail("cannot convert the frames");
}

MapVideoWriter::~MapVideoWriter() {
  try {
    finish();
  } catch (...) {
    // The caller learns of a failed close from finish(); here only cleanup remains.
  }
}

void MapVideoWriter::addFrame(const QImage& picture) {
  // After finish, frames are dropped silently instead of reaching a flushed encoder.
  if (s_->finished) return;
  QImage img = picture.convertToFormat(QImage::Format_RGB32);
  // scaled ignores the aspect ratio by default, so any picture fills the whole frame; the second
  // conversion keeps the RGB32 layout the converter expects.
  if (img.size() != size_) img = img.scaled(size_).convertToFormat(QImage::Format_RGB32);
  // The encoder may still hold a reference to the previous frame's buffers, so this gives the
  // frame writable buffers before they are overwritten.
  int rc = av_frame_make_writable(s_->frame);
  if (rc < 0) fail("out of memory", rc);
  const uint8_t* source[1] = {img.constBits()};
  const int stride[1] = {static_cast<int>(img.bytesPerLine())};
  sws_scale(s_->scale, source, stride, 0, size_.height(), s_->frame->data, s_->frame->linesize);
  // The timestamp is the frame count, so frames are spaced exactly one time-base unit apart.
  s_->frame->pts = frames_;
  s_->encode(s_->frame);
  ++frames_;
}

void MapVideoWriter::finish() {
  if (s_->finished) return;
  // Marked finished before flushing, so a failure while flushing or writing the trailer is
  // reported once here and not retried by the destructor.
  s_->finished = true;
  s_->encode(nullptr);
  if (s_->headerWritten) {
    const int rc = av_write_trailer(s_->format);
    if (rc < 0) fail("cannot write the file", rc);
  }
  // Clears pb, so the State destructor does not close the file a second time.
  avio_closep(&s_->format->pb);
}

VideoFileInfo ReadVideoFileInfo(const QString& fileName) {
  const QByteArray name = fileName.toUtf8();
  AVFormatContext* format = nullptr;
  int rc = avformat_open_input(&format, name.constData(), nullptr, nullptr);
  if (rc < 0) fail("cannot open the file", rc);
  // Holds a reference to the context pointer, so the input is closed on every exit, including the
  // exceptions raised by fail below.
  struct Close {
    AVFormatContext*& f;
    ~Close() { avformat_close_input(&f); }
  } close{format};
  rc = avformat_find_stream_info(format, nullptr);
  if (rc < 0) fail("cannot read the file", rc);
  // A negative result is a libav error code, which fail appends to the message.
  const int video = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  if (video < 0) fail("no video stream", video);
  VideoFileInfo info;
  const AVCodecParameters* p = format->streams[video]->codecpar;
  info.width = p->width;
  info.height = p->height;
  info.codec = QString::fromLatin1(avcodec_get_name(p->codec_id));
  info.container = QString::fromLatin1(format->iformat->name);
  AVPacket* packet = av_packet_alloc();
  // Reads every packet to the end of the file; with Motion JPEG each video packet is one frame, so
  // the count is the frame count.
  while (av_read_frame(format, packet) >= 0) {
    if (packet->stream_index == video) ++info.frames;
    av_packet_unref(packet);
  }
  av_packet_free(&packet);
  return info;
}

}  // namespace vx

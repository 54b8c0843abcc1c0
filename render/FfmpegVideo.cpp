// The video encoder module: FFmpeg's libraries behind VideoEncoder, loaded by OpenVideo.

#include "VideoEncoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <unordered_map>
#include <vector>

namespace {

std::string AvError(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

void Check(int code, const std::string& what) {
    if (code < 0) throw std::runtime_error(what + ": " + AvError(code));
}

// A GIF's one palette, when all its frames hold 256 colours or fewer between them: each
// frame maps onto it exactly, and the file holds one colour table, not one a frame (half
// the size of the dance's GIF).
class GlobalPalette {
public:
    // Counts the frame's colours (RGB32 pixels, alpha included) until there are too many.
    void Survey(const std::uint32_t* pixels, std::size_t count) {
        for (std::size_t i = 0; i < count && Serves(); ++i)
            if (pixels[i] != last_ || index_.empty()) {
                last_ = pixels[i];
                if (index_.emplace(last_, static_cast<std::uint8_t>(index_.size())).second)
                    colours_.push_back(last_);
            }
    }
    bool Serves() const { return colours_.size() <= 256; }
    // The frame as indices into the palette, which goes beside them (a PAL8 frame).
    void Map(const std::uint32_t* pixels, AVFrame& indexed) {
        for (int y = 0; y < indexed.height; ++y) {
            std::uint8_t* row =
                indexed.data[0] + static_cast<std::ptrdiff_t>(y) * indexed.linesize[0];
            for (int x = 0; x < indexed.width; ++x, ++pixels) {
                if (*pixels != last_) {
                    last_ = *pixels;
                    lastIndex_ = index_.at(last_);
                }
                row[x] = lastIndex_;
            }
        }
        auto* palette = reinterpret_cast<std::uint32_t*>(indexed.data[1]);
        std::fill(palette, palette + 256, 0u);
        std::copy(colours_.begin(), colours_.end(), palette);
    }

private:
    std::unordered_map<std::uint32_t, std::uint8_t> index_;
    std::vector<std::uint32_t> colours_; // in the order first met
    std::uint32_t last_ = 0;
    std::uint8_t lastIndex_ = 0;
};

// Otherwise the frame's palette for GIF is made by libavfilter, for each frame, so a picture
// with more than 256 colours is dithered over its own colours rather than banded.
std::string GifFilters(bool transparent) {
    return std::string("split[a][b];[a]palettegen=stats_mode=single:reserve_transparent=") +
           (transparent ? "1" : "0") + "[p];[b][p]paletteuse=new=1";
}

AVPixelFormat EncoderPixels(const VideoFormat& format, bool transparent) {
    const std::string encoder = format.Encoder;
    if (encoder == "gif") return AV_PIX_FMT_PAL8;
    if (encoder == "apng") return transparent ? AV_PIX_FMT_RGBA : AV_PIX_FMT_RGB24;
    return transparent ? AV_PIX_FMT_YUVA420P : AV_PIX_FMT_YUV420P;
}

// The YUV of a picture smaller than HD is BT.601's, as video of that size has been (and
// FFmpeg's and x264's own tools convert pictures to), HD's and larger BT.709's; the file says
// which, and that its colours are sRGB's (BT.709 primaries), so every player that reads the
// tags shows the very colours drawn.
bool StandardDefinition(const VideoSettings& settings) {
    return settings.Width < 1280 && settings.Height < 720;
}

bool Yuv(AVPixelFormat pixels) {
    return pixels == AV_PIX_FMT_YUV420P || pixels == AV_PIX_FMT_YUVA420P;
}

// One encoder of the video and the frames it encodes: the whole video, or a segment of it.
struct Segment {
    AVCodecContext* codec = nullptr;
    AVFrame* picture = nullptr; // the converted frame, copied for the encoder, which may keep it
    AVPacket* packet = nullptr;
    std::int64_t start = 0;      // its first frame's number in the video
    std::int64_t nextPts = 0;    // in the segment
    std::vector<AVPacket*> held; // packets waiting for the segments before to be written
    bool ended = false;

    ~Segment() {
        avcodec_free_context(&codec);
        av_frame_free(&picture);
        av_packet_free(&packet);
        for (AVPacket*& p : held)
            av_packet_free(&p);
    }
};

struct State {
    const VideoFormat& format;
    VideoSettings settings;
    std::string shownAs; // the file's name in messages
    AVFormatContext* output = nullptr;
    AVStream* stream = nullptr;
    AVPixelFormat into = AV_PIX_FMT_NONE; // what the encoder or the filters take
    std::vector<SwsContext*> scalers;     // one for each thread that converts
    AVFrame* filtered = nullptr;          // a GIF frame out of the filters
    AVFilterGraph* filters = nullptr;
    AVFilterContext* source = nullptr;
    AVFilterContext* sink = nullptr;

    std::size_t segmentFrames = 0;                  // 0: one segment
    std::mutex segmentsMutex;                       // the list, the held packets, the file
    std::vector<std::unique_ptr<Segment>> segments; // null once written, or not yet opened
    std::size_t writing = 0; // the segment whose packets go straight to the file

    State(const VideoFormat& f, const VideoSettings& s, const std::string& name)
        : format(f), settings(s), shownAs(name) {}
    ~State() {
        segments.clear();
        if (output && output->pb) avio_closep(&output->pb);
        avformat_free_context(output);
        for (SwsContext* scaler : scalers)
            sws_freeContext(scaler);
        av_frame_free(&indexed);
        av_frame_free(&filtered);
        avfilter_graph_free(&filters);
    }

    bool Gif() const { return std::string(format.Encoder) == "gif"; }
    GlobalPalette palette;      // a GIF's, surveyed before its frames come
    bool surveyed = false;      // the frames are coming: one palette serves, or filters
    AVFrame* indexed = nullptr; // a GIF frame on the one palette

    std::unique_ptr<Segment> OpenSegment(std::size_t index);
    void OpenFile(const std::string& path);
    void OpenFilters();
    void PlanSegments();
    Segment& SegmentAt(std::size_t index);
    void Encode(std::size_t index, Segment& segment, const AVFrame* frame);
    void Write(AVPacket* packet);
    void DrainFilters();
};

class FfmpegVideo final : public VideoEncoder {
public:
    FfmpegVideo(const VideoFormat& format, const VideoSettings& settings, const std::string& path,
                const std::string& shownAs);
    std::size_t ConvertedBytes() const override;
    bool SurveysFrames() const override { return s_.Gif(); }
    void Survey(const std::uint8_t* converted) override;
    void Convert(const std::uint8_t* rgba, std::uint8_t* converted, int worker) const override;
    std::size_t SegmentFrames() const override { return s_.segmentFrames; }
    void Add(std::size_t segment, const std::uint8_t* converted) override;
    void EndSegment(std::size_t segment) override;
    void Finish() override;

private:
    State s_; // first, so what a failing constructor opened is closed
};

std::unique_ptr<Segment> State::OpenSegment(std::size_t index) {
    const AVCodec* encoder = avcodec_find_encoder_by_name(format.Encoder);
    if (!encoder)
        throw std::runtime_error(std::string("the installed FFmpeg has no ") + format.Codec +
                                 " encoder (" + format.Encoder + "), which " + format.Name +
                                 " needs; Debian's " + format.Packages + " bring it");
    auto segment = std::make_unique<Segment>();
    segment->start = static_cast<std::int64_t>(index * segmentFrames);
    const AVRational rate = av_d2q(settings.Fps, 100000);
    AVCodecContext* codec = segment->codec = avcodec_alloc_context3(encoder);
    segment->picture = av_frame_alloc();
    segment->packet = av_packet_alloc();
    if (!codec || !segment->picture || !segment->packet) throw std::bad_alloc();
    codec->width = settings.Width;
    codec->height = settings.Height;
    codec->time_base = av_inv_q(rate);
    codec->framerate = rate;
    codec->pix_fmt = EncoderPixels(format, settings.Transparent);
    codec->thread_count = settings.Threads;
    if (Yuv(codec->pix_fmt)) {
        codec->colorspace = StandardDefinition(settings) ? AVCOL_SPC_SMPTE170M : AVCOL_SPC_BT709;
        codec->color_primaries = AVCOL_PRI_BT709;
        codec->color_trc = AVCOL_TRC_BT709;
        codec->color_range = AVCOL_RANGE_MPEG;
    }
    if (output->oformat->flags & AVFMT_GLOBALHEADER) codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;

    AVDictionary* options = nullptr;
    if (settings.Quality >= 0) av_dict_set_int(&options, "crf", settings.Quality, 0);
    // x264's faster keeps a short look-ahead, so the encoder ends close behind the drawing
    // (medium's 40 frames ahead doubled the time of a 96-frame dance, for a file 20% smaller),
    // and at the default CRF gives the dance 0.2 dB more than veryfast's PSNR for its size.
    if (std::string(format.Encoder) == "libx264") av_dict_set(&options, "preset", "faster", 0);
    if (std::string(format.Encoder) == "libvpx-vp9") {
        // Constant quality with no bitrate cap, rows in parallel, and libvpx's good quality at
        // FFmpeg's own speed: cpu-used 4 made the dance's file a quarter larger and 0.2 dB
        // worse, 2 still 0.03 dB worse for its size.
        av_dict_set(&options, "b", "0", 0);
        av_dict_set(&options, "row-mt", "1", 0);
        av_dict_set(&options, "deadline", "good", 0);
        av_dict_set(&options, "cpu-used", "1", 0);
    }
    const int opened = avcodec_open2(codec, encoder, &options);
    av_dict_free(&options);
    Check(opened, std::string("cannot open the ") + format.Codec + " encoder");

    AVFrame* picture = segment->picture;
    picture->format = codec->pix_fmt;
    picture->width = settings.Width;
    picture->height = settings.Height;
    Check(av_frame_get_buffer(picture, 0), "video frame");
    return segment;
}

// Segments when the video is longer than one and a second encoder begins its stream with the
// very headers of the first (H.264's parameter sets), so that the one stream's headers serve
// every segment; one encoder otherwise.
void State::PlanSegments() {
    const std::size_t length = settings.SegmentFrames;
    if (length == 0 || settings.Frames <= length) {
        segments.resize(1);
        return;
    }
    segmentFrames = length;
    std::unique_ptr<Segment> second = OpenSegment(1);
    const AVCodecContext* a = segments[0]->codec;
    const AVCodecContext* b = second->codec;
    if (a->extradata_size != b->extradata_size ||
        (a->extradata_size > 0 &&
         std::memcmp(a->extradata, b->extradata, static_cast<std::size_t>(a->extradata_size)))) {
        segmentFrames = 0;
        segments.resize(1);
        return;
    }
    segments.resize((settings.Frames + length - 1) / length);
    segments[1] = std::move(second);
}

Segment& State::SegmentAt(std::size_t index) {
    const std::lock_guard lock(segmentsMutex);
    if (index >= segments.size() || index < writing)
        throw std::logic_error("no segment " + std::to_string(index) + " of the video");
    if (!segments[index]) segments[index] = OpenSegment(index);
    return *segments[index];
}

void State::OpenFilters() {
    filters = avfilter_graph_alloc();
    if (!filters) throw std::bad_alloc();
    const AVCodecContext* codec = segments[0]->codec;
    char arguments[160];
    std::snprintf(arguments, sizeof arguments,
                  "video_size=%dx%d:pix_fmt=%d:time_base=%d/%d:pixel_aspect=1/1", settings.Width,
                  settings.Height, static_cast<int>(AV_PIX_FMT_RGB32), codec->time_base.num,
                  codec->time_base.den);
    Check(avfilter_graph_create_filter(&source, avfilter_get_by_name("buffer"), "in", arguments,
                                       nullptr, filters),
          "no GIF filters");
    Check(avfilter_graph_create_filter(&sink, avfilter_get_by_name("buffersink"), "out", nullptr,
                                       nullptr, filters),
          "no GIF filters");
    AVFilterInOut* in = avfilter_inout_alloc();
    AVFilterInOut* out = avfilter_inout_alloc();
    in->name = av_strdup("in");
    in->filter_ctx = source;
    out->name = av_strdup("out");
    out->filter_ctx = sink;
    const int parsed = avfilter_graph_parse_ptr(filters, GifFilters(settings.Transparent).c_str(),
                                                &out, &in, nullptr);
    avfilter_inout_free(&in);
    avfilter_inout_free(&out);
    Check(parsed, "no GIF palette filters (palettegen, paletteuse)");
    Check(avfilter_graph_config(filters, nullptr), "GIF palette filters");
    filtered = av_frame_alloc();
    if (!filtered) throw std::bad_alloc();
}

void State::OpenFile(const std::string& path) {
    Check(avformat_alloc_output_context2(&output, nullptr, format.Muxer, path.c_str()),
          std::string("no ") + format.Name + " container");
    segments.push_back(OpenSegment(0));
    const AVCodecContext* codec = segments[0]->codec;
    stream = avformat_new_stream(output, nullptr);
    if (!stream) throw std::bad_alloc();
    stream->time_base = codec->time_base;
    stream->avg_frame_rate = codec->framerate;
    Check(avcodec_parameters_from_context(stream->codecpar, codec), "video stream");
    Check(avio_open(&output->pb, path.c_str(), AVIO_FLAG_WRITE), shownAs);

    AVDictionary* options = nullptr;
    // The index first, so a browser or phone plays the file while it downloads; GIF and APNG
    // play over and over, as animated pictures do.
    if (std::string(format.Muxer) == "mp4") av_dict_set(&options, "movflags", "+faststart", 0);
    if (std::string(format.Muxer) == "apng") av_dict_set(&options, "plays", "0", 0);
    const int written = avformat_write_header(output, &options);
    av_dict_free(&options);
    Check(written, shownAs);
}

// The file takes a packet in the stream's time, the caller holding segmentsMutex.
void State::Write(AVPacket* packet) {
    Check(av_interleaved_write_frame(output, packet), shownAs);
}

void State::Encode(std::size_t index, Segment& segment, const AVFrame* frame) {
    AVCodecContext* codec = segment.codec;
    Check(avcodec_send_frame(codec, frame), std::string(format.Codec) + " encoder");
    for (;;) {
        AVPacket* packet = segment.packet;
        const int received = avcodec_receive_packet(codec, packet);
        if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) return;
        Check(received, std::string(format.Codec) + " encoder");
        if (packet->duration == 0) packet->duration = 1;
        // The segment's own times from its first frame, the stream's from the video's.
        packet->pts += segment.start;
        packet->dts += segment.start;
        av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
        packet->stream_index = stream->index;
        const std::lock_guard lock(segmentsMutex);
        if (index == writing) {
            Write(packet);
        } else {
            AVPacket* kept = av_packet_alloc();
            if (!kept) throw std::bad_alloc();
            av_packet_move_ref(kept, packet);
            segment.held.push_back(kept);
        }
    }
}

void State::DrainFilters() {
    for (;;) {
        const int got = av_buffersink_get_frame(sink, filtered);
        if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) return;
        Check(got, "GIF palette filters");
        Encode(0, *segments[0], filtered);
        av_frame_unref(filtered);
    }
}

FfmpegVideo::FfmpegVideo(const VideoFormat& format, const VideoSettings& settings,
                         const std::string& path, const std::string& shownAs)
    : s_(format, settings, shownAs) {
    // The libraries' chatter stays quiet; their errors reach the user as ours.
    av_log_set_level(AV_LOG_FATAL);
    State& s = s_;
    s.OpenFile(path);
    s.PlanSegments();

    // The drawn RGBA to what the encoder or the palette filters take, at the same size: a
    // conversion for each thread that converts.
    s.into = s.Gif() ? AV_PIX_FMT_RGB32 : s.segments[0]->codec->pix_fmt;
    for (int k = 0; k < std::max(1, settings.Workers); ++k) {
        SwsContext* scaler =
            sws_getContext(settings.Width, settings.Height, AV_PIX_FMT_RGBA, settings.Width,
                           settings.Height, s.into, SWS_BICUBIC, nullptr, nullptr, nullptr);
        if (!scaler) throw std::runtime_error("no conversion of RGBA pictures for the encoder");
        s.scalers.push_back(scaler);
        if (Yuv(s.into))
            sws_setColorspaceDetails(scaler, sws_getCoefficients(SWS_CS_DEFAULT), 1,
                                     sws_getCoefficients(StandardDefinition(settings)
                                                             ? SWS_CS_SMPTE170M
                                                             : SWS_CS_ITU709),
                                     0, 0, 1 << 16, 1 << 16);
    }
}

std::size_t FfmpegVideo::ConvertedBytes() const {
    return static_cast<std::size_t>(
        av_image_get_buffer_size(s_.into, s_.settings.Width, s_.settings.Height, 1));
}

void FfmpegVideo::Convert(const std::uint8_t* rgba, std::uint8_t* converted, int worker) const {
    const State& s = s_;
    // GL's rows run bottom up: the conversion reads them from the last with a negative stride.
    const int row = s.settings.Width * 4;
    const std::uint8_t* const rows[1] = {rgba + static_cast<std::ptrdiff_t>(row) *
                                                    (s.settings.Height - 1)};
    const int strides[1] = {-row};
    std::uint8_t* planes[4];
    int lines[4];
    av_image_fill_arrays(planes, lines, converted, s.into, s.settings.Width, s.settings.Height, 1);
    sws_scale(s.scalers.at(static_cast<std::size_t>(worker)), rows, strides, 0, s.settings.Height,
              planes, lines);
}

void FfmpegVideo::Survey(const std::uint8_t* converted) {
    s_.palette.Survey(reinterpret_cast<const std::uint32_t*>(converted),
                      static_cast<std::size_t>(s_.settings.Width) * s_.settings.Height);
}

void FfmpegVideo::Add(std::size_t index, const std::uint8_t* converted) {
    State& s = s_;
    Segment& segment = s.SegmentAt(index);
    if (s.Gif() && !s.surveyed) {
        s.surveyed = true;
        if (s.palette.Serves()) {
            s.indexed = av_frame_alloc();
            if (!s.indexed) throw std::bad_alloc();
            s.indexed->format = AV_PIX_FMT_PAL8;
            s.indexed->width = s.settings.Width;
            s.indexed->height = s.settings.Height;
            Check(av_frame_get_buffer(s.indexed, 0), "video frame");
        } else {
            s.OpenFilters();
        }
    }
    if (s.indexed) {
        Check(av_frame_make_writable(s.indexed), "video frame");
        s.palette.Map(reinterpret_cast<const std::uint32_t*>(converted), *s.indexed);
        s.indexed->pts = segment.nextPts++;
        s.Encode(index, segment, s.indexed);
        return;
    }
    // Into a frame of the encoder's own: an encoder or filter may keep it past this call.
    AVFrame* picture = segment.picture;
    Check(av_frame_make_writable(picture), "video frame");
    const std::uint8_t* planes[4];
    int lines[4];
    av_image_fill_arrays(const_cast<std::uint8_t**>(planes), lines, converted, s.into,
                         s.settings.Width, s.settings.Height, 1);
    av_image_copy(picture->data, picture->linesize, planes, lines, s.into, s.settings.Width,
                  s.settings.Height);
    picture->pts = segment.nextPts++;
    if (s.Gif()) {
        Check(av_buffersrc_add_frame_flags(s.source, picture, AV_BUFFERSRC_FLAG_KEEP_REF),
              "GIF palette filters");
        s.DrainFilters();
    } else {
        s.Encode(index, segment, picture);
    }
}

void FfmpegVideo::EndSegment(std::size_t index) {
    State& s = s_;
    Segment& segment = s.SegmentAt(index);
    if (s.filters) {
        Check(av_buffersrc_add_frame_flags(s.source, nullptr, 0), "GIF palette filters");
        s.DrainFilters();
    }
    s.Encode(index, segment, nullptr);
    // The encoder's frames go now; what it made waits, if it must, as packets.
    avcodec_free_context(&segment.codec);
    av_frame_free(&segment.picture);
    // Done, the segments written that wait for no other: each one's packets in order, then
    // its successor's so far, which goes straight to the file from now on unless it ended too.
    const std::lock_guard lock(s.segmentsMutex);
    segment.ended = true;
    while (s.writing < s.segments.size() && s.segments[s.writing] && s.segments[s.writing]->ended) {
        s.segments[s.writing].reset();
        if (++s.writing == s.segments.size() || !s.segments[s.writing]) break;
        Segment& next = *s.segments[s.writing];
        for (AVPacket*& packet : next.held) {
            s.Write(packet);
            av_packet_free(&packet);
        }
        next.held.clear();
    }
}

void FfmpegVideo::Finish() {
    State& s = s_;
    if (s.writing != s.segments.size())
        throw std::logic_error("a segment of the video was not ended");
    Check(av_write_trailer(s.output), s.shownAs);
    Check(avio_closep(&s.output->pb), s.shownAs);
}

} // namespace

VideoEncoder* OpenFfmpegVideo(const VideoFormat& format, const VideoSettings& settings,
                              const std::string& path, const std::string& shownAs) {
    return new FfmpegVideo(format, settings, path, shownAs);
}

/*
 * Decodes a whole sound file held in memory with FFmpeg's libraries and keeps the result in a
 * process-wide store. decode_audio_bytes feeds the bytes to the demuxer through MemoryReader's
 * read and seek callbacks, sends the best audio track's packets to its decoder, and gives each
 * frame to ChannelCollector, which converts it to float and splits it into one vector per channel.
 * decode_audio_file and decode_audio wrap it and replace the store only on success;
 * take_decoded_audio copies one stored channel out as bytes. The libav objects are held by
 * unique_ptrs with matching deleters so that early returns release them.
 */
#include "audio/audio_decode.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/log.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>

#include "base/base64.h"
#include "base/number.h"

namespace qz {
namespace {

constexpr int read_buffer_size = 65536;
// Used when neither the stream nor a frame reports a positive rate.
constexpr int fallback_rate = 44100;

// The file's bytes as a seekable stream for the demuxer.
struct MemoryReader {
    std::span<const uint8_t> bytes;
    int64_t position = 0;

    static int read(void* opaque, uint8_t* out, int size) {
        auto& self = *static_cast<MemoryReader*>(opaque);
        // Bytes left from position; for example 100 bytes at position 90 with size 64 copies 10
        // and moves to 100, and the next call returns end of file.
        const int64_t left = static_cast<int64_t>(self.bytes.size()) - self.position;
        if (left <= 0) return AVERROR_EOF;
        const auto count = static_cast<int>(std::min<int64_t>(left, size));
        std::memcpy(out, self.bytes.data() + self.position, static_cast<size_t>(count));
        self.position += count;
        return count;
    }

    static int64_t seek(void* opaque, int64_t offset, int whence) {
        auto& self = *static_cast<MemoryReader*>(opaque);
        const auto size = static_cast<int64_t>(self.bytes.size());
        int64_t target = 0;
        // AVSEEK_FORCE is masked off so a forced seek is handled like a plain one; AVSEEK_SIZE
        // reports the length without moving.
        switch (whence & ~AVSEEK_FORCE) {
            case AVSEEK_SIZE: return size;
            case SEEK_SET: target = offset; break;
            case SEEK_CUR: target = self.position + offset; break;
            case SEEK_END: target = size + offset; break;
            default: return -1;
        }
        // A target outside 0..size fails and leaves position unchanged; for example SEEK_END with
        // -10 on 100 bytes lands at 90.
        if (target < 0 || target > size) return -1;
        self.position = target;
        return target;
    }
};

struct IoContextFree {
    void operator()(AVIOContext* io) const {
        if (io == nullptr) return;
        // Frees the buffer attached to the context at that moment, which the library may have
        // replaced, and only then the context.
        av_freep(&io->buffer);
        avio_context_free(&io);
    }
};
struct FormatClose {
    void operator()(AVFormatContext* format) const { avformat_close_input(&format); }
};
struct CodecFree {
    void operator()(AVCodecContext* codec) const { avcodec_free_context(&codec); }
};
struct PacketFree {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct FrameFree {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct ResamplerFree {
    void operator()(SwrContext* resampler) const { swr_free(&resampler); }
};

// Collects decoded frames as interleaved f32, split into channels; a change
// of channel count starts the channels over.
class ChannelCollector {
public:
    explicit ChannelCollector(double& sample_rate) : sample_rate_(sample_rate) {}

    bool add(const AVFrame& frame) {
        const int channels = std::max(1, frame.ch_layout.nb_channels);
        // Writes through to the caller's rate, so the last frame with a positive rate decides it.
        if (frame.sample_rate > 0) sample_rate_ = frame.sample_rate;
        if (static_cast<size_t>(channels) != channels_.size()) {
            // A new channel count discards the samples so far, so the result holds only the frames
            // after the last change.
            channels_.assign(static_cast<size_t>(channels), {});
            resampler_.reset();
        }
        if (!converter_for(frame)) return false;
        // In and out rates are equal, so room for frame.nb_samples frames per channel is passed as
        // the output size.
        interleaved_.resize(static_cast<size_t>(frame.nb_samples) * static_cast<size_t>(channels));
        uint8_t* out = reinterpret_cast<uint8_t*>(interleaved_.data());
        const int converted = swr_convert(resampler_.get(), &out, frame.nb_samples,
                                          const_cast<const uint8_t**>(frame.extended_data), frame.nb_samples);
        if (converted < 0) return false;
        const size_t samples = static_cast<size_t>(converted) * static_cast<size_t>(channels);
        // Deinterleaves: sample j goes to channel j modulo the count; with two channels L0 R0 L1
        // R1, j = 2 is L1 in channel 0.
        for (size_t j = 0; j < samples; ++j) channels_[j % channels_.size()].push_back(interleaved_[j]);
        return true;
    }

    std::vector<std::vector<float>> take() { return std::move(channels_); }

private:
    bool converter_for(const AVFrame& frame) {
        // Reuse needs the same sample format and raw rate; a rate of 0 is stored as 0, so later
        // rateless frames keep matching the converter built at the fallback.
        if (resampler_ && format_ == frame.format && rate_ == frame.sample_rate) return true;
        resampler_.reset();
        AVChannelLayout layout{};
        if (frame.ch_layout.nb_channels > 0) {
            av_channel_layout_copy(&layout, &frame.ch_layout);
        } else {
            av_channel_layout_default(&layout, 1);
        }
        SwrContext* made = nullptr;
        const int rate = frame.sample_rate > 0 ? frame.sample_rate : fallback_rate;
        // Layout and rate are the same on both sides, so the converter only changes the sample
        // format to packed float.
        const int status = swr_alloc_set_opts2(&made, &layout, AV_SAMPLE_FMT_FLT, rate, &layout,
                                               static_cast<AVSampleFormat>(frame.format), rate, 0, nullptr);
        av_channel_layout_uninit(&layout);
        if (status < 0 || made == nullptr) return false;
        resampler_.reset(made);
        if (swr_init(made) < 0) {
            resampler_.reset();
            return false;
        }
        format_ = frame.format;
        rate_ = frame.sample_rate;
        return true;
    }

    double& sample_rate_;
    std::vector<std::vector<float>> channels_;
    std::vector<float> interleaved_;
    std::unique_ptr<SwrContext, ResamplerFree> resampler_;
    int format_ = -1;
    int rate_ = -1;
};

void receive_frames(AVCodecContext& codec, AVFrame& frame, ChannelCollector& collector) {
    while (avcodec_receive_frame(&codec, &frame) == 0) {
        (void)collector.add(frame);
        av_frame_unref(&frame);
    }
}

}  // namespace

DecodedAudio& decoded_audio() {
    static DecodedAudio store;
    return store;
}

std::optional<std::vector<std::vector<float>>> decode_audio_bytes(std::span<const uint8_t> bytes,
                                                                  double& sample_rate) {
    // The decoder libraries would report damaged packets on standard error;
    // the player prints only its own lines.
    static std::once_flag quiet;
    std::call_once(quiet, [] { av_log_set_level(AV_LOG_QUIET); });
    MemoryReader reader{bytes};
    auto* buffer = static_cast<uint8_t*>(av_malloc(read_buffer_size));
    if (buffer == nullptr) return std::nullopt;
    // Once created, the context owns buffer through its deleter; only if creation fails is it
    // freed here.
    std::unique_ptr<AVIOContext, IoContextFree> io(avio_alloc_context(
        buffer, read_buffer_size, 0, &reader, &MemoryReader::read, nullptr, &MemoryReader::seek));
    if (!io) {
        av_free(buffer);
        return std::nullopt;
    }

    AVFormatContext* opened = avformat_alloc_context();
    if (opened == nullptr) return std::nullopt;
    opened->pb = io.get();
    // Custom I/O means closing the input leaves the I/O context alone; it is freed by io, declared
    // earlier and so destroyed after format.
    opened->flags |= AVFMT_FLAG_CUSTOM_IO;
    // On failure the library frees the context and clears the pointer, so nothing is left to close
    // here.
    if (avformat_open_input(&opened, nullptr, nullptr, nullptr) < 0) return std::nullopt;
    std::unique_ptr<AVFormatContext, FormatClose> format(opened);
    if (avformat_find_stream_info(format.get(), nullptr) < 0) return std::nullopt;

    const int track = av_find_best_stream(format.get(), AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (track < 0) return std::nullopt;
    const AVCodecParameters* parameters = format->streams[track]->codecpar;
    const AVCodec* decoder = avcodec_find_decoder(parameters->codec_id);
    if (decoder == nullptr) return std::nullopt;
    std::unique_ptr<AVCodecContext, CodecFree> codec(avcodec_alloc_context3(decoder));
    if (!codec || avcodec_parameters_to_context(codec.get(), parameters) < 0 ||
        avcodec_open2(codec.get(), decoder, nullptr) < 0) {
        return std::nullopt;
    }

    // Starting value only; the collector overwrites it with each frame's positive rate.
    sample_rate = parameters->sample_rate > 0 ? parameters->sample_rate : fallback_rate;
    ChannelCollector collector(sample_rate);
    std::unique_ptr<AVPacket, PacketFree> packet(av_packet_alloc());
    std::unique_ptr<AVFrame, FrameFree> frame(av_frame_alloc());
    if (!packet || !frame) return std::nullopt;
    while (av_read_frame(format.get(), packet.get()) >= 0) {
        // Packets of other streams, and packets the decoder refuses, are skipped but still
        // released below.
        if (packet->stream_index == track && avcodec_send_packet(codec.get(), packet.get()) == 0) {
            receive_frames(*codec, *frame, collector);
        }
        av_packet_unref(packet.get());
    }
    // Drain the decoder so that frames it still holds are not lost.
    if (avcodec_send_packet(codec.get(), nullptr) == 0) receive_frames(*codec, *frame, collector);

    std::vector<std::vector<float>> channels = collector.take();
    if (channels.empty() || channels[0].empty()) return std::nullopt;
    return channels;
}

std::optional<DecodedInfo> decode_audio(std::string_view base64_text) {
    const std::optional<std::vector<uint8_t>> bytes = decode_base64(trim_white_space(base64_text));
    if (!bytes) return std::nullopt;
    return decode_audio_file(*bytes);
}

std::optional<DecodedInfo> decode_audio_file(std::span<const uint8_t> file) {
    double sample_rate = 0;
    std::optional<std::vector<std::vector<float>>> channels = decode_audio_bytes(file, sample_rate);
    if (!channels) return std::nullopt;
    DecodedInfo info{sample_rate, channels->size(), channels->front().size()};
    DecodedAudio& store = decoded_audio();
    // Decoding runs outside the lock; only the move into the store holds it.
    std::lock_guard lock(store.mutex);
    store.channels = std::move(*channels);
    return info;
}

std::vector<uint8_t> take_decoded_audio(size_t channel) {
    DecodedAudio& store = decoded_audio();
    std::lock_guard lock(store.mutex);
    if (channel >= store.channels.size()) return {};
    const std::vector<float>& samples = store.channels[channel];
    // Copies the samples; the store keeps the channel, so it can be fetched again.
    std::vector<uint8_t> bytes(samples.size() * sizeof(float));
    // The memcpy gives little-endian bytes only because native order is little-endian, which this
    // check enforces at compile time.
    static_assert(std::endian::native == std::endian::little);
    std::memcpy(bytes.data(), samples.data(), bytes.size());
    return bytes;
}

}  // namespace qz

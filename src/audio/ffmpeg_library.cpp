/*
 * Loads the four FFmpeg libraries at run time into a table of function pointers, built once on
 * first use and read-only afterwards. A missing library or symbol makes the whole table
 * unavailable, so callers get null rather than a partly filled table.
 */
#include "audio/ffmpeg_library.h"

#include <dlfcn.h>

#include <iostream>
#include <mutex>
#include <optional>
#include <string>

#include "base/text.h"

namespace qz {
namespace {

// Builds names of the form libavutil.so.N from the major versions the headers were compiled
// against, so the loaded code matches the declared signatures.
#define QZ_SONAME(name, major) ("lib" name ".so." AV_STRINGIFY(major))

// Opens the libraries in dependency order and looks every function up; the
// libraries stay loaded for the run.
std::optional<FfmpegLibrary> load_ffmpeg() {
    void* util = dlopen(QZ_SONAME("avutil", LIBAVUTIL_VERSION_MAJOR), RTLD_NOW | RTLD_LOCAL);
    // Each dlopen runs only if the one before succeeded, in dependency order; RTLD_NOW resolves
    // every symbol at load, so a broken library fails here rather than mid-decode.
    void* resample = util ? dlopen(QZ_SONAME("swresample", LIBSWRESAMPLE_VERSION_MAJOR), RTLD_NOW | RTLD_LOCAL) : nullptr;
    void* codec = resample ? dlopen(QZ_SONAME("avcodec", LIBAVCODEC_VERSION_MAJOR), RTLD_NOW | RTLD_LOCAL) : nullptr;
    void* format = codec ? dlopen(QZ_SONAME("avformat", LIBAVFORMAT_VERSION_MAJOR), RTLD_NOW | RTLD_LOCAL) : nullptr;
    // Only the last handle is checked because any earlier failure leaves it null; dlerror then
    // reports the failure that stopped the chain.
    if (format == nullptr) {
        const char* why = dlerror();
        std::cerr << "звук: декодер не загружен: " << one_line_text(why ? why : "?") << std::endl;
        return std::nullopt;
    }
    FfmpegLibrary library{};
    bool complete = true;
    // Every missing symbol is reported before giving up, so one run lists them all.
    const auto find = [&complete](void* handle, auto& function, const char* name) {
        function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(handle, name));
        if (function == nullptr) {
            std::cerr << "звук: в декодере нет " << name << std::endl;
            complete = false;
        }
    };
// #name turns the field name into the symbol string, so each field and the symbol it is looked up
// by share one spelling.
#define QZ_FIND(handle, name) find(handle, library.name, #name)
    QZ_FIND(util, av_log_set_level);
    QZ_FIND(util, av_malloc);
    QZ_FIND(util, av_free);
    QZ_FIND(util, av_freep);
    QZ_FIND(util, av_frame_alloc);
    QZ_FIND(util, av_frame_free);
    QZ_FIND(util, av_frame_unref);
    QZ_FIND(util, av_channel_layout_copy);
    QZ_FIND(util, av_channel_layout_default);
    QZ_FIND(util, av_channel_layout_uninit);
    QZ_FIND(resample, swr_alloc_set_opts2);
    QZ_FIND(resample, swr_init);
    QZ_FIND(resample, swr_convert);
    QZ_FIND(resample, swr_free);
    QZ_FIND(codec, av_packet_alloc);
    QZ_FIND(codec, av_packet_free);
    QZ_FIND(codec, av_packet_unref);
    QZ_FIND(codec, avcodec_find_decoder);
    QZ_FIND(codec, avcodec_alloc_context3);
    QZ_FIND(codec, avcodec_free_context);
    QZ_FIND(codec, avcodec_parameters_to_context);
    QZ_FIND(codec, avcodec_open2);
    QZ_FIND(codec, avcodec_send_packet);
    QZ_FIND(codec, avcodec_receive_frame);
    QZ_FIND(format, avio_alloc_context);
    QZ_FIND(format, avio_context_free);
    QZ_FIND(format, avformat_alloc_context);
    QZ_FIND(format, avformat_open_input);
    QZ_FIND(format, avformat_find_stream_info);
    QZ_FIND(format, avformat_close_input);
    QZ_FIND(format, av_find_best_stream);
    QZ_FIND(format, av_read_frame);
#undef QZ_FIND
    if (!complete) return std::nullopt;
    // The libraries would report damaged packets on standard error; the
    // player prints only its own lines.
    library.av_log_set_level(AV_LOG_QUIET);
    return library;
}

#undef QZ_SONAME

}  // namespace

const FfmpegLibrary* ffmpeg_library() {
    // A function-local static is initialised once even across threads, so a failed load is not
    // retried.
    static const std::optional<FfmpegLibrary> library = load_ffmpeg();
    return library ? &*library : nullptr;
}

}  // namespace qz

#pragma once
// The engine's compiled code of scripts that stay the same from run to run
// (the embedded scripts and three.js), kept in files named by a hash of the
// engine version and the source, so that later starts compile less. Each
// file holds a check of its bytes; a missing, damaged or stale file is just
// not used, and a cache that cannot be written costs nothing but the time.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace qz {

class CodeCache {
public:
    // The folder named by QZ_CODE_CACHE, else "code-cache" beside the
    // player's executable; none when QZ_CODE_CACHE is set but empty.
    static std::optional<CodeCache> from_environment(std::string_view engine_version);

    CodeCache(std::string folder, std::string_view engine_version);

    // The stored code of this source, when its file exists and is whole.
    std::optional<std::string> load(std::string_view source) const;
    // Whether files can be written: the folder exists (it is made when
    // missing) and takes new files. Asked before code is serialized.
    bool writable() const;
    // Writes the code of this source (into a new file that then takes the
    // final name, so that a reader never sees half a file); false when it
    // could not be written.
    bool store(std::string_view source, std::span<const uint8_t> code) const;

    // The file that holds the code of this source.
    std::string file_for(std::string_view source) const;

private:
    std::string folder_;
    uint64_t salt_ = 0;
};

}  // namespace qz

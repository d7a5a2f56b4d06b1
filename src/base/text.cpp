#include "base/text.h"

#include <cstdio>

namespace qz {
namespace {

// The length of the well-formed UTF-8 sequence at text[i], or 0 when the
// sequence there is ill-formed; `bad` is then the length of its maximal
// subpart (the bytes one replacement character stands for).
size_t utf8_sequence_at(std::string_view text, size_t i, size_t& bad) {
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80) return 1;
    size_t extra = 0;
    unsigned char lower = 0x80, upper = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        extra = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        extra = 2;
        if (lead == 0xE0) lower = 0xA0;  // overlong
        if (lead == 0xED) upper = 0x9F;  // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        extra = 3;
        if (lead == 0xF0) lower = 0x90;  // overlong
        if (lead == 0xF4) upper = 0x8F;  // past U+10FFFF
    } else {
        bad = 1;
        return 0;
    }
    for (size_t k = 1; k <= extra; ++k) {
        if (i + k >= text.size()) {
            bad = k;
            return 0;
        }
        const auto next = static_cast<unsigned char>(text[i + k]);
        if (next < lower || next > upper) {
            bad = k;
            return 0;
        }
        lower = 0x80;
        upper = 0xBF;
    }
    return extra + 1;
}

void append_code_point_escape(std::string& out, unsigned code_point) {
    char escape[8];
    std::snprintf(escape, sizeof escape, "\\u%04x", code_point);
    out += escape;
}

// Every control character (C0, DEL, C1) and U+2028, U+2029 as \uHHHH;
// line feed, carriage return and tab as \n, \r and \t when `named` is
// set, else as they are.
std::string escaped_controls(std::string_view text, bool named) {
    std::string line;
    line.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        const auto next = [&](size_t k) -> unsigned {
            return i + k < text.size() ? static_cast<unsigned char>(text[i + k]) : 0u;
        };
        if (byte == '\n' || byte == '\r' || byte == '\t') {
            if (!named) {
                line.push_back(static_cast<char>(byte));
            } else {
                line += byte == '\n' ? "\\n" : byte == '\r' ? "\\r" : "\\t";
            }
        } else if (byte < 0x20 || byte == 0x7F) {
            append_code_point_escape(line, byte);
        } else if (byte == 0xC2 && next(1) >= 0x80 && next(1) <= 0x9F) {
            append_code_point_escape(line, next(1));  // C1: U+0080..U+009F
            ++i;
        } else if (byte == 0xE2 && next(1) == 0x80 && (next(2) == 0xA8 || next(2) == 0xA9)) {
            append_code_point_escape(line, 0x2000u + (next(2) - 0x80u));  // U+2028, U+2029
            i += 2;
        } else {
            line.push_back(static_cast<char>(byte));
        }
    }
    return line;
}

}  // namespace

bool is_valid_utf8(std::string_view text) {
    size_t bad = 0;
    for (size_t i = 0; i < text.size();) {
        const size_t length = utf8_sequence_at(text, i, bad);
        if (length == 0) return false;
        i += length;
    }
    return true;
}

std::string replace_invalid_utf8(std::string_view text) {
    if (is_valid_utf8(text)) return std::string(text);
    std::string repaired;
    repaired.reserve(text.size() + 16);
    size_t bad = 0;
    for (size_t i = 0; i < text.size();) {
        const size_t length = utf8_sequence_at(text, i, bad);
        if (length > 0) {
            repaired.append(text, i, length);
            i += length;
        } else {
            repaired += "\xEF\xBF\xBD";
            i += bad;
        }
    }
    return repaired;
}

std::string one_line_text(std::string_view text) { return escaped_controls(text, true); }

std::string log_line_text(std::string_view text) { return escaped_controls(text, false); }

}  // namespace qz

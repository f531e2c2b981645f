/*
 * Turns the bytes of a WAV file into a format description and, on request, float samples. Both
 * public calls go through Parse, which walks the chunks, checks that the encoding is one it
 * handles and counts whole frames; DecodeWav then converts what Parse found. The parsed layout
 * only views the caller's bytes, so they must stay alive during the call. On failure the caller's
 * format and samples keep their old values.
 */
#include "platform/audio/wav.h"

#include <cstring>

namespace platform {
namespace {

// Builds the value byte by byte, lowest first, so host byte order and alignment don't matter: 44
// AC 00 00 gives 44100. The caller checks that four bytes exist at `at`.
uint32_t U32(std::string_view b, size_t at) {
    auto p = reinterpret_cast<const unsigned char*>(b.data() + at);
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t U16(std::string_view b, size_t at) {
    auto p = reinterpret_cast<const unsigned char*>(b.data() + at);
    return uint16_t(p[0] | p[1] << 8);
}

constexpr uint16_t kPcm = 1, kFloat = 3, kExtensible = 0xFFFE;

struct Layout {
    WavFormat format;
    uint16_t encoding = 0;
    int bits = 0;
    std::string_view data;
};

bool Parse(std::string_view b, Layout& out, std::string& error) {
    if (b.size() < 12 || b.substr(0, 4) != "RIFF" || b.substr(8, 4) != "WAVE") {
        error = "not a RIFF/WAVE file";
        return false;
    }
    bool haveFormat = false, haveData = false;
    // Chunks follow one another, each padded to an even length; the RIFF size is not trusted (writers that
    // stream leave it wrong), the file's own length is.
    for (size_t at = 12; at + 8 <= b.size();) {
        std::string_view id = b.substr(at, 4);
        size_t size = U32(b, at + 4);
        size_t body = at + 8;
        // A size that runs past the end is cut to the bytes present, so a truncated data chunk
        // still yields its samples.
        size_t avail = std::min(size, b.size() - body);
        if (id == "fmt ") {
            if (avail < 16) {
                error = "format chunk too short";
                return false;
            }
            out.encoding = U16(b, body);
            out.format.channels = U16(b, body + 2);
            out.format.sampleRate = int(U32(b, body + 4));
            out.bits = U16(b, body + 14);
            // WAVE_FORMAT_EXTENSIBLE names its real encoding in the first two bytes of its sub-format.
            if (out.encoding == kExtensible) {
                // The sub-format starts 24 bytes into the chunk, so reading its first two bytes
                // needs 26.
                if (avail < 26) {
                    error = "extensible format chunk too short";
                    return false;
                }
                out.encoding = U16(b, body + 24);
            }
            haveFormat = true;
        } else if (id == "data") {
            out.data = b.substr(body, avail);
            haveData = true;
            // The walk ends at the samples, so the format chunk has to come before them.
            break;
        }
        if (size > b.size() - body) break;
        // An odd size skips its pad byte too: a 5-byte body moves `at` on by 8 + 5 + 1 = 14.
        at = body + size + (size & 1);
    }
    if (!haveFormat || !haveData) {
        error = haveFormat ? "no data chunk" : "no format chunk";
        return false;
    }
    bool known =
        (out.encoding == kPcm && (out.bits == 8 || out.bits == 16 || out.bits == 24 || out.bits == 32)) ||
        (out.encoding == kFloat && out.bits == 32);
    if (!known) {
        error = "unsupported encoding " + std::to_string(out.encoding) + " with " + std::to_string(out.bits) +
                " bits";
        return false;
    }
    // A stored rate above the int range has turned negative by now and is refused here as well.
    if (out.format.channels < 1 || out.format.channels > 2 || out.format.sampleRate <= 0) {
        error = std::to_string(out.format.channels) + " channels at " +
                std::to_string(out.format.sampleRate) + " Hz";
        return false;
    }
    size_t frameBytes = size_t(out.bits / 8) * size_t(out.format.channels);
    // The checks above rule out a zero divisor. 16-bit stereo has 4 bytes a frame, so 10 data
    // bytes make 2 frames and the last 2 bytes are ignored.
    out.format.frames = int64_t(out.data.size() / frameBytes);
    if (out.format.frames == 0) {
        error = "no samples";
        return false;
    }
    return true;
}

}  // namespace

bool ReadWavFormat(std::string_view bytes, WavFormat& format, std::string& error) {
    Layout l;
    if (!Parse(bytes, l, error)) return false;
    format = l.format;
    return true;
}

bool DecodeWav(std::string_view bytes, WavFormat& format, std::vector<float>& samples, std::string& error) {
    Layout l;
    if (!Parse(bytes, l, error)) return false;
    format = l.format;
    size_t n = size_t(l.format.frames) * size_t(l.format.channels);
    samples.resize(n);
    const auto* p = reinterpret_cast<const unsigned char*>(l.data.data());
    // Integers scale by their full range, as libsndfile reads them; 8-bit WAV is unsigned.
    for (size_t i = 0; i < n; ++i) {
        switch (l.bits) {
            case 8:
                // Silence is 128: 0 becomes -1, 128 becomes 0 and 255 becomes about 0.992.
                samples[i] = float(int(p[i]) - 128) / 128.f;
                break;
            case 16:
                samples[i] = float(int16_t(p[2 * i] | p[2 * i + 1] << 8)) / 32768.f;
                break;
            case 24: {
                // The three bytes go into the top of the word so that their sign bit becomes bit
                // 31: 00 00 80 gives -2147483648, which scales to -1.
                int32_t v = int32_t(uint32_t(p[3 * i]) << 8 | uint32_t(p[3 * i + 1]) << 16 |
                                    uint32_t(p[3 * i + 2]) << 24);
                samples[i] = float(double(v) / 2147483648.0);
                break;
            }
            case 32: {
                uint32_t v = uint32_t(p[4 * i]) | uint32_t(p[4 * i + 1]) << 8 | uint32_t(p[4 * i + 2]) << 16 |
                             uint32_t(p[4 * i + 3]) << 24;
                if (l.encoding == kFloat) {
                    float f;
                    // Copies the bit pattern; float samples are neither scaled nor clamped.
                    std::memcpy(&f, &v, sizeof f);
                    samples[i] = f;
                } else {
                    samples[i] = float(double(int32_t(v)) / 2147483648.0);
                }
                break;
            }
        }
    }
    return true;
}

}  // namespace platform

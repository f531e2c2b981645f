/*
 * Splits tagged text into runs of one style and gives each run its drawing colour. ParseRichText
 * scans once from left to right, keeping a count of open bold tags and a stack of open colours;
 * text between tags takes the style in force at that point. A tag it cannot use is appended as
 * ordinary text, so malformed input is shown and never dropped. RichText parses when its text is
 * set and serves later reads from the stored runs.
 */
#include "platform/ui/text.h"

#include <cctype>
#include <optional>

namespace platform {
namespace {
int Hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    // tolower is undefined for negative values, which a plain char outside ASCII can have.
    c = char(std::tolower(static_cast<unsigned char>(c)));
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

std::optional<Color> ParseColor(std::string_view v) {
    // The length check keeps a lone quote from counting as both the opening and the closing one.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.substr(1, v.size() - 2);
    if (!v.empty() && v[0] == '#') {
        v.remove_prefix(1);
        if (v.size() != 6 && v.size() != 8) return std::nullopt;
        // Alpha stays 1 when only six digits are given: #FF8000 gives 1, 128 / 255 = 0.502, 0 and
        // alpha 1.
        float ch[4] = {1, 1, 1, 1};
        for (size_t i = 0; i < v.size(); i += 2) {
            int hi = Hex(v[i]), lo = Hex(v[i + 1]);
            if (hi < 0 || lo < 0) return std::nullopt;
            ch[i / 2] = float(hi * 16 + lo) / 255.f;
        }
        return Color{ch[0], ch[1], ch[2], ch[3]};
    }
    struct Named {
        const char* name;
        Color c;
    };
    static const Named kNames[] = {
        {"black", {0, 0, 0, 1}},
        {"blue", {0, 0, 1, 1}},
        {"cyan", {0, 1, 1, 1}},
        {"gray", {0.5f, 0.5f, 0.5f, 1}},
        {"grey", {0.5f, 0.5f, 0.5f, 1}},
        {"green", {0, 1, 0, 1}},
        {"magenta", {1, 0, 1, 1}},
        {"orange", {1, 0.647f, 0, 1}},
        {"red", {1, 0, 0, 1}},
        {"white", {1, 1, 1, 1}},
        {"yellow", {1, 0.922f, 0.016f, 1}},
    };
    // Names match exactly, in lower case only.
    for (const Named& n : kNames)
        if (v == n.name) return n.c;
    return std::nullopt;
}
}  // namespace

std::vector<TextRun> ParseRichText(std::string_view text) {
    std::vector<TextRun> runs;
    // Bold and colour are tracked apart, so tags may close in a different order than they opened.
    int boldDepth = 0;
    std::vector<Color> colors;
    auto append = [&](std::string_view piece) {
        if (piece.empty()) return;
        TextRun style;
        style.bold = boldDepth > 0;
        style.hasColor = !colors.empty();
        if (style.hasColor) style.color = colors.back();
        // Merging keeps literal pieces, such as an unknown tag, in one run with the text around
        // them. The colour is compared only when there is one.
        if (!runs.empty() && runs.back().bold == style.bold && runs.back().hasColor == style.hasColor &&
            (!style.hasColor || runs.back().color == style.color)) {
            runs.back().text += piece;
            return;
        }
        style.text = std::string(piece);
        runs.push_back(std::move(style));
    };
    size_t i = 0;
    while (i < text.size()) {
        size_t lt = text.find('<', i);
        if (lt == std::string_view::npos) {
            append(text.substr(i));
            break;
        }
        append(text.substr(i, lt - i));
        size_t gt = text.find('>', lt);
        // With no closing bracket left, the rest cannot hold a tag.
        if (gt == std::string_view::npos) {
            append(text.substr(lt));
            break;
        }
        std::string_view tag = text.substr(lt + 1, gt - lt - 1);
        if (tag.find('<') != std::string_view::npos) {
            // "a < b <b>": this bracket opens no tag, a later one may.
            append(text.substr(lt, 1));
            i = lt + 1;
            continue;
        }
        bool handled = true;
        if (tag == "b") {
            ++boldDepth;
        } else if (tag == "/b" && boldDepth > 0) {
            --boldDepth;
        } else if (tag == "/color" && !colors.empty()) {
            colors.pop_back();
        } else if (tag.starts_with("color=")) {
            // A colour that does not parse pushes nothing, so with no outer colour open its
            // closing tag stays literal as well.
            if (auto c = ParseColor(tag.substr(6)))
                colors.push_back(*c);
            else
                handled = false;
        } else {
            handled = false;
        }
        if (!handled) append(text.substr(lt, gt - lt + 1));
        i = gt + 1;
    }
    return runs;
}

void RichText::SetText(std::string value) {
    // Parsed first, because the next line moves the string away.
    _runs = ParseRichText(value);
    AText::SetText(std::move(value));
}

std::string RichText::plainText() const {
    std::string out;
    for (const TextRun& r : _runs) out += r.text;
    return out;
}

Color RichText::RunColor(const TextRun& run) const {
    Color base = drawColor();
    if (!run.hasColor) return base;
    // Multiplying the alphas lets a fade of the whole text carry its coloured parts along: 0.5 in
    // the tag and 0.5 on the text draw at 0.25.
    return {run.color.r, run.color.g, run.color.b, run.color.a * base.a};
}

}  // namespace platform

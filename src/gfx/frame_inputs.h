#pragma once
// What a frame's image follows from: the shared arrays (header, draw
// records, layer list, lamps), the pixel ratio, a stamp of the canvas and
// image tables, and a count of the renderer's own changes (geometry,
// textures, targets). A frame whose inputs equal those of the last
// presented frame would draw the same image, so it keeps that image.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace qz {

struct FrameInputView {
    std::span<const float> head;
    std::span<const float> draws;
    std::span<const float> layers;
    std::span<const float> lamps;
    float pixel_ratio = 1;
    // None when the tables cannot say whether they changed.
    std::optional<uint64_t> tables_stamp;
    uint64_t renderer_changes = 0;
};

class FrameInputs {
public:
    // Whether these are the kept inputs, bit for bit.
    bool same_as_kept(const FrameInputView& inputs) const;
    // Whether they are, but for the tables' stamp: only canvases or images
    // may have changed.
    bool same_but_tables(const FrameInputView& inputs) const;
    // Keeps copies of the inputs of a presented frame.
    void keep(const FrameInputView& inputs);
    // The next frame is drawn whatever its inputs.
    void forget() { kept_ = false; }

private:
    bool kept_ = false;
    std::vector<float> head_, draws_, layers_, lamps_;
    float pixel_ratio_ = 1;
    uint64_t tables_stamp_ = 0;
    uint64_t renderer_changes_ = 0;
};

}  // namespace qz

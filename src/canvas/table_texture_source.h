/*
 * Implements TextureSource over a NativeState, each override reading or changing that state's
 * tables directly.
 */
#pragma once
// The canvas and image tables as the renderer reads them.

#include "canvas/texture_source.h"

namespace qz {

struct NativeState;

class TableTextureSource : public TextureSource {
public:
    // Holds only a reference, so the NativeState must outlive this source.
    explicit TableTextureSource(NativeState& native) : native_(native) {}

    std::optional<CanvasTexturePixels> canvas_for_texture(uint32_t id) override;
    std::optional<TexturePixels> image_for_texture(uint32_t id) override;
    void age_layers() override;
    std::optional<LayerCanvasPixels> canvas_for_layer(uint32_t id, std::optional<uint64_t> held_version) override;
    void layers_shown(std::span<const uint32_t> ids) override;
    std::optional<uint64_t> change_stamp() const override;
    std::optional<HudPicture> hud_picture(uint64_t key) override;
    void refuse_hud(uint32_t id) override;

private:
    NativeState& native_;
};

}  // namespace qz

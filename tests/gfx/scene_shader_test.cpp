// The scene shader's formulas, drawn on llvmpipe and compared with the
// same formulas on the CPU.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "../gpu/gl_window.h"
#include "gpu/device.h"
#include "qz_shaders.h"
#include "scene_harness.h"

namespace qz {
namespace {

using Rgb = std::array<double, 3>;

double enc1(double x) {
    x = std::clamp(x, 0.0, 1.0);
    return x <= 0.0031308 ? 12.92 * x : 1.055 * std::pow(x, 1.0 / 2.4) - 0.055;
}

Rgb enc(Rgb c) { return {enc1(c[0]), enc1(c[1]), enc1(c[2])}; }

// CPU copy of the shader's ACES curve. It scales by 1/0.6, applies the input matrix, runs the
// rational curve on each channel, applies the output matrix and clamps to 0..1. Callers pass
// colours already multiplied by the exposure.
Rgb aces(Rgb c) {
    const double in[3][3] = {{0.59719, 0.35458, 0.04823}, {0.07600, 0.90834, 0.01566}, {0.02840, 0.13383, 0.83777}};
    const double out[3][3] = {
        {1.60475, -0.53108, -0.07367}, {-0.10208, 1.10813, -0.00605}, {-0.00327, -0.07276, 1.07602}};
    Rgb v{c[0] / 0.6, c[1] / 0.6, c[2] / 0.6};
    Rgb a{};
    for (int r = 0; r < 3; ++r) a[r] = in[r][0] * v[0] + in[r][1] * v[1] + in[r][2] * v[2];
    for (double& x : a) x = (x * (x + 0.0245786) - 0.000090537) / (x * (0.983729 * x + 0.4329510) + 0.238081);
    Rgb b{};
    for (int r = 0; r < 3; ++r) b[r] = std::clamp(out[r][0] * a[0] + out[r][1] * a[1] + out[r][2] * a[2], 0.0, 1.0);
    return b;
}

// CPU copy of the neutral curve. It subtracts an offset taken from the darkest channel and returns
// colours whose brightest channel is under 0.76 unchanged. Otherwise it squeezes the peak and
// mixes toward it by g. For {0.95, 0.6, 0.3}: the offset 0.04 leaves a peak of 0.91, np = 1 −
// 0.0576 / 0.39 ≈ 0.852 and g ≈ 0.0086, so red becomes about 0.852.
Rgb neutral(Rgb c) {
    double x = std::min({c[0], c[1], c[2]});
    // Below 0.08 the offset is x − 6.25x², which equals 0.04 at x = 0.08 (0.08 − 0.04), so the two
    // branches meet.
    double offset = x < 0.08 ? x - 6.25 * x * x : 0.04;
    for (double& v : c) v -= offset;
    double peak = std::max({c[0], c[1], c[2]});
    if (peak < 0.76) return c;
    double d = 0.24;
    double np = 1 - d * d / (peak + d - 0.76);
    double g = 1 - 1 / (0.15 * (peak - np) + 1);
    for (double& v : c) v = (v * np / peak) * (1 - g) + np * g;
    return c;
}

class SceneShader : public ::testing::Test {
protected:
    // Targets are 8×8, so the centre pixel is (4, 4), and its centre lies at clip (0.125, −0.125).
    static constexpr uint32_t size = 8;

    // One window, device and harness serve the whole suite. They are raw pointers so they outlive
    // each test, and TearDownTestSuite deletes them in reverse order. A failed ASSERT only returns
    // early from this function.
    static void SetUpTestSuite() {
        window_ = new test::GlWindow(64, 64);
        auto context = gpu::request_context(window_->get());
        ASSERT_TRUE(context.ok()) << context.error();
        auto device = gpu::Device::create(std::move(context).value());
        ASSERT_TRUE(device.ok()) << device.error();
        device_ = std::move(device).value().release();
        // Any GPU error during the suite becomes a failure of the test that is running.
        device_->set_error_handler([](const gpu::GpuError& e) { ADD_FAILURE() << e.message; });
        harness_ = new test::SceneHarness();
        ASSERT_TRUE(harness_->build()) << harness_->error;
    }
    static void TearDownTestSuite() {
        delete harness_;
        delete device_;
        delete window_;
    }

    // Each test starts from a zeroed header with identity matrices, one white unlit instance, the
    // scene program, counter-clockwise winding and a full-width quad.
    void SetUp() override {
        header_.assign(frame_header_floats, 0.0f);
        for (size_t i = 0; i < 4; ++i) {
            // A step of 5 × i walks the diagonal of a 4×4 matrix (0, 5, 10, 15). With w = 1, the
            // view depth the fog and shadow tests rely on is 1.
            header_[header_slot::view_proj + 5 * i] = 1.0f;  // identity: world is clip space
            header_[header_slot::inv_vp + 5 * i] = 1.0f;
        }
        header_[header_slot::sky_mode] = 3.0f;
        instance_ = test::Instance();
        program_ = nullptr;
        counter_clockwise_ = true;
        quad_right_ = 1.0f;
    }

    // Draws a full-target quad at depth 0.5 with the instance; answers the
    // centre pixel's RGBA.
    std::array<int, 4> draw_centre() { return pixel_at(draw_quad(), size / 2, size / 2); }

    // The read-back is row-major and tightly packed, 4 bytes a pixel and 8 pixels a row, so (4, 4)
    // starts at byte (4 × 8 + 4) × 4 = 144.
    static std::array<int, 4> pixel_at(const std::vector<std::byte>& bytes, uint32_t x, uint32_t y) {
        size_t at = (static_cast<size_t>(y) * size + x) * 4;
        return {int(bytes[at]), int(bytes[at + 1]), int(bytes[at + 2]), int(bytes[at + 3])};
    }

    std::vector<std::byte> draw_quad() {
        std::vector<float> vertices;
        // The quad lies at z = 0.5 from x = −1 to quad_right_ and y = −1 to 1, faces +z, and has
        // uv 0..1 across it.
        test::push_vertex(vertices, {-1, -1, 0.5f}, {0, 0, 1}, {0, 0});
        test::push_vertex(vertices, {quad_right_, -1, 0.5f}, {0, 0, 1}, {1, 0});
        test::push_vertex(vertices, {quad_right_, 1, 0.5f}, {0, 0, 1}, {1, 1});
        test::push_vertex(vertices, {-1, 1, 0.5f}, {0, 0, 1}, {0, 1});
        // The two index orders wind the same quad in opposite directions. Culling is off in the
        // pipeline below, so only the shader's face flags can reject a side.
        std::vector<uint32_t> indices = counter_clockwise_ ? std::vector<uint32_t>{0, 1, 2, 0, 2, 3}
                                                           : std::vector<uint32_t>{0, 2, 1, 0, 3, 2};
        harness_->set_geometry(vertices, indices);
        harness_->set_instances(std::span<const test::Instance>(&instance_, 1));
        // The header is rebuilt into a Frame and uploaded on every draw, so changes to header_
        // between draws take effect.
        harness_->set_frame(build_frame_uniform(header_));
        gpu::TextureDesc colour_desc;
        colour_desc.width = size;
        colour_desc.height = size;
        colour_desc.usage = gpu::texture_render_attachment | gpu::texture_copy_src;
        gpu::Texture colour(colour_desc);
        RenderTexture depth = create_render_texture(size, size, gpu::TextureFormat::Depth32Float, 1);
        gpu::RenderPipeline pipeline = harness_->pipeline(gpu::CullMode::none, 1, std::nullopt, program_);
        // Each call draws into a fresh 8×8 target cleared to blue, so pixels left untouched read
        // as clear_pixel.
        harness_->draw(pipeline, colour.view(), std::nullopt, depth.view, {0, 0, 1, 1});
        return gpu::read_texture(colour);
    }

    // Fills one cascade layer of the shadow map with one depth.
    static void fill_shadow_layer(float depth, uint32_t layer = 0) {
        // A pass with only a depth clear writes no fragments, so the whole layer ends up holding
        // the given depth.
        gpu::RenderPassDesc desc;
        desc.depth = gpu::DepthAttachment{harness_->shadow_map.layer_view(layer), gpu::LoadOp::clear,
                                          gpu::StoreOp::store, depth};
        gpu::RenderPass pass(desc);
    }

    // A grey receiver lit by a sun of colour π straight on: 0.5 × lit.
    void set_up_sun_and_cascades(std::array<float, 3> splits, float count) {
        // With env_intensity 0 and the zeroed ambient, the sun through the cascade lookup is the
        // only light the pixel gets.
        instance_.flags = draw_flag::LIT | draw_flag::RECV;
        instance_.color = {0.5f, 0.5f, 0.5f, 1.0f};
        instance_.env_intensity = 0.0f;
        header_[header_slot::sun_dir + 2] = 1.0f;
        header_[header_slot::shadows_on] = 1.0f;
        for (size_t k = 0; k < 3; ++k) header_[header_slot::sun_col + k] = 3.14159265f;
        header_[header_slot::cascade_count] = count;
        for (size_t k = 0; k < 3; ++k) header_[header_slot::csplit + k] = splits[k];
        // Each cascade matrix is an identity, 16 floats apart, so every layer is looked up at the
        // fragment's own clip position.
        for (size_t c = 0; c < 3; ++c)
            for (size_t i = 0; i < 4; ++i) header_[header_slot::casc + 16 * c + 5 * i] = 1.0f;
    }

    // Compares red, green and blue within one step of the expected byte; alpha is not checked.
    static void expect_colour(std::array<int, 4> got, Rgb expected_encoded, const char* what) {
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(got[k], std::lround(expected_encoded[k] * 255.0), 1) << what << " channel " << k;
    }

    // The blue clear colour of draw_quad, as read back where nothing was drawn.
    static constexpr std::array<int, 4> clear_pixel{0, 0, 255, 255};

    static inline test::GlWindow* window_ = nullptr;
    static inline gpu::Device* device_ = nullptr;
    static inline test::SceneHarness* harness_ = nullptr;
    std::vector<float> header_;
    test::Instance instance_;
    std::shared_ptr<const gpu::Program> program_;  // none: the scene program
    bool counter_clockwise_ = true;
    float quad_right_ = 1.0f;
};

TEST_F(SceneShader, AnUnlitDrawWritesItsColourSrgbEncoded) {
    // Alpha is 0.75 × 255 = 191.25, so it reads 191 while the colour channels are encoded.
    instance_.color = {0.5f, 0.25f, 0.1f, 0.75f};
    auto got = draw_centre();
    expect_colour(got, enc({0.5, 0.25, 0.1}), "unlit");
    EXPECT_NEAR(got[3], 191, 1);  // alpha as is
}

TEST_F(SceneShader, AcesAndNeutralToneMappingWithExposure) {
    instance_.color = {0.8f, 0.4f, 0.2f, 1.0f};
    header_[header_slot::tone_mapping] = 1.0f;
    // Exposure multiplies the colour before the curve: 0.8, 0.4, 0.2 × 1.5 = 1.2, 0.6, 0.3.
    header_[header_slot::exposure] = 1.5f;
    expect_colour(draw_centre(), enc(aces({1.2, 0.6, 0.3})), "aces exposure 1.5");
    header_[header_slot::exposure] = 0.0f;  // 0 tone-maps with exposure 1
    expect_colour(draw_centre(), enc(aces({0.8, 0.4, 0.2})), "aces exposure 0");
    header_[header_slot::tone_mapping] = 2.0f;
    // After the offset this colour's peak is 0.91, above 0.76, so the compressing branch of
    // neutral is exercised.
    instance_.color = {0.95f, 0.6f, 0.3f, 1.0f};
    expect_colour(draw_centre(), enc(neutral({0.95, 0.6, 0.3})), "neutral");
}

TEST_F(SceneShader, NotoneSkipsToneMappingOnlyOutsideBloomFrames) {
    instance_.color = {0.8f, 0.4f, 0.2f, 1.0f};
    instance_.flags = draw_flag::NOTONE;
    header_[header_slot::tone_mapping] = 1.0f;
    expect_colour(draw_centre(), enc({0.8, 0.4, 0.2}), "no bloom");
    // A non-zero bloom strength makes this a bloom frame, where NOTONE no longer skips the curve.
    header_[header_slot::bloom_strength] = 0.5f;
    expect_colour(draw_centre(), enc(aces({0.8, 0.4, 0.2})), "bloom");
}

TEST_F(SceneShader, TexturedDrawsDiscardNearlyTransparentTexels) {
    harness_->set_texture({1, 1, 1, 1}, 1, 1);  // alpha 1/255 < 0.004
    instance_.has_texture = 1.0f;
    // The texel is discarded, leaving the clear colour.
    EXPECT_EQ(draw_centre(), clear_pixel);
    harness_->set_texture({2, 2, 2, 2}, 1, 1);  // alpha 2/255 passes; straight colour is white
    auto kept = draw_centre();
    expect_colour(kept, enc({1, 1, 1}), "kept texel");
    harness_->set_texture({1, 1, 1, 1}, 1, 1);
    instance_.has_texture = 0.0f;  // no alpha test without a texture
    EXPECT_NE(draw_centre(), clear_pixel);
    // Restores the white texture, because the harness and its texture outlive this test.
    harness_->set_texture({255, 255, 255, 255}, 1, 1);
}

TEST_F(SceneShader, FaceBitsDiscardTheOtherSide) {
    // FRONT keeps counter-clockwise triangles and drops clockwise ones, and BACK does the reverse.
    // With neither bit set, both sides draw.
    instance_.flags = draw_flag::FRONT;
    EXPECT_NE(draw_centre(), clear_pixel);
    counter_clockwise_ = false;
    EXPECT_EQ(draw_centre(), clear_pixel);
    instance_.flags = draw_flag::BACK;
    EXPECT_NE(draw_centre(), clear_pixel);
    counter_clockwise_ = true;
    EXPECT_EQ(draw_centre(), clear_pixel);
    instance_.flags = 0;
    counter_clockwise_ = false;
    EXPECT_NE(draw_centre(), clear_pixel);
}

// Words with the clamp bit (bit 23) and each lower bit, alone and with the
// lit bit, and all 24 bits.
std::vector<uint32_t> clamp_flag_words() {
    // Bits 0 to 22 give two words each, 46 in all; with the word that has bits 0 to 23 set, the
    // list has 47 words.
    std::vector<uint32_t> words;
    for (uint32_t bit = 0; bit < 23; ++bit) {
        words.push_back(draw_flag::CLAMP | (1u << bit));
        words.push_back(draw_flag::CLAMP | draw_flag::LIT | (1u << bit));
    }
    // 0xffffff is 2^24 − 1, the top of the range a float holds exactly.
    words.push_back(0xffffffu);
    return words;
}

// The scene stages' flag word decoding, written out as the centre pixel's
// bytes (low byte in red).
constexpr std::string_view flag_probe_vertex = R"(
layout(location = 0) in vec3 position;
layout(location = 8) in vec4 inst_emissive;
flat out uint probe_flags;
void main() {
    gl_Position = vec4(position, 1.0);
    probe_flags = flag_word(inst_emissive.w);
}
)";
// Splits the word into four bytes written as 0..1 values, which the Rgba8Unorm target stores back
// as the same bytes.
constexpr std::string_view flag_probe_fragment = R"(
flat in uint probe_flags;
layout(location = 0) out vec4 out_colour;
void main() {
    uvec4 bytes = (uvec4(probe_flags) >> uvec4(0u, 8u, 16u, 24u)) & 255u;
    out_colour = vec4(bytes) / 255.0;
}
)";

TEST_F(SceneShader, FlagWordsAreDecodedExactlyUpToBit23) {
    // The probe does not define flag_word; it comes from the sources placed before it, so the
    // probe decodes the word exactly as the scene stages do.
    const std::array<std::string_view, 3> vertex{shaders::colour_glsl, shaders::scene_common_glsl, flag_probe_vertex};
    const std::array<std::string_view, 1> fragment{flag_probe_fragment};
    auto probe = link_program(vertex, fragment, "flag probe");
    ASSERT_TRUE(probe.ok()) << probe.error();
    program_ = std::move(probe).value();
    // program_ stays the probe for every word, and SetUp resets it for the next test.
    for (uint32_t word : clamp_flag_words()) {
        instance_.flags = word;
        const std::array<int, 4> got = draw_centre();
        // Reassembles the four bytes with red as the lowest.
        const uint32_t decoded = uint32_t(got[0]) | uint32_t(got[1]) << 8 | uint32_t(got[2]) << 16 |
                                 uint32_t(got[3]) << 24;
        EXPECT_EQ(decoded, word) << "word " << word;
    }
}

TEST_F(SceneShader, TheClampBitLeavesEveryOtherFlagAsItIs) {
    // Lit: ambient π/2 gives half the colour; unlit: the colour itself.
    for (size_t k = 0; k < 3; ++k) header_[header_slot::ambient + k] = 3.14159265f / 2;
    instance_.color = {1.0f, 1.0f, 1.0f, 1.0f};
    instance_.flags = draw_flag::LIT | draw_flag::CLAMP;
    expect_colour(draw_centre(), enc({0.5, 0.5, 0.5}), "lit with the clamp bit");
    // The shader itself does nothing with the clamp bit (it picks the
    // sampler), so every word draws as the same word without it.
    for (uint32_t word : clamp_flag_words()) {
        instance_.flags = word;
        const std::array<int, 4> with_clamp = draw_centre();
        // Clears only the clamp bit; the pixel must come out the same.
        instance_.flags = word & ~draw_flag::CLAMP;
        EXPECT_EQ(with_clamp, draw_centre()) << "word " << word;
    }
}

TEST_F(SceneShader, LinearFogWithEqualNearAndFarIsAStep) {
    instance_.color = {0.5f, 0.5f, 0.5f, 1.0f};
    header_[header_slot::fog_kind] = 1.0f;
    header_[header_slot::fog_colour] = 0.1f;
    header_[header_slot::fog_colour + 1] = 0.2f;
    header_[header_slot::fog_colour + 2] = 0.3f;
    header_[header_slot::fog_near] = 0.5f;  // the view depth (clip w) is 1
    header_[header_slot::fog_far] = 0.5f;
    // Near and far are both 0.5 and the depth is 1, so the pixel lies past the step and takes the
    // fog colour whole.
    expect_colour(draw_centre(), enc({0.1, 0.2, 0.3}), "beyond the edge");
    header_[header_slot::fog_near] = 2.0f;
    header_[header_slot::fog_far] = 2.0f;
    expect_colour(draw_centre(), enc({0.5, 0.5, 0.5}), "before the edge");
    // Exponential squared: 1 - exp(-(density × depth)²).
    header_[header_slot::fog_kind] = 2.0f;
    // fog_near serves as the density here: (0.8 × 1)² = 0.64, so f = 1 − e^−0.64 ≈ 0.473.
    header_[header_slot::fog_near] = 0.8f;
    double f = 1 - std::exp(-0.64);
    Rgb mixed;
    // The mix is taken between encoded values: enc1(0.5) ≈ 0.735 and the encoded fog channel,
    // weighted by f.
    for (int k = 0; k < 3; ++k) mixed[k] = enc1(0.5) * (1 - f) + enc1(0.1 * (k + 1)) * f;
    expect_colour(draw_centre(), mixed, "exp2");
}

class SceneLamps : public SceneShader {
protected:
    // One header lamp 4.5 m in front of the quad, coloured π so that a
    // full-on lamp gives the base colour.
    void add_lamp(float distance, float cos_outer, float cos_inner) {
        // The lamp fills the first 16 floats of the lights slot. They are position (0, 0, 5), the
        // cut-off distance, colour π, a zero, direction (0, 0, −1), then the outer and inner cone
        // cosines.
        float* lamp = &header_[header_slot::lights];
        const float values[16] = {0, 0, 5, distance, 3.14159265f, 3.14159265f, 3.14159265f, 0,
                                  0, 0, -1, cos_outer, cos_inner, 0, 0, 0};
        std::copy(values, values + 16, lamp);
        // A light_count of 1 makes the shader read just this lamp.
        header_[header_slot::light_count] = 1.0f;
        instance_.flags = draw_flag::LIT;
        instance_.color = {0.5f, 0.5f, 0.5f, 1.0f};
        instance_.env_intensity = 0.0f;
    }
    // The centre pixel sits at (0.125, -0.125): the lamp is almost straight on.
    static double facing() { return 4.5 / std::sqrt(4.5 * 4.5 + 2 * 0.125 * 0.125); }
};

TEST_F(SceneLamps, ALampWithoutCutOffLightsFully) {
    // Distance 0 means no cut-off, and an outer cosine of −2 lies below any cosine, so no cone
    // limits the light.
    add_lamp(0.0f, -2.0f, 0.0f);
    expect_colour(draw_centre(), enc({0.5 * facing(), 0.5 * facing(), 0.5 * facing()}), "unlimited");
}

TEST_F(SceneLamps, ALampGivesNoLightAtItsCutOffDistanceAndBeyond) {
    // The pixel is about 4.503 from the lamp, past the 4.0 cut-off.
    add_lamp(4.0f, -2.0f, 0.0f);
    expect_colour(draw_centre(), enc({0, 0, 0}), "cut off");
}

TEST_F(SceneLamps, ASpotWithoutPenumbraIsAStepAtItsCone) {
    // A cone cosine of 0.9 is below the pixel's 0.99923, so the pixel is inside. Equal inner and
    // outer cosines leave no penumbra.
    add_lamp(0.0f, 0.9f, 0.9f);
    expect_colour(draw_centre(), enc({0.5 * facing(), 0.5 * facing(), 0.5 * facing()}), "inside");
    // 0.99999 is above the pixel's cosine, so the pixel is outside the cone and gets nothing.
    add_lamp(0.0f, 0.99999f, 0.99999f);
    expect_colour(draw_centre(), enc({0, 0, 0}), "outside");
}

TEST_F(SceneShader, TheSunIsShadowedWhereTheCascadeMapIsNearer) {
    instance_.flags = draw_flag::LIT | draw_flag::RECV;
    instance_.color = {0.5f, 0.5f, 0.5f, 1.0f};
    instance_.env_intensity = 0.0f;
    header_[header_slot::sun_dir + 2] = 1.0f;
    header_[header_slot::shadows_on] = 1.0f;
    for (size_t k = 0; k < 3; ++k) header_[header_slot::sun_col + k] = 3.14159265f;
    // One cascade with a far split of 100 covers the fragment at view depth 1. The identity
    // cascade matrix places it at depth 0.5 in layer 0.
    header_[header_slot::cascade_count] = 1.0f;
    header_[header_slot::csplit] = 100.0f;
    for (size_t i = 0; i < 4; ++i) header_[header_slot::casc + 5 * i] = 1.0f;
    // A stored depth of 1 is behind the fragment's 0.5, so the comparison passes and the sun
    // lights fully: 0.5 × π / π.
    fill_shadow_layer(1.0f);
    expect_colour(draw_centre(), enc({0.5, 0.5, 0.5}), "lit");
    // A stored depth of 0 is nearer than 0.5, so the pixel is in full shadow.
    fill_shadow_layer(0.0f);
    expect_colour(draw_centre(), enc({0, 0, 0}), "shadowed");
    header_[header_slot::shadows_on] = 0.0f;
    expect_colour(draw_centre(), enc({0.5, 0.5, 0.5}), "shadows off");
    instance_.flags = draw_flag::LIT;
    header_[header_slot::shadows_on] = 1.0f;
    expect_colour(draw_centre(), enc({0.5, 0.5, 0.5}), "not a receiver");
    // Restores the layer for later tests, because the shadow map is shared.
    fill_shadow_layer(1.0f);
}

TEST_F(SceneShader, CascadesAreChosenBySplitAndBlendedInTheirBand) {
    // The view depth is 1. Layer 0 is all shadow, layers 1 and 2 all light.
    fill_shadow_layer(0.0f, 0);
    fill_shadow_layer(1.0f, 1);
    fill_shadow_layer(1.0f, 2);
    struct Case {
        std::array<float, 3> splits;
        float count;
        double lit;
        const char* what;
    };
    // The blend band is 12% of the split: 1.05 × 0.12 = 0.126. With the split at 1.05, depth 1
    // lies (1 − 0.924) / 0.126 ≈ 0.60 into the band. So 0.60 of the light comes from the lit
    // cascade 1 and the rest from shadowed cascade 0.
    const double band = 1.05 * 0.12;
    const Case cases[] = {
        {{0.99f, 10, 20}, 3, 1.0, "just beyond the first split: cascade 1"},
        {{1.05f, 10, 20}, 3, (1.0 - (1.05 - band)) / band, "in the first cascade's band: blended with cascade 1"},
        {{2.0f, 10, 20}, 3, 0.0, "well inside cascade 0"},
        {{0.5f, 10, 20}, 1, 0.0, "one cascade has no far limit"},
        {{0.2f, 0.5f, 0.8f}, 3, 1.0, "beyond the last cascade"},
    };
    // Each case writes its splits, count and cascade matrices again through
    // set_up_sun_and_cascades, so nothing carries over between cases.
    for (const Case& c : cases) {
        set_up_sun_and_cascades(c.splits, c.count);
        expect_colour(draw_centre(), enc({0.5 * c.lit, 0.5 * c.lit, 0.5 * c.lit}), c.what);
    }
    // The last cascade fades to light over its band.
    fill_shadow_layer(0.0f, 1);
    // Two cascades, with the last split at 1.05. Its band is (1.05 − 0.5) × 0.12 = 0.066, and
    // depth 1 lies (1 − 0.984) / 0.066 ≈ 0.24 through it. The light fades in to that degree even
    // though layer 1 is now shadow.
    set_up_sun_and_cascades({0.5f, 1.05f, 20}, 2);
    double last_band = (1.05 - 0.5) * 0.12;
    double fade = (1.0 - (1.05 - last_band)) / last_band;
    expect_colour(draw_centre(), enc({0.5 * fade, 0.5 * fade, 0.5 * fade}), "last cascade fade");
    // Layers 0 and 1 go back to full light for later tests; layer 2 was never darkened.
    fill_shadow_layer(1.0f, 0);
    fill_shadow_layer(1.0f, 1);
}

TEST_F(SceneShader, FogComesBeforeToneMappingOnlyInBloomFrames) {
    instance_.color = {0.9f, 0.5f, 0.2f, 1.0f};
    header_[header_slot::tone_mapping] = 1.0f;
    header_[header_slot::fog_kind] = 1.0f;
    header_[header_slot::fog_colour] = 0.1f;
    header_[header_slot::fog_colour + 1] = 0.3f;
    header_[header_slot::fog_colour + 2] = 0.6f;
    header_[header_slot::fog_near] = 0.0f;  // depth 1 of 0..2: factor 0.5
    header_[header_slot::fog_far] = 2.0f;
    const Rgb c{0.9, 0.5, 0.2};
    const Rgb fog{0.1, 0.3, 0.6};
    Rgb mapped = enc(aces(c));
    Rgb encoded_fog = enc(fog);
    Rgb plain;
    // Without bloom the fog is mixed after tone mapping and encoding, so both sides are encoded
    // before mixing.
    for (int k = 0; k < 3; ++k) plain[k] = 0.5 * mapped[k] + 0.5 * encoded_fog[k];
    expect_colour(draw_centre(), plain, "tone-mapped, then fogged in sRGB");
    header_[header_slot::bloom_strength] = 1.0f;
    Rgb fogged;
    // With bloom the linear colours are mixed first, and the mix then goes through the curve.
    for (int k = 0; k < 3; ++k) fogged[k] = 0.5 * c[k] + 0.5 * fog[k];
    expect_colour(draw_centre(), enc(aces(fogged)), "fogged linearly, then tone-mapped");
}

TEST_F(SceneShader, TheSkyMixesItsColoursAlongTheViewDirection) {
    header_[header_slot::sky_mode] = 2.0f;
    header_[header_slot::sky_k] = 1.0f;
    header_[header_slot::sky_top] = 1.0f;
    header_[header_slot::sky_bot + 2] = 1.0f;
    // The sky is drawn without the harness's draw(), so the frame is uploaded here directly.
    harness_->set_frame(build_frame_uniform(header_));
    gpu::RenderPipelineDesc desc;
    desc.program = harness_->shaders.sky;
    desc.color_format = gpu::TextureFormat::Rgba8Unorm;
    // The depth compare is always, so every pixel of the target gets sky.
    desc.depth = gpu::DepthState{false, gpu::CompareFunction::always, 0, 0.0f};
    gpu::RenderPipeline sky(desc);
    gpu::TextureDesc colour_desc;
    colour_desc.width = size;
    colour_desc.height = size;
    colour_desc.usage = gpu::texture_render_attachment | gpu::texture_copy_src;
    gpu::Texture colour(colour_desc);
    RenderTexture depth = create_render_texture(size, size, gpu::TextureFormat::Depth32Float, 1);
    {
        // Only the frame uniform is bound for the sky program.
        gpu::BindGroup frame_only;
        frame_only.uniform(frame_uniform_binding, harness_->frame_buffer);
        gpu::RenderPassDesc pass_desc;
        pass_desc.color = gpu::ColorAttachment{colour.view(), std::nullopt, gpu::LoadOp::clear, gpu::StoreOp::store,
                                               {0, 0, 0, 1}};
        pass_desc.depth = gpu::DepthAttachment{depth.view, gpu::LoadOp::clear, gpu::StoreOp::discard, 1.0f};
        gpu::RenderPass pass(pass_desc);
        pass.set_pipeline(sky);
        pass.set_bind_group(frame_only);
        // Three vertices with no vertex buffer, so the sky program makes its own positions. The
        // braces end the pass before the read-back.
        pass.draw(3);
    }
    auto bytes = gpu::read_texture(colour);
    // Top row, column 4: ndc (0.125, 0.875), so the direction's height is
    // 0.875 / |(0.125, 0.875, 1)|; the colours are written unencoded.
    double h = 0.875 / std::sqrt(0.125 * 0.125 + 0.875 * 0.875 + 1.0);
    // Red is h and blue is 1 − h, with h ≈ 0.656, giving bytes 167 and 88.
    auto top = pixel_at(bytes, 4, 0);
    EXPECT_NEAR(top[0], std::lround(h * 255), 1);
    EXPECT_NEAR(top[2], std::lround((1 - h) * 255), 1);
    auto bottom = pixel_at(bytes, 4, 7);  // looking down: the bottom colour
    EXPECT_EQ(bottom, (std::array<int, 4>{0, 0, 255, 255}));
}

TEST_F(SceneShader, WaterGlintsAreAddedAfterEncoding) {
    instance_.flags = draw_flag::WATER;
    instance_.color = {0.2f, 0.2f, 0.2f, 1.0f};
    const double t = 0.7;
    const double g = 0.5;
    // For water, uv0 carries the time t in x and the glint strength g in y.
    instance_.uv0 = {static_cast<float>(t), static_cast<float>(g), 0.0f, 1.0f};
    // The centre pixel's world position: x = 0.125, z = 0.5.
    const double px = 0.125;
    const double py = 0.5;
    double gw = std::sin(1.7 * px + 2.1 * t) * std::sin(1.3 * py - 1.7 * t) *
                std::sin(0.9 * (0.83 * px + 1.21 * py) + 1.3 * t) *
                (0.5 + 0.5 * std::sin(0.23 * px - 0.31 * py + 0.37 * t));
    // The ninth power keeps only the wave peaks; the small sine term adds a shimmer that can go
    // negative.
    double glint = std::pow(std::max(gw, 0.0), 9.0) * 1.6 * g + 0.06 * g * std::sin(0.4 * px - 0.3 * py + t);
    // The glint is added to the already encoded base, enc1(0.2) ≈ 0.485.
    double out = enc1(0.2) + glint;
    expect_colour(draw_centre(), {out, out, out}, "water");
}

TEST_F(SceneShader, GrassSwaysWithHeightAndWind) {
    // A quad over the left half; a pixel right of it near the top.
    quad_right_ = 0.0f;
    // Pixel (5, 0) centres at clip (0.375, 0.875), right of the quad's edge at x = 0. It is
    // covered only if the top vertices sway right.
    auto top_right = [&] { return pixel_at(draw_quad(), 5, 0); };
    EXPECT_EQ(top_right(), clear_pixel);
    instance_.flags = draw_flag::GRASS;
    // Time chosen so that the right edge's top sways by about +0.7.
    instance_.uv0 = {0.8622f, 2.0f, 0.0f, 1.0f};
    EXPECT_NE(top_right(), clear_pixel);
    instance_.uv0 = {0.8622f, 0.0f, 0.0f, 1.0f};  // no wind, no sway
    EXPECT_EQ(top_right(), clear_pixel);
}

TEST_F(SceneShader, VoxelBlocksRaiseTintTimesLightToThePower22) {
    instance_.flags = draw_flag::VOXEL | draw_flag::VCOL;
    instance_.color = {0.5f, 0.0f, 0.0f, 1.0f};    // tint 0.5, lamp 0 (× vertex colour 1)
    instance_.emissive = {1.0f, 0.0f, 0.0f};     // day 1, night 0, cut 0
    // Tint 0.5 times light 1, raised to 2.2, gives 0.5^2.2 ≈ 0.218, which then goes through the
    // sRGB encoding.
    double shade = std::pow(0.5, 2.2);
    expect_colour(draw_centre(), enc({shade, shade, shade}), "voxel");
}

}  // namespace
}  // namespace qz

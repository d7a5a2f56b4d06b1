// Images from data URLs (fixtures/images.json, made by
// make_image_fixtures.js), drawing them, read-back and PNG export.

#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <nlohmann/json.hpp>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "base/base64.h"
#include "canvas/canvas_images.h"
#include "canvas/text_sprite.h"
#include "canvas_pixels.h"
#include "support/paths.h"

namespace qz {
namespace {

using test::Rgba;

// Parsed once on first use and shared by every test; the path is built from the source tree, not
// the working directory.
const nlohmann::json& fixtures() {
    static const nlohmann::json images = [] {
        std::ifstream in(test::source_dir() + "/tests/canvas/fixtures/images.json");
        return nlohmann::json::parse(in);
    }();
    return images;
}

// at throws for a name the fixtures lack, which fails the test that asked.
std::string fixture(const char* name) { return fixtures().at(name).get<std::string>(); }

struct ImagePixel {
    uint32_t x, y;
    Rgba rgba;  // premultiplied
};

struct LoadCase {
    const char* fixture;
    uint32_t width, height;
    std::vector<ImagePixel> pixels;
    // Largest accepted difference per channel: 0 for the 8-bit PNGs, 1 for the 16-bit one, 6 for
    // JPEG and WebP.
    int tolerance;
};

// Each decoded image must have the listed size and pixels, premultiplied: png_rgba's first pixel
// at alpha 128 reads 128,64,0,128, and fully transparent pixels read all zero.
TEST(CanvasImages, DataUrlsOfEveryFormatDecodeIntoPremultipliedPixels) {
    const LoadCase cases[] = {
        {"png_rgba", 2, 2, {{0, 0, {128, 64, 0, 128}}, {1, 0, {0, 0, 255, 255}}, {0, 1, {0, 0, 0, 0}}, {1, 1, {255, 255, 255, 255}}}, 0},
        {"png_grey", 2, 1, {{0, 0, {64, 64, 64, 255}}, {1, 0, {200, 200, 200, 255}}}, 0},
        {"png_16bit", 1, 1, {{0, 0, {128, 64, 255, 255}}}, 1},
        {"png_palette", 2, 1, {{0, 0, {255, 0, 0, 255}}, {1, 0, {0, 0, 0, 0}}}, 0},
        {"jpeg", 8, 8, {{0, 0, {40, 120, 200, 255}}, {7, 7, {40, 120, 200, 255}}}, 6},
        {"webp", 8, 8, {{0, 0, {40, 120, 200, 255}}, {7, 7, {40, 120, 200, 255}}}, 6},
    };
    NativeState native;
    for (const LoadCase& c : cases) {
        // A load stores a pixmap in native.image_table under the returned id, which is where
        // pixel_at reads it.
        const std::optional<LoadedImage> image = load_data_url_image(native, fixture(c.fixture));
        ASSERT_TRUE(image) << c.fixture;
        EXPECT_EQ(image->width, c.width) << c.fixture;
        EXPECT_EQ(image->height, c.height) << c.fixture;
        for (const ImagePixel& p : c.pixels) {
            const Rgba got = test::pixel_at(native.image_table.at(image->id), p.x, p.y);
            EXPECT_TRUE(test::near(got, p.rgba, c.tolerance))
                << c.fixture << " at " << p.x << "," << p.y << ": " << test::text_of(got);
        }
    }
}

// The data URL of some bytes.
std::string data_url(const std::vector<uint8_t>& bytes) {
    // The type is always image/png whatever the bytes hold, so the cases below differ only in
    // their content.
    std::string url = "data:image/png;base64,";
    append_base64(bytes, url);
    return url;
}

std::vector<uint8_t> fixture_bytes(const char* name) {
    const std::string url = fixture(name);
    // Decodes everything after the first comma and dereferences the result unchecked, so the
    // fixture must hold valid Base64.
    return *decode_base64(url.substr(url.find(',') + 1));
}

std::vector<uint8_t> cut(std::vector<uint8_t> bytes, size_t keep) {
    // Asking to keep more bytes than there are leaves the vector unchanged.
    bytes.resize(std::min(keep, bytes.size()));
    return bytes;
}

TEST(CanvasImages, BrokenOrHostileImagesGiveNothingAndUseNoId) {
    std::vector<uint8_t> corrupt_png = fixture_bytes("png_rgba");
    corrupt_png[corrupt_png.size() - 20] ^= 0x5a;  // inside the image data: its checksum fails
    std::vector<uint8_t> corrupt_jpeg = fixture_bytes("jpeg");
    // Bytes 20 to 199 become 0xff, stopping early if the file is shorter.
    for (size_t i = 20; i < corrupt_jpeg.size() && i < 200; ++i) corrupt_jpeg[i] = 0xff;
    // Dropping the '=' padding or inserting a space both make the URL fail: the loader accepts
    // only strict Base64.
    std::string unpadded = fixture("png_grey");
    while (unpadded.back() == '=') unpadded.pop_back();
    const std::string grey = fixture("png_grey");
    const std::string spaced = grey.substr(0, 40) + ' ' + grey.substr(40);
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"no base64 marker", "data:text/plain,hello"},
        {"Base64 without its padding", unpadded},
        {"white space in the Base64", spaced},
        {"no Base64 at all", "data:image/png;base64,"},
        {"not an image", data_url({'h', 'e', 'l', 'l', 'o', '!'})},
        {"a cut PNG", data_url(cut(fixture_bytes("png_rgba"), 40))},
        {"a corrupt PNG", data_url(corrupt_png)},
        {"a cut JPEG", data_url(cut(fixture_bytes("jpeg"), fixture_bytes("jpeg").size() / 2))},
        {"a corrupt JPEG", data_url(corrupt_jpeg)},
        {"a JPEG header alone", data_url({0xff, 0xd8, 0xff, 0xe0})},
        {"a cut WebP", data_url(cut(fixture_bytes("webp"), fixture_bytes("webp").size() / 2))},
        {"a PNG header of 40000 × 40000", fixture("png_oversized")},
    };
    NativeState native;
    for (const auto& [what, url] : cases) {
        EXPECT_FALSE(load_data_url_image(native, url)) << what;
        // A failed load consumes no id: the counter stays at its starting 1'000'000 after every
        // case, and no image is stored.
        EXPECT_EQ(native.next_image_id, 1'000'000u) << what;
    }
    EXPECT_TRUE(native.image_table.empty());
}

TEST(CanvasImages, IdsCountFromAMillionAndAreNeverReused) {
    NativeState native;
    const std::optional<LoadedImage> first = load_data_url_image(native, fixture("png_grey"));
    ASSERT_TRUE(first);
    // The first id is 1'000'000; after it is dropped, the next load gets 1'000'001, so a dropped
    // id is not handed out again.
    EXPECT_EQ(first->id, 1'000'000u);
    drop_image(native, first->id);
    EXPECT_FALSE(native.image_table.contains(first->id));
    const std::optional<LoadedImage> second = load_data_url_image(native, fixture("png_grey"));
    ASSERT_TRUE(second);
    EXPECT_EQ(second->id, 1'000'001u);
    drop_image(native, 42);  // unknown: nothing
}

TEST(CanvasImages, ImagesDrawScaledAndSmoothedOrNot) {
    NativeState native;
    const std::optional<LoadedImage> image = load_data_url_image(native, fixture("png_palette"));
    ASSERT_TRUE(image);
    const std::string id = std::to_string(image->id);
    // 2 × 1 (red, transparent) drawn at 20 × 10 pixels per source pixel.
    render_canvas(native, 1, 40, 10, R"([["sm",false],["di",)" + id + R"(,0,0,2,1,0,0,40,10]])");
    // With smoothing off, x 0 to 19 copy the red source pixel and x 20 to 39 the transparent one,
    // so the edge falls exactly between 19 and 20.
    EXPECT_EQ(test::pixel_at(native, 1, 19, 5), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(test::pixel_at(native, 1, 20, 5), (Rgba{0, 0, 0, 0}));
    render_canvas(native, 2, 40, 10, R"([["di",)" + id + R"(,0,0,2,1,0,0,40,10]])");
    const Rgba middle = test::pixel_at(native, 2, 20, 5);
    EXPECT_GT(middle[3], 40);  // smoothing blends the two pixels
    EXPECT_LT(middle[3], 215);
    // A source rectangle larger than the image repeats its edge pixels.
    render_canvas(native, 3, 40, 10, R"([["sm",false],["di",)" + id + R"(,0,0,4,1,0,0,40,10]])");
    // Each source pixel now spans 10 destination pixels: x 5 reads source 0.5, red, while x 35
    // reads source 3.5, beyond the image, and gets the edge pixel, transparent.
    EXPECT_EQ(test::pixel_at(native, 3, 5, 5), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(test::pixel_at(native, 3, 35, 5), (Rgba{0, 0, 0, 0}));
    // Global alpha is the image's opacity.
    render_canvas(native, 4, 40, 10, R"([["ga",0.5],["sm",false],["di",)" + id + R"(,0,0,2,1,0,0,40,10]])");
    // Red at alpha 0.5 premultiplies to 128,0,0,128, within 1.
    EXPECT_TRUE(test::near(test::pixel_at(native, 4, 5, 5), Rgba{128, 0, 0, 128}, 1));
}

// An opaque image drawn at a global alpha comes out as a fill of its
// colour at that alpha: both take the alpha in a byte, rounded, over any
// colour under them.
TEST(CanvasImages, AnImageAtAGlobalAlphaBlendsAsAFillOfItsColour) {
    // The 1 × 1 canvas at id is the image; each case renders two fresh canvases, id with the image
    // drawn over the fill and id + 1 with the colour filled at that alpha, and compares their only
    // pixel. Three colours × two undercolours × four alphas give 24 pairs, with ids running from 1
    // to 51.
    NativeState native;
    const auto css = [](const std::array<int, 3>& c, const std::string& alpha = "") {
        const std::string channels = std::to_string(c[0]) + ", " + std::to_string(c[1]) + ", " + std::to_string(c[2]);
        return alpha.empty() ? "rgb(" + channels + ")" : "rgba(" + channels + ", " + alpha + ")";
    };
    const auto fill = [&](const std::string& color) { return R"(["fs",")" + color + R"("],["fr",0,0,1,1])"; };
    // The commands as one batch.
    const auto batch = [](std::initializer_list<std::string_view> commands) {
        std::string text = "[";
        for (const std::string_view command : commands) {
            if (text.size() > 1) text += ',';
            text += command;
        }
        return text + "]";
    };
    uint32_t id = 1;
    for (const std::array<int, 3> color : {std::array{10, 10, 30}, {200, 120, 60}, {77, 33, 190}}) {
        const std::string image = std::to_string(id);
        render_canvas(native, id++, 1, 1, batch({fill(css(color))}));
        for (const std::array<int, 3> under : {color, {245, 30, 10}}) {
            // Small alphas are where rounding to a byte decides the result, e.g. 0.098 × 255 =
            // 24.99, which rounds to 25.
            for (const char* alpha : {"0.02", "0.05", "0.098", "0.35"}) {
                const std::string image_draw = R"(["ga",)" + std::string(alpha) + R"(],["di",)" + image + ",0,0,1,1,0,0,1,1]";
                render_canvas(native, id, 1, 1, batch({fill(css(under)), image_draw}));
                render_canvas(native, id + 1, 1, 1, batch({fill(css(under)), fill(css(color, alpha))}));
                EXPECT_EQ(test::pixel_at(native, id, 0, 0), test::pixel_at(native, id + 1, 0, 0))
                    << css(color) << " at " << alpha << " over " << css(under);
                id += 2;
            }
        }
    }
}

TEST(CanvasImages, CanvasesDrawOtherCanvasesAndThemselves) {
    NativeState native;
    // Canvas 1 is red; canvas 2 is blue on its left half and gets canvas 1 scaled to 20 × 20 at x
    // 20, so (30,10) is red.
    render_canvas(native, 1, 10, 10, R"([["fs","red"],["fr",0,0,10,10]])");
    render_canvas(native, 2, 40, 40, R"([["fs","blue"],["fr",0,0,20,40],["di",1,0,0,10,10,20,0,20,20]])");
    EXPECT_EQ(test::pixel_at(native, 2, 30, 10), (Rgba{255, 0, 0, 255}));
    // Drawn onto itself, the canvas shows what it held before the op.
    render_canvas(native, 2, 40, 40, R"([["di",2,0,0,40,40,-20,20,40,40]])");
    // The copy moves everything 20 left and 20 down: (5,25) takes what (25,5) held, red; (5,5) and
    // (25,25) lie outside the drawn area and keep blue and transparent.
    EXPECT_EQ(test::pixel_at(native, 2, 5, 25), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(test::pixel_at(native, 2, 5, 5), (Rgba{0, 0, 255, 255}));
    EXPECT_EQ(test::pixel_at(native, 2, 25, 25), (Rgba{0, 0, 0, 0}));
    // Unknown ids and empty source rectangles draw nothing.
    render_canvas(native, 3, 10, 10, R"([["di",77,0,0,10,10,0,0,10,10],["di",1,0,0,0,10,0,0,10,10]])");
    EXPECT_EQ(test::pixel_at(native, 3, 5, 5), (Rgba{0, 0, 0, 0}));
}

TEST(CanvasImages, PutImageDataPremultipliesAndIgnoresTheTransform) {
    NativeState native;
    std::string bytes;
    const std::vector<uint8_t> rgba = {255, 0, 0, 128, 0, 255, 0, 0, 10, 20, 30, 255, 1, 2, 3, 255};
    append_base64(rgba, bytes);
    // Data pixels: half-alpha red, green at alpha 0, opaque (10,20,30), opaque (1,2,3). The first
    // put, 2 × 2 at x -1, loses its first column off the canvas. The second, 4 × 2 at (2,2), has
    // data for one row: red lands at (2,2), the zero-alpha green at (3,2), the third pixel falls
    // off the 4-wide canvas. Global alpha 0.5 is ignored as well.
    render_canvas(native, 1, 4, 4,
                  R"([["tf",1,0,0,1,2,2],["ga",0.5],["pid",")" + bytes + R"(",-1,0,2,2],["pid",")" + bytes +
                      R"(",2,2,4,2]])");
    // At x = -1 only the second column lands; the translation is ignored.
    EXPECT_EQ(test::pixel_at(native, 1, 0, 0), (Rgba{0, 0, 0, 0}));  // alpha 0 writes zeros
    EXPECT_EQ(test::pixel_at(native, 1, 0, 1), (Rgba{1, 2, 3, 255}));
    EXPECT_EQ(test::pixel_at(native, 1, 1, 0), (Rgba{0, 0, 0, 0}));
    // Red 255 at alpha 128 premultiplies to 128.
    EXPECT_EQ(test::pixel_at(native, 1, 2, 2), (Rgba{128, 0, 0, 128}));
    EXPECT_EQ(test::pixel_at(native, 1, 3, 2), (Rgba{0, 0, 0, 0}));
    // 4 × 2 asked for, 4 pixels of data: only the first row is written.
    EXPECT_EQ(test::pixel_at(native, 1, 2, 3), (Rgba{0, 0, 0, 0}));
}

TEST(CanvasImages, ReadBackUnpremultipliesAndClipsToTheCanvas) {
    NativeState native;
    render_canvas(native, 1, 4, 2, "[]");
    // The pixel is written directly in premultiplied form, without drawing.
    Pixmap& pixels = native.canvas_table.at(1).pixels;
    uint8_t* p = pixels.pixels.data();
    p[pixel_red] = 100;
    p[pixel_green] = 50;
    p[pixel_blue] = 0;
    p[pixel_alpha] = 200;
    // Read-back divides by alpha and rounds down: 100 × 255 / 200 = 127.5 gives 127, 50 × 255 /
    // 200 = 63.75 gives 63. Reading also sets read_back on the canvas.
    const std::vector<uint8_t> first = read_canvas_pixels(native, 1, 0, 0, 1, 1);
    EXPECT_EQ(first, (std::vector<uint8_t>{127, 63, 0, 200}));
    EXPECT_TRUE(native.canvas_table.at(1).read_back);
    // Four pixels from x -2: two off the canvas read as zeros, then pixel 0, then the still
    // transparent pixel 1.
    const std::vector<uint8_t> shifted = read_canvas_pixels(native, 1, -2, 0, 4, 1);
    EXPECT_EQ(shifted, (std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 0, 0, 127, 63, 0, 200, 0, 0, 0, 0}));
    // A width of 20000 is cut to 16384 pixels, so the single row takes 16384 × 4 bytes.
    EXPECT_EQ(read_canvas_pixels(native, 1, 0, 0, 20000, 1).size(), 16384u * 4);
    // An unknown canvas gives zeros of the requested size, 2 × 2 × 4 = 16 bytes.
    EXPECT_EQ(read_canvas_pixels(native, 9, 0, 0, 2, 2), std::vector<uint8_t>(16, 0));
}

TEST(CanvasImages, ImageDataAndPngExportRoundTrip) {
    NativeState native;
    std::string bytes;
    const std::vector<uint8_t> rgba = {255, 128, 0, 128, 0, 0, 255, 255, 10, 20, 30, 0, 255, 255, 255, 255};
    append_base64(rgba, bytes);
    render_canvas(native, 1, 2, 2, R"([["pid",")" + bytes + R"(",0,0,2,2]])");
    // Green 128 at alpha 128 gives 128 × 128 / 255 = 64.25, stored as 64; read back it becomes 64
    // × 255 / 128 = 127.5, rounded down to 127.
    EXPECT_EQ(test::pixel_at(native, 1, 0, 0), (Rgba{128, 64, 0, 128}));
    // getImageData gives straight alpha back (rounded down); colour under
    // alpha 0 is gone.
    EXPECT_EQ(read_canvas_pixels(native, 1, 0, 0, 2, 2),
              (std::vector<uint8_t>{255, 127, 0, 128, 0, 0, 255, 255, 0, 0, 0, 0, 255, 255, 255, 255}));
    // The PNG export loads back as the same premultiplied pixels.
    const std::optional<std::string> url = canvas_png_data_url(native, 1);
    ASSERT_TRUE(url);
    EXPECT_EQ(url->rfind("data:image/png;base64,", 0), 0u);
    // Loading the export back must give exactly the canvas's premultiplied bytes; an unknown
    // canvas gives no URL.
    const std::optional<LoadedImage> image = load_data_url_image(native, *url);
    ASSERT_TRUE(image);
    EXPECT_EQ(native.image_table.at(image->id).pixels, native.canvas_table.at(1).pixels.pixels);
    EXPECT_FALSE(canvas_png_data_url(native, 99));
}

TEST(CanvasImages, MemoryFiguresCountCanvasesImagesAndTextSprites) {
    NativeState native;
    render_canvas(native, 1, 10, 20, "[]");
    ASSERT_TRUE(load_data_url_image(native, fixture("png_rgba")));
    const CanvasMemoryStats stats = canvas_memory_stats(native);
    EXPECT_EQ(stats.canvases, 1u);
    // A 10 × 20 canvas holds 10 × 20 × 4 = 800 bytes and the 2 × 2 png_rgba image 16.
    EXPECT_EQ(stats.canvas_bytes, 800u);
    EXPECT_EQ(stats.images, 1u);
    EXPECT_EQ(stats.image_bytes, 16u);
    EXPECT_EQ(stats.text_sprites, 0u);
    EXPECT_EQ(stats.text_sprite_bytes, 0u);

    // The sprite is stored in sprite_cache under the returned key; its width × height × 4 bytes
    // count apart from canvases, whose figure stays 800.
    const std::optional<std::string> key = render_text_sprite(native, "20px sans-serif", "Hi", Color{0, 0, 0, 1}, 1);
    ASSERT_TRUE(key);
    const Pixmap& sprite = native.sprite_cache.find(*key)->pixels;
    const CanvasMemoryStats with_text = canvas_memory_stats(native);
    EXPECT_EQ(with_text.text_sprites, 1u);
    EXPECT_EQ(with_text.text_sprite_bytes, uint64_t{sprite.width} * sprite.height * 4);
    EXPECT_GT(with_text.text_sprite_bytes, 0u);
    EXPECT_EQ(with_text.canvas_bytes, 800u);
}

}  // namespace
}  // namespace qz

// Images: src starts a native decode at once, load or error follows in the
// next frame; blob: URLs of registered blobs load as their data URLs.

#include <gtest/gtest.h>

#include "browser_session.h"

namespace qz {
namespace {

using test::BrowserSession;

// A 1 x 1 PNG; the stand-in decoder answers 4 x 2 for any PNG data URL.
constexpr const char* png_url =
    "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==";

// Watches an image's events through both a listener and the handler property.
constexpr const char* watch =
    "window.events = [];"
    "window.watch = (img) => {"
    "  img.addEventListener('load', () => events.push('load listener'));"
    "  img.onload = () => events.push(['onload', img.naturalWidth, img.naturalHeight, img.width, img.height]);"
    "  img.onerror = () => events.push('error');"
    "  return img;"
    "};";

TEST(ImageLoad, FiresLoadOnTheNextFrameWithTheDecodedSize) {
    BrowserSession session(test::with_setup(R"({"decodes": true})"));
    ASSERT_TRUE(session.ok());
    // The "decodes" setup switches on the test decoder. Right after src is written, no event has
    // fired and complete is still false. __seen.images already holds one decode request, so the
    // decode starts at once and only its result waits for a frame.
    session.run(std::string(watch) + "window.img = watch(new Image()); img.src = '" + png_url + "';");
    EXPECT_EQ(session.value("[events, img.complete, img._id, img.naturalWidth, img.src.slice(0, 22)]"),
              R"([[],false,0,0,"data:image/png;base64,"])");
    EXPECT_EQ(session.value("__seen.images.length"), "1");
    // One frame later, the listener runs before onload because it was added first. onload reads
    // naturalWidth 4 and naturalHeight 2 from the decoder, and width and height follow the natural
    // size because none was set. The test expects _id 1000000 for this first decode.
    session.frame();
    EXPECT_EQ(session.value("[events, img.complete, img._id, img._w, img._h]"),
              R"([["load listener",["onload",4,2,4,2]],true,1000000,4,2])");
    // A second frame must leave the count at 2, so a finished load is never replayed.
    session.frame();
    EXPECT_EQ(session.value("events.length"), "2");
}

TEST(ImageLoad, SetInsideAFrameLoadsInTheFrameAfter) {
    BrowserSession session(test::with_setup(R"({"decodes": true})"));
    ASSERT_TRUE(session.ok());
    // The src is written during the first frame's callback, so its events come one frame later.
    // The !img.src guard keeps later frames from writing src again.
    session.run(std::string(watch) + "window.img = watch(document.createElement('img'));" +
                "window.frame = () => { if (!img.src) img.src = '" + png_url + "'; };");
    session.frame();
    EXPECT_EQ(session.value("events.length"), "0");
    session.frame();
    EXPECT_EQ(session.value("events.length"), "2");
}

// decode_calls counts the requests that reach the decoder. A relative path and a non-image data
// URL never reach it (0). An SVG data URL, and a PNG with the decoder off, do reach it (1) and
// still fail.
TEST(ImageLoad, FailsWithAnErrorEventForWhatCannotBeDecoded) {
    const struct {
        const char* setup;
        const char* src;
        const char* decode_calls;
    } cases[] = {
        {R"({"decodes": true})", "textures/grass.png", "0"},
        {R"({"decodes": true})", "data:image/svg+xml;base64,PHN2Zy8+", "1"},
        {R"({"decodes": true})", "data:text/plain;base64,aGk=", "0"},
        // A player without the image decoder answers undefined.
        {R"({"decodes": false})", png_url, "1"},
    };
    for (const auto& c : cases) {
        BrowserSession session(test::with_setup(c.setup));
        ASSERT_TRUE(session.ok());
        session.run(std::string(watch) + "window.img = watch(new Image()); img.src = '" + c.src + "';");
        EXPECT_EQ(session.value("events"), "[]") << c.src;
        session.frame();
        // A failed load fires only onerror, never the load listener, and leaves complete false,
        // _id 0 and src exactly as written.
        EXPECT_EQ(session.value("[events, img.complete, img._id, img.src]"),
                  std::string(R"([["error"],false,0,")") + c.src + "\"]")
            << c.src;
        EXPECT_EQ(session.value("__seen.images.length"), c.decode_calls) << c.src;
    }
}

TEST(ImageLoad, DecodesAnewOnEverySrcWriteAndDropReleasesTheCurrentId) {
    BrowserSession session(test::with_setup(R"({"decodes": true})"));
    ASSERT_TRUE(session.ok());
    // Each src write starts its own decode, even with the same URL. That gives two requests and
    // four events (listener plus onload per load), and the test expects the id of the later
    // decode, 1000001.
    session.run(std::string(watch) + "window.img = watch(new Image()); img.src = '" + png_url + "'; img.src = '" +
                png_url + "';");
    session.frame();
    EXPECT_EQ(session.value("[__seen.images.length, events.length, img._id]"), "[2,4,1000001]");
    // The first _drop releases the current id and clears _id to 0. The second finds nothing to
    // release, so the id appears in __seen.dropped once.
    session.run("img._drop(); img._drop();");
    EXPECT_EQ(session.value("[__seen.dropped, img._id]"), "[[1000001],0]");
}

// A fresh image reports width null rather than 0 until a size is known. Calling _drop on an image
// that never decoded releases nothing.
TEST(ImageObjects, AreImageElementsMadeWithOrWithoutNew) {
    BrowserSession session;
    ASSERT_TRUE(session.ok());
    const struct {
        const char* expression;
        const char* json;
    } cases[] = {
        {"Image() instanceof Image && new Image(10, 20) instanceof Image", "true"},
        {"document.createElement('IMG') instanceof Image", "true"},
        {"document.createElementNS('http://www.w3.org/1999/xhtml', 'img') instanceof HTMLElement", "true"},
        {"(() => { const i = new Image(); return [i.tagName, i.complete, i.naturalWidth, i._id, i.src, i.width]; "
         "})()",
         R"(["IMG",false,0,0,"",null])"},
        {"new Image().decode() instanceof Promise", "true"},
        {"(() => { const i = new Image(); i._drop(); return __seen.dropped.length; })()", "0"},
        {"Object.getOwnPropertyDescriptor(new Image(), 'src').get !== undefined", "true"},
    };
    for (const auto& c : cases) EXPECT_EQ(session.value(c.expression), c.json) << c.expression;
}

TEST(BlobUrls, AreCountedFromOneAndLoadImagesAsDataUrls) {
    BrowserSession session(test::with_setup(R"({"decodes": true})"));
    ASSERT_TRUE(session.ok());
    // substr(22) cuts off the 22-character "data:image/png;base64," prefix, the same length the
    // first test slices. That leaves only the base64 payload for atob, whose characters become the
    // blob's bytes.
    session.run(std::string(watch) +
                "const bytes = Uint8Array.from(atob('" + std::string(png_url).substr(22) +
                "'), (c) => c.charCodeAt(0));"
                "window.urls = [URL.createObjectURL(new Blob([bytes], { type: 'image/png' })),"
                "  URL.createObjectURL(new Blob(['text']))];"
                "window.img = watch(new Image()); img.src = urls[0];");
    // Object URLs are numbered from 1 in creation order under the "blob:qz/" prefix.
    EXPECT_EQ(session.value("urls"), R"(["blob:qz/1","blob:qz/2"])");
    // Reading src after assigning a registered blob URL gives back the data URL built from the
    // blob, not the blob URL.
    EXPECT_EQ(session.value("img.src"), std::string("\"") + png_url + "\"");
    session.frame();
    EXPECT_EQ(session.value("events.length"), "2");

    // An untyped blob is no image; a revoked URL, or one registered for
    // something that is no blob, loads nothing.
    session.run("events.length = 0; window.other = watch(new Image()); other.src = urls[1];"
                "URL.revokeObjectURL(urls[0]); window.late = watch(new Image()); late.src = urls[0];"
                "window.odd = watch(new Image()); odd.src = URL.createObjectURL({ size: 3 });");
    // The untyped blob becomes an application/octet-stream data URL. The revoked URL and the
    // non-blob's URL stay as blob URLs. The non-blob object still takes the next number, 3. On the
    // next frame, each of the three images fires only error.
    EXPECT_EQ(session.value("[other.src, late.src, odd.src]"),
              R"(["data:application/octet-stream;base64,dGV4dA==","blob:qz/1","blob:qz/3"])");
    session.frame();
    EXPECT_EQ(session.value("events"), R"(["error","error","error"])");
}

}  // namespace
}  // namespace qz

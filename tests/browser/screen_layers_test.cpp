// The layer list that __layers writes into QZN.layers: the visible 2D
// canvases that are children of the body, in document order, with their
// rectangles in CSS pixels and their opacity.

#include <gtest/gtest.h>

#include "browser_session.h"

namespace qz {
namespace {

using test::BrowserSession;

TEST(ScreenLayerList, ListsVisibleBodyCanvasesInDocumentOrder) {
    BrowserSession session;
    ASSERT_TRUE(session.ok());
    session.run(R"(
        const add = (style, parent) => {
          const c = document.createElement('canvas');
          c.width = 40; c.height = 30;
          Object.assign(c.style, style);
          (parent || document.body).appendChild(c);
          return c;
        };
        window.shown = add({ left: '10px', top: '20px', width: '80px', height: '60px' });
        add({ display: 'none' });
        add({ visibility: 'hidden' });
        const panel = document.createElement('div');
        document.body.appendChild(panel);
        add({}, panel);
        window.veiled = add({ opacity: '0.5' });
        add({ opacity: '50%' });
        const empty = add({});
        empty.width = 0;
        add({}).hidden = true;
        add({})._is3d = true;
        document.createElement('canvas');
        __layers();
    )");
    // The panel makes the page UI: its layer comes last.
    EXPECT_EQ(session.value("QZN.layers[0]"), "4");
    EXPECT_EQ(session.value("Array.from(QZN.layers.slice(1, 19)).map((v) => Math.round(v * 100) / 100)"),
              session.value("[shown._id, 10, 20, 80, 60, 1, veiled._id, 0, 0, 40, 30, 0.5, veiled._id + 1, 0, 0, 40, 30, 1]"));
    EXPECT_EQ(session.value("Array.from(QZN.layers.slice(20, 25)).join(',')"),
              session.value("[0, 0, innerWidth, innerHeight, 1].join(',')"));
}

TEST(ScreenLayerList, NoCanvasesListNoLayers) {
    BrowserSession session;
    ASSERT_TRUE(session.ok());
    session.run("QZN.layers[0] = 5; __layers();");
    EXPECT_EQ(session.value("QZN.layers[0]"), "0");
}

}  // namespace
}  // namespace qz

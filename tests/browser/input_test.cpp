// The shell's __input calls as page events: which element is the target,
// the path up to the window, the fields of each kind of event, pointer
// capture and lock, focus for keys, and the touch events after finger
// pointers.

#include <gtest/gtest.h>

#include "browser_session.h"

namespace qz {
namespace {

using test::BrowserSession;
using test::expect_values;

// A page with a panel holding a button and an input, and two game
// canvases; every node logs the events it hears as "name:type", and the
// shell's calls are made through __input directly.
constexpr const char* page = R"(
    window.heard = [];
    window.locks = [];
    QZN.pointerLock = (on) => locks.push(on);
    const make = (tag, id, parent) => {
      const node = document.createElement(tag);
      node.id = id;
      parent.appendChild(node);
      return node;
    };
    window.panel = make('div', 'panel', document.body);
    window.button = make('button', 'button', panel);
    window.field = make('input', 'field', panel);
    window.lower = make('canvas', 'lower', document.body);
    window.upper = make('canvas', 'upper', document.body);
    const named = [[panel, 'panel'], [button, 'button'], [field, 'field'], [lower, 'lower'], [upper, 'upper'],
                   [document.body, 'body'], [document, 'document'], [__win, 'window']];
    const types = ['keydown', 'keyup', 'pointerdown', 'pointermove', 'pointerup', 'pointercancel', 'mousedown',
                   'mousemove', 'mouseup', 'click', 'wheel', 'touchstart', 'touchmove', 'touchend',
                   'touchcancel', 'pointerlockchange'];
    for (const [node, name] of named) {
      for (const type of types) node.addEventListener(type, (e) => heard.push(name + ':' + type));
    }
    window.nameOf = (node) => (named.find((entry) => entry[0] === node) || [null, String(node)])[1];
    window.last = {};
    for (const type of types) addEventListener(type, (e) => { last[type] = e; });
    window.hear = () => { const all = heard.slice(); heard.length = 0; return all; };
)";

// Each test gets a fresh session with the logging page loaded. The helpers call __input with
// positional arguments: type, code, key text, x, y, button, buttons, then movement, pointer id,
// pointer type and primary flag, as the calls below show.
class InputDispatch : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(session.ok());
        session.run(page);
    }
    // One pointer call of the shell at (x, y).
    void pointer(const char* type, double x = 10, double y = 20, double button = 0, double buttons = 0) {
        // Movement, pointer id and pointer type are left out here. The explicit call with pid 0
        // below shows that such a pointer reports pointerId 1, the mouse.
        session.call("__input", {std::string(type), std::string(), std::string(), x, y, button, buttons});
    }
    void finger(const char* type, double pid, double x, double y, double prim) {
        // Buttons is 1 while the finger is down and 0 on pointerup. prim is passed as 1 or 0 and
        // becomes isPrimary.
        session.call("__input", {std::string(type), std::string(), std::string(), x, y, 0.0,
                                 std::string(type) == "pointerup" ? 0.0 : 1.0, 0.0, 0.0, pid, std::string("touch"),
                                 prim});
    }
    void key(const char* type, const char* code, const char* key_text, double modifiers = 0) {
        // modifiers is a bit set. The key test below shows that 3 sets shiftKey and ctrlKey, while
        // 12 sets altKey and metaKey.
        session.call("__input",
                     {std::string(type), std::string(code), std::string(key_text), 0.0, 0.0, 0.0, modifiers});
    }
    // Returns the log and empties it, so each check sees only the events since the last call.
    std::string heard() { return session.value("hear()"); }

    BrowserSession session;
};

TEST_F(InputDispatch, PointerTargetsFollowLockCaptureHitAndTopCanvasInThatOrder) {
    // No page UI under the pointer: the last shown canvas.
    pointer("pointerdown");
    EXPECT_EQ(session.value("nameOf(last.pointerdown.target)"), R"("upper")");
    // With upper hidden, the fallback moves to lower, the earlier shown canvas in document order.
    session.run("upper.style.display = 'none'");
    pointer("pointerdown");
    EXPECT_EQ(session.value("nameOf(last.pointerdown.target)"), R"("lower")");
    // A canvas inside a hidden ancestor still counts; its own display decides.
    session.run(
        "lower.style.display = 'none'; panel.style.display = 'none';"
        "window.inner = document.createElement('canvas'); panel.appendChild(inner);");
    pointer("pointerdown");
    EXPECT_EQ(session.value("last.pointerdown.target === inner"), "true");
    // Removing inner while both body canvases are hidden leaves no canvas, so the target falls
    // back to the body.
    session.run("inner.remove()");
    heard();
    pointer("pointerdown");
    EXPECT_EQ(session.value("nameOf(last.pointerdown.target)"), R"("body")");
    EXPECT_EQ(heard(), R"(["document:pointerdown","window:pointerdown"])") << "the body's own listeners are skipped";

    // The page UI under the pointer comes before the canvases.
    session.run("upper.style.display = ''; window.__domHit = (x, y) => (x < 100 ? button : null)");
    pointer("pointermove", 50, 5);
    pointer("pointermove", 150, 5);
    EXPECT_EQ(heard(),
              R"(["button:pointermove","panel:pointermove","body:pointermove","document:pointermove","window:pointermove","upper:pointermove","body:pointermove","document:pointermove","window:pointermove"])");

    // A capture holds pointer events only, up to and including the pointerup.
    session.run("upper.setPointerCapture(1)");
    EXPECT_EQ(session.value("[upper.hasPointerCapture(1), button.hasPointerCapture(1)]"), "[true,false]");
    pointer("pointermove", 50, 5);
    pointer("mousemove", 50, 5);
    pointer("pointerup", 50, 5);
    pointer("pointermove", 50, 5);
    EXPECT_EQ(session.value("hear().filter((h) => /^(upper|button):/.test(h))"),
              R"(["upper:pointermove","button:mousemove","upper:pointerup","button:pointermove"])");
    EXPECT_EQ(session.value("upper.hasPointerCapture(1)"), "false");
    // Only the holder releases; a pid of 0 is the mouse, pointer 1.
    session.run("upper.setPointerCapture(1); button.releasePointerCapture(1)");
    session.call("__input", {std::string("pointermove"), std::string(), std::string(), 50.0, 5.0, 0.0, 0.0, 0.0,
                             0.0, 0.0});
    EXPECT_EQ(session.value("[nameOf(last.pointermove.target), last.pointermove.pointerId]"), R"(["upper",1])");
    session.run("upper.releasePointerCapture(1)");
    EXPECT_EQ(session.value("upper.hasPointerCapture(1)"), "false");
    heard();

    // The lock holder takes every pointer and mouse event, over capture and hit.
    session.run("field.setPointerCapture(1); lower.requestPointerLock()");
    for (const char* type : {"pointermove", "mousemove", "pointerdown", "click", "wheel"}) pointer(type, 50, 5);
    EXPECT_EQ(session.value("hear().filter((h) => !/^(body|document|window):/.test(h))"),
              R"(["lower:pointermove","lower:mousemove","lower:pointerdown","lower:click","lower:wheel"])");
}

TEST_F(InputDispatch, EventsBubbleToTheWindowUntilStopped) {
    session.run("window.__domHit = () => button");
    pointer("pointerdown");
    EXPECT_EQ(heard(),
              R"(["button:pointerdown","panel:pointerdown","body:pointerdown","document:pointerdown","window:pointerdown"])");
    session.run(
        "window.seen = [];"
        "document.addEventListener('pointerdown', (e) => seen.push([nameOf(e.currentTarget), nameOf(e.target)]));"
        "button.addEventListener('pointerdown', (e) => e.preventDefault());"
        "panel.addEventListener('pointerdown', (e) => seen.push(e.defaultPrevented));");
    pointer("pointerdown");
    // panel's listener runs before document's on the way up, so its defaultPrevented entry comes
    // first.
    EXPECT_EQ(session.value("seen"), R"([true,["document","button"]])") << "preventDefault does not stop it";
    // Five entries mean every node from button to the window still heard the event after
    // preventDefault.
    EXPECT_EQ(session.value("hear().length"), "5");
    session.run("button.addEventListener('mousedown', (e) => e.stopPropagation())");
    pointer("mousedown");
    // button's own logging listener was added before the stopping one, so button still logs. Every
    // node above it is skipped.
    EXPECT_EQ(heard(), R"(["button:mousedown"])");
    // Handler properties run after the listeners of each node.
    session.run("panel.onclick = () => heard.push('panel:onclick')");
    pointer("click");
    // The order shows panel.onclick running after panel's own listeners and before the event moves
    // on to body.
    EXPECT_EQ(heard(), R"(["button:click","panel:click","panel:onclick","body:click","document:click","window:click"])");
}

TEST_F(InputDispatch, PointerEventsCarryTheirFields) {
    // The arguments after x 12.5 and y 30 set buttons 1, movementX 3 and movementY -4. Client,
    // page, offset and screen coordinates all take the same values.
    session.call("__input", {std::string("pointermove"), std::string(), std::string(), 12.5, 30.0, 0.0, 1.0, 3.0,
                             -4.0});
    // With a button held, a mouse pointer reports width and height 1 and pressure 0.5. shiftKey is
    // null because pointer calls carry no modifier argument.
    expect_values(session,
                  {
                      {"(({clientX, pageX, offsetX, screenX, clientY, pageY, offsetY, screenY}) => "
                       "[clientX, pageX, offsetX, screenX, clientY, pageY, offsetY, screenY])(last.pointermove)",
                       "[12.5,12.5,12.5,12.5,30,30,30,30]"},
                      {"(({button, buttons, pointerId, pointerType, isPrimary, width, height, pressure}) => "
                       "[button, buttons, pointerId, pointerType, isPrimary, width, height, pressure])(last.pointermove)",
                       R"([0,1,1,"mouse",true,1,1,0.5])"},
                      {"(({movementX, movementY, deltaX, deltaY, deltaMode, bubbles}) => "
                       "[movementX, movementY, deltaX, deltaY, deltaMode, bubbles])(last.pointermove)",
                       "[3,-4,0,0,0,true]"},
                      {"[last.pointermove.shiftKey, last.pointermove.type]", R"([null,"pointermove"])"},
                  });
    // The last argument, 40, becomes both deltaY and movementY of the wheel. deltaX and movementX
    // take the 0 before it.
    session.call("__input", {std::string("wheel"), std::string(), std::string(), 1.0, 2.0, 0.0, 0.0, 0.0, 40.0});
    // The mouseup has buttons 0, so pressure is 0. button 2 is passed straight through.
    pointer("mouseup", 1, 2, 2, 0);
    expect_values(session, {
                               {"[last.wheel.deltaX, last.wheel.deltaY, last.wheel.movementX, last.wheel.movementY]",
                                "[0,40,0,40]"},
                               {"[last.mouseup.button, last.mouseup.pressure, last.mouseup.movementX]", "[2,0,0]"},
                           });
}

TEST_F(InputDispatch, KeysGoToTheFocusedElementThenTheDocumentAndTheWindow) {
    // modifiers 3 sets shiftKey and ctrlKey. With nothing focused the target is the body, but only
    // document and window hear the event, as with pointers that miss everything.
    key("keydown", "KeyA", "a", 3);
    EXPECT_EQ(heard(), R"(["document:keydown","window:keydown"])");
    expect_values(session,
                  {
                      {"nameOf(last.keydown.target)", R"("body")"},
                      {"(({code, key, repeat, shiftKey, ctrlKey, altKey, metaKey, bubbles}) => "
                       "[code, key, repeat, shiftKey, ctrlKey, altKey, metaKey, bubbles])(last.keydown)",
                       R"(["KeyA","a",false,true,true,false,false,true])"},
                  });
    // modifiers 12 sets altKey and metaKey and leaves shiftKey false.
    key("keyup", "MetaLeft", "Super", 12);
    EXPECT_EQ(session.value("[last.keyup.altKey, last.keyup.metaKey, last.keyup.shiftKey]"), "[true,true,false]");
    heard();

    // The focused element alone, not its ancestors.
    session.run("field.focus()");
    // The focused input is the first node on the path. Its parent panel and the body are skipped.
    key("keydown", "KeyB", "b");
    EXPECT_EQ(heard(), R"(["field:keydown","document:keydown","window:keydown"])");
    session.run("field.addEventListener('keydown', (e) => e.stopPropagation())");
    key("keydown", "KeyB", "b");
    // A stop at the focused element keeps the key from reaching document and window.
    EXPECT_EQ(heard(), R"(["field:keydown"])");
    session.run("field.blur()");
    key("keydown", "KeyC", "c");
    EXPECT_EQ(heard(), R"(["document:keydown","window:keydown"])");
}

TEST_F(InputDispatch, EscapeLeavesThePointerLockUnseen) {
    key("keydown", "Escape", "Escape");
    EXPECT_EQ(heard(), R"(["document:keydown","window:keydown"])") << "no lock: an ordinary key";
    // Requesting the lock fires pointerlockchange on the document only; the window does not hear
    // it.
    session.run("upper.requestPointerLock()");
    EXPECT_EQ(heard(), R"(["document:pointerlockchange"])");
    // Under the lock, the Escape keydown releases the lock and is not dispatched. Its keyup is
    // delivered normally. locks shows QZN.pointerLock called with true, then false.
    key("keydown", "Escape", "Escape");
    key("keyup", "Escape", "Escape");
    EXPECT_EQ(heard(), R"(["document:pointerlockchange","document:keyup","window:keyup"])");
    expect_values(session, {{"document.pointerLockElement", "null"}, {"locks", "[true,false]"}});
    pointer("pointerdown");
    // With the lock gone, a pointer that hits nothing targets the top shown canvas again.
    EXPECT_EQ(session.value("heard[0]"), R"("upper:pointerdown")") << "the game canvas again, by its place";
}

TEST_F(InputDispatch, FingerPointersAreFollowedByTouchEvents) {
    session.run("window.__domHit = (x) => (x < 100 ? button : null)");
    // The finger at x 50 hits button. Its pointerdown is followed by a touchstart on the same
    // target.
    finger("pointerdown", 2, 50, 5, 1);
    EXPECT_EQ(session.value("hear().filter((h) => /^(button|upper):/.test(h))"),
              R"(["button:pointerdown","button:touchstart"])");
    // A touch pointer reports width and height 20. Its touch has radius 10 on each axis and force
    // 1, and identifier equals the pointer id.
    expect_values(session,
                  {
                      {"[last.pointerdown.pointerType, last.pointerdown.isPrimary, last.pointerdown.width, "
                       "last.pointerdown.height, last.pointerdown.pointerId]",
                       R"(["touch",true,20,20,2])"},
                      {"(({identifier, clientX, clientY, pageX, pageY, screenX, screenY, force, radiusX, radiusY}) => "
                       "[identifier, clientX, clientY, pageX, pageY, screenX, screenY, force, radiusX, radiusY])"
                       "(last.touchstart.changedTouches[0])",
                       "[2,50,5,50,5,50,5,1,10,10]"},
                      {"[last.touchstart.bubbles, last.touchstart.cancelable]", "[true,true]"},
                  });

    // A second finger on a canvas; the first moves off the button, and its
    // touches still target the button it first touched.
    finger("pointerdown", 3, 150, 5, 0);
    finger("pointermove", 2, 160, 6, 1);
    EXPECT_EQ(session.value("hear().filter((h) => /^(button|upper):/.test(h))"),
              R"(["upper:pointerdown","upper:touchstart","upper:pointermove","button:touchmove"])");
    // touches lists both fingers. targetTouches holds only those whose touch target is the event's
    // target, here finger 2 on button.
    expect_values(session, {
                               {"last.pointerdown.isPrimary", "false"},
                               {"last.touchmove.touches.map((t) => t.identifier)", "[2,3]"},
                               {"last.touchmove.targetTouches.map((t) => t.identifier)", "[2]"},
                               {"[last.touchmove.changedTouches[0].clientX, nameOf(last.touchmove.target)]",
                                R"([160,"button"])"},
                           });

    // Stopping the pointer event leaves the touch event alone.
    session.run("upper.addEventListener('pointerup', (e) => e.stopPropagation())");
    // Stopping pointerup at upper does not stop the touchend, which still bubbles from button to
    // the window.
    finger("pointerup", 2, 160, 6, 1);
    EXPECT_EQ(session.value("hear().filter((h) => /:(pointerup|touchend)$/.test(h))"),
              R"(["upper:pointerup","button:touchend","panel:touchend","body:touchend","document:touchend","window:touchend"])");
    // The lifted finger leaves touches and appears only in changedTouches. No finger remains on
    // button, so targetTouches is empty.
    expect_values(session, {
                               {"last.touchend.touches.map((t) => t.identifier)", "[3]"},
                               {"last.touchend.changedTouches.map((t) => t.identifier)", "[2]"},
                               {"last.touchend.targetTouches.length", "0"},
                           });
    // Cancelling the last finger leaves touches empty and reports it in changedTouches.
    finger("pointercancel", 3, 150, 5, 0);
    expect_values(session, {{"[last.touchcancel.touches.length, last.touchcancel.changedTouches[0].identifier]",
                             "[0,3]"}});
    // Mouse pointers and non-pointer types make no touch events.
    heard();
    // Touch events follow only pointer-type calls with type touch. A mousedown given type touch,
    // and a pointerdown with no type, make none.
    session.call("__input", {std::string("mousedown"), std::string(), std::string(), 1.0, 1.0, 0.0, 1.0, 0.0, 0.0,
                             4.0, std::string("touch"), 1.0});
    pointer("pointerdown", 1, 1, 0, 1);
    EXPECT_EQ(session.value("hear().filter((h) => /touch/.test(h))"), "[]");
}

}  // namespace
}  // namespace qz

// The minimal Web interfaces: Base64, text codecs, blobs, URL parsing,
// random values, cloning, idle callbacks, headers and the inert rest.

#include <gtest/gtest.h>

#include "browser_session.h"

namespace qz {
namespace {

using test::BrowserSession;
using test::SessionOptions;
using test::expect_values;

// atob skips white space and any character outside the Base64 alphabet and accepts a missing '='
// padding, so all four spellings give "hello". btoa pads to four characters: one byte gives two
// characters and '==', two bytes three and '=', three bytes four. A code unit above 255, such as
// U+0100, has no byte, so btoa throws InvalidCharacterError.
TEST(Base64, DecodesLeniently) {
    BrowserSession session;
    ASSERT_TRUE(session.ok());
    expect_values(session, {
                               {"atob('aGVsbG8=')", R"("hello")"},
                               {"atob(' aGVs\\nbG8 ')", R"("hello")"},
                               {"atob('aGV*sb!G8')", R"("hello")"},
                               {"atob('aGVsbG8')", R"("hello")"},
                               {"atob('')", R"("")"},
                               {"[...atob('/wCA')].map((c) => c.charCodeAt(0))", "[255,0,128]"},
                               {"btoa('hello')", R"("aGVsbG8=")"},
                               {"btoa('')", R"("")"},
                               {"btoa('a')", R"("YQ==")"},
                               {"btoa('ab')", R"("YWI=")"},
                               {"btoa('abc')", R"("YWJj")"},
                               {"btoa('\\xff\\xfe\\x00\\x80')", R"("//4AgA==")"},
                               {"(() => { try { btoa('\\u0100'); } catch (e) { return e.name; } })()",
                                R"("InvalidCharacterError")"},
                           });
    // Long texts go through in chunks and come back whole.
    EXPECT_EQ(session.value("(() => { let s = ''; for (let i = 0; i < 100000; i++) s += String.fromCharCode(i % 256);"
                            " const back = atob(btoa(s)); return [back.length, back === s]; })()"),
              "[100000,true]");
}

// Encoding writes one to four bytes per code point: 'a' one, 'é' two, '€' three, the emoji (a
// surrogate pair in the string) four. The decoder reads an ArrayBuffer, only the window of a
// DataView (bytes 1 and 2 here), or any typed array as raw bytes, so Uint16Array [0x6968] gives
// 'hi' on a little-endian host. Any label reports utf-8. The cut 0xe2 0x82 traces as (0x2 << 12) |
// (0x2 << 6) | 0 = 8320. null encodes to no bytes, and a lone surrogate, high or low, throws
// TypeError.
TEST(TextCodecs, AreUtf8BothWays) {
    BrowserSession session;
    ASSERT_TRUE(session.ok());
    expect_values(
        session,
        {
            {"Array.from(new TextEncoder().encode('aé€😀'))", "[97,195,169,226,130,172,240,159,152,128]"},
            {"new TextDecoder('utf-8').decode(new TextEncoder().encode('Ира «ёж» 😀'))", R"("Ира «ёж» 😀")"},
            {"new TextDecoder().decode(new Uint8Array([104, 105]).buffer)", R"("hi")"},
            {"new TextDecoder().decode(new DataView(new Uint8Array([0, 104, 105, 0]).buffer, 1, 2))", R"("hi")"},
            {"new TextDecoder().decode(new Uint16Array([0x6968]))", R"("hi")"},
            {"new TextDecoder().decode()", R"("")"},
            {"new TextDecoder('latin1').encoding", R"("utf-8")"},
            // Without validation: missing continuation bytes at the end count as 0.
            {"new TextDecoder().decode(new Uint8Array([0xe2, 0x82])).charCodeAt(0)", "8320"},
            {"Array.from(new TextEncoder().encode(null))", "[]"},
            {"(() => { try { new TextEncoder().encode('a\\ud800b'); return 'no error'; } catch (e) { return e.name; } "
             "})()",
             R"("TypeError")"},
            {"(() => { try { new TextEncoder().encode('\\udc00'); return 'no error'; } catch (e) { return e.name; } })()",
             R"("TypeError")"},
        });
}

// before_dom runs before the interfaces are installed: the atob already there is left alone, the
// TextDecoder without decode is kept but given a working decode, and the existing AbortController
// stays, as its own flag shows.
TEST(TextCodecs, ThatExistAlreadyAreKeptAndCompleted) {
    SessionOptions options;
    options.before_dom =
        "globalThis.atob = () => 'own atob';"
        "globalThis.TextDecoder = function () {};"
        "globalThis.AbortController = function () { this.own = true; };";
    BrowserSession session(options);
    ASSERT_TRUE(session.ok());
    expect_values(session, {
                               {"atob('aGk=')", R"("own atob")"},
                               {"new TextDecoder().decode(new Uint8Array([104, 105]))", R"("hi")"},
                               {"new AbortController().own", "true"},
                           });
}

// Parts join in order as bytes: 'ab' gives 97,98, the Uint8Array 1,2, the Uint16Array buffer 3,4
// on a little-endian host, the DataView its single byte 5, and the inner blob the UTF-8 bytes of
// 'é'; 42 and null add nothing, so the size is 9.
TEST(Blobs, JoinTheirPartsAsBytes) {
    BrowserSession session;
    ASSERT_TRUE(session.ok());
    session.run(
        "window.inner = new Blob(['é']);"
        "window.blob = new Blob(['ab', new Uint8Array([1, 2]), new Uint16Array([0x0403]).buffer,"
        "  new DataView(new Uint8Array([9, 5, 9]).buffer, 1, 1), inner, 42, null], { type: 'text/x-test' });"
        "blob.arrayBuffer().then((b) => { window.bytes = Array.from(new Uint8Array(b)); });");
    // arrayBuffer settles through a promise, so bytes exists only after a frame.
    session.frame();
    expect_values(session, {
                               {"[blob.size, blob.type, new Blob().size, new Blob([]).type]", R"([9,"text/x-test",0,""])"},
                               {"bytes", "[97,98,1,2,3,4,5,195,169]"},
                               {"blob._data()", R"("data:text/x-test;base64,YWIBAgMEBcOp")"},
                               {"new Blob(['hi'])._data()", R"("data:application/octet-stream;base64,aGk=")"},
                           });
}

TEST(Urls, AreSplitIntoTheirParts) {
    BrowserSession session;
    ASSERT_TRUE(session.ok());
    // One helper reads the same eight properties so each case compares a single JSON array.
    const char* parts = "(u) => [u.href, u.protocol, u.host, u.hostname, u.pathname, u.search, u.hash, u.origin]";
    session.run(std::string("window.parts = ") + parts);
    // A relative path replaces the base's last segment, so 'a/b.png' against /games/x.html gives
    // /games/a/b.png, and a bare host gets the path '/'. about: and blob: URLs have no host, an
    // origin of "null", and keep what follows the scheme as their pathname.
    expect_values(
        session,
        {
            {"parts(new URL('a/b.png', 'http://example.org:8080/games/x.html'))",
             R"(["http://example.org:8080/games/a/b.png","http:","example.org:8080","example.org:8080","/games/a/b.png","","","http://example.org:8080"])"},
            {"parts(new URL('https://x.org/p/q?x=1&y=a%20b#top'))",
             R"(["https://x.org/p/q?x=1&y=a%20b#top","https:","x.org","x.org","/p/q","?x=1&y=a%20b","#top","https://x.org"])"},
            {"parts(new URL('http://h'))", R"(["http://h","http:","h","h","/","","","http://h"])"},
            {"parts(new URL('about:srcdoc'))", R"(["about:srcdoc","about:","","","srcdoc","","","null"])"},
            {"parts(new URL('blob:qz/3'))", R"(["blob:qz/3","blob:","","","qz/3","","","null"])"},
            // Dot segments stay; a URL with a scheme ignores the base.
            {"new URL('../up.png', 'http://h/g/x.html').href", R"("http://h/g/../up.png")"},
            {"new URL('data:image/png;base64,AA', 'http://h/g/').href", R"("data:image/png;base64,AA")"},
            {"String(new URL('x', 'http://h/a/b'))", R"("http://h/a/x")"},
        });
}

TEST(Urls, HaveSearchParameters) {
    BrowserSession session;
    ASSERT_TRUE(session.ok());
    // The query holds a repeated name (level), a name without '=' (flag), an empty pair between
    // two '&' and an escape that is not valid UTF-8 (bad).
    session.run("window.u = new URL('http://h/p?level=3&name=%D0%98%D1%80%D0%B0&flag&&bad=%E0%A4&level=9');");
    // get answers the first value for a name, the empty text for a name without '=', and an
    // undecodable escape as written. forEach skips the empty pair and shows level only once. set
    // changes what get answers but leaves u.search as parsed.
    expect_values(session, {
                               {"u.searchParams.get('level')", R"("3")"},
                               {"u.searchParams.get('name')", R"("Ира")"},
                               {"[u.searchParams.get('flag'), u.searchParams.has('flag')]", R"(["",true])"},
                               {"u.searchParams.get('bad')", R"("%E0%A4")"},
                               {"[u.searchParams.get('none'), u.searchParams.has('none')]", "[null,false]"},
                               {"(() => { const seen = []; u.searchParams.forEach((v, n) => seen.push(n + '=' + v));"
                                " return seen; })()",
                                R"(["level=3","name=Ира","flag=","bad=%E0%A4"])"},
                               {"(u.searchParams.set('level', 4), [u.searchParams.get('level'), u.search])",
                                R"(["4","?level=3&name=%D0%98%D1%80%D0%B0&flag&&bad=%E0%A4&level=9"])"},
                           });
}

// getRandomValues fills the array in place and returns it; even in a Uint32Array each value is a
// whole number from 0 to 255, and more than 50 distinct values out of 256 shows they vary.
// randomUUID gives a version 4 layout and differs between calls.
TEST(SmallInterfaces, BehaveAsTheGamesExpect) {
    BrowserSession session;
    ASSERT_TRUE(session.ok());
    // Headers lower-cases names, so lookups ignore case; a header set to '' is present for has
    // while get answers null; numbers become text; forEach passes value then name in insertion
    // order. Request keeps its URL as given and defaults to GET. The observers accept any call and
    // never run their callbacks here, and Worker is absent.
    expect_values(
        session,
        {
            {"(() => { const a = new Uint32Array(256); const same = crypto.getRandomValues(a) === a;"
             " return [same, a.every((v) => v >= 0 && v <= 255 && v === Math.floor(v)), new Set(a).size > 50]; })()",
             "[true,true,true]"},
            {"/^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/.test(crypto.randomUUID())",
             "true"},
            {"crypto.randomUUID() === crypto.randomUUID()", "false"},
            {"structuredClone(undefined)", "undefined"},
            {"(() => { const o = { a: [1, { b: 2 }] }; const c = structuredClone(o); return [c, c !== o, c.a !== o.a]; "
             "})()",
             R"([{"a":[1,{"b":2}]},true,true])"},
            {"(() => { const h = new Headers({ 'Content-Type': 'text/plain', Empty: '', N: 5 });"
             " h.append('X-A', 'b'); const seen = []; h.forEach((v, n) => seen.push([v, n]));"
             " return [h.get('content-type'), h.get('CONTENT-TYPE'), h.get('empty'), h.has('empty'), h.get('none'),"
             " h.get('n'), seen]; })()",
             R"(["text/plain","text/plain",null,true,null,"5",[["text/plain","content-type"],["","empty"],["5","n"],["b","x-a"]]])"},
            {"(() => { const r = new Request('/api', { headers: { A: 1 } });"
             " return [r.url, r.method, r.headers.get('a'), new Request('x', { method: 'POST' }).method]; })()",
             R"(["/api","GET","1","POST"])"},
            {"(() => { const o = new ResizeObserver(() => { throw 1; }); o.observe(document.body); o.unobserve();"
             " o.disconnect(); new IntersectionObserver().observe(); new MutationObserver().disconnect();"
             " return 'inert'; })()",
             R"("inert")"},
            {"(() => { const x = new XMLHttpRequest(); x.open('GET', 'a.json'); x.onload = () => {}; x.send();"
             " return typeof x; })()",
             R"("function")"},
            {"[typeof Worker, typeof fetch, typeof FontFace]", R"(["undefined","function","function"])"},
            {"(() => { const c = new AbortController(); const seen = []; c.signal.onabort = (e) => seen.push(e.type);"
             " c.signal.throwIfAborted(); c.abort('why'); return [c.signal.aborted, c.signal.reason, seen]; })()",
             R"([true,"why",["abort"]])"},
            {"new AbortController().signal.aborted", "false"},
        });
}

TEST(SmallInterfaces, ThatAnswerLaterDoSoInTheNextFrames) {
    BrowserSession session;
    ASSERT_TRUE(session.ok());
    // The fetch is rejected with a fixed message, the FontFace load resolves with the face itself,
    // and the second idle callback is cancelled before it can run.
    session.run(
        "window.seen = [];"
        "fetch('level.json').then(() => seen.push('fetched'), (e) => seen.push(e.message));"
        "const face = new FontFace('Game', 'url(a.woff)'); face.load().then((f) => seen.push(f === face));"
        "requestIdleCallback((d) => seen.push(['idle', d.didTimeout, d.timeRemaining()]));"
        "cancelIdleCallback(requestIdleCallback(() => seen.push('cancelled idle ran')));");
    // Promises settle once the calling script is done; the idle timer waits.
    EXPECT_EQ(session.value("seen"), R"(["нет сети в игре",true])");
    session.frame();  // its 1 ms is not due yet at time 0
    // Only the two promise results are there after the first frame.
    EXPECT_EQ(session.value("seen.length"), "2");
    session.frame();
    // The second frame runs the idle callback with didTimeout false and 5 ms remaining; the
    // cancelled one never adds its entry.
    EXPECT_EQ(session.value("seen"), R"(["нет сети в игре",true,["idle",false,5]])");
}

}  // namespace
}  // namespace qz

/*
 * Builds animated canvas programs for tests. A CanvasProgram holds a screen canvas size and two
 * callbacks: given a frame number, they return the JSON batch for the screen canvas and the
 * batches for the fixed source canvases it draws from. The helpers in programs assemble commands
 * as text: op joins a name with arguments that are already encoded, str quotes, num prints three
 * decimals and batch wraps a list. table() lists hand-written programs, generated_program() rolls
 * a repeatable scene from a seed with Dice, and canvas_programs() joins both.
 * render_program_frame() sends one frame's batches to a NativeState in the program's order.
 */
#pragma once
// Animated canvas programs: for each frame, the batch a game would send for
// one screen canvas (and for the canvases it draws from). The incremental
// redraw and the GPU heads-up display are checked against a full CPU
// redraw of the same frames.

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "canvas/canvas_images.h"
#include "canvas/canvas_runner.h"
#include "canvas/native_state.h"

namespace qz::test {

// The source canvases a program draws from, with their ids.
inline constexpr uint32_t sprite_canvas = 50;  // 16 × 16, a yellow disc in a blue ring
inline constexpr uint32_t sheet_canvas = 51;   // 32 × 16, redrawn now and then
inline constexpr uint32_t tile_canvas = 52;    // 64 × 64, one colour

// Size of a source canvas. render_program_frame looks a source id up here to get the width and
// height to render its batch at, so each id that a program's sources return needs an entry.
struct SourceCanvas {
    uint32_t id;
    uint32_t width;
    uint32_t height;
};
// The three entries match the ids above. An id returned by a program's sources that has no entry
// here is never rendered.
inline constexpr SourceCanvas source_canvases[] = {{sprite_canvas, 16, 16}, {sheet_canvas, 32, 16}, {tile_canvas, 64, 64}};

// Built by aggregate initialisation in member order, so a row such as {name, 200, 60, frame,
// sources, true, false, true, 2} sets sources_follow to true and shown_scale to 2. Trailing
// members left out keep their defaults.
struct CanvasProgram {
    std::string name;
    // Size of the screen canvas in pixels, passed to render_canvas with every frame batch.
    uint32_t width;
    uint32_t height;
    // The screen canvas's batch in a frame (frames count from 0).
    std::function<std::string(int)> frame;
    // Batches of source canvases sent before it in a frame: id and batch
    // (an empty batch is not sent).
    std::function<std::vector<std::pair<uint32_t, std::string>>(int)> sources;
    // Whether the incremental runs must take the partial path in most
    // frames (a program that cannot is there for correctness only).
    bool mostly_partial;
    // Whether the GPU heads-up display may draw it (its batches are simple).
    bool deferrable;
    // Whether the sources' batches come after the screen canvas's in a
    // frame: the game draws a canvas, then changes it.
    bool sources_follow = false;
    // The screen canvas is shown at this many times its size.
    uint32_t shown_scale = 1;
    // The frame after whose batches the game reads the whole screen canvas
    // back (getImageData); -1 for none.
    int read_back_after = -1;
};

namespace programs {

// Formats with exactly three decimals, so num(12.5) gives "12.500" and num(2.0 / 3) gives "0.667".
// Every computed number is rounded to a thousandth before it reaches a batch.
inline std::string num(double value) {
    // snprintf writes at most sizeof text bytes, truncating a longer result rather than running
    // past the buffer.
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", value);
    return text;
}

// A JSON command: the op name and its arguments (already JSON).
inline std::string op(const std::string& name, std::initializer_list<std::string> args = {}) {
    // Arguments are pasted in as they are, not quoted, so strings must come through str and lists
    // or gradients as ready JSON. op("fr", {"1.000", "2.000"}) gives ["fr",1.000,2.000], and
    // op("bp") gives ["bp"]. One argument may hold several comma-separated numbers and still make
    // valid JSON, which under_two_rectangles relies on.
    std::string text = "[\"";
    text.append(name).append("\"");
    for (const std::string& arg : args) text.append(",").append(arg);
    return text.append("]");
}

// Wraps text in double quotes with no escaping. Every caller passes colours, font names, words or
// Base64 text.
inline std::string str(const std::string& text) {
    std::string quoted = "\"";
    return quoted.append(text).append("\"");
}

// A comma goes only before the second and later items: {"a", "b"} gives [a,b], and an empty list
// gives [].
inline std::string batch(const std::vector<std::string>& commands) {
    std::string text = "[";
    for (size_t i = 0; i < commands.size(); ++i) text.append(i ? "," : "").append(commands[i]);
    return text.append("]");
}

// Emits "cr" over the whole w × h canvas from the origin. The inset row of table() writes its own
// "cr" so that it misses the edges.
inline std::string clear(uint32_t w, uint32_t h) { return op("cr", {"0", "0", num(w), num(h)}); }

inline std::string fill_rect(double x, double y, double w, double h) {
    return op("fr", {num(x), num(y), num(w), num(h)});
}

// The source rectangle always starts at 0,0, so sw × sh takes the top-left part of the source
// canvas. Every call here passes the whole source. A dw × dh that differs from sw × sh scales the
// image.
inline std::string draw_image(uint32_t source, double sw, double sh, double dx, double dy, double dw, double dh) {
    return op("di", {std::to_string(source), "0", "0", num(sw), num(sh), num(dx), num(dy), num(dw), num(dh)});
}

// Only frame 0 sends the sprite canvas's batch. Later frames send nothing for it, so the sprite
// canvas is drawn once.
inline std::vector<std::pair<uint32_t, std::string>> sprite_sources(int frame) {
    if (frame != 0) return {};
    // Two full arcs (6.2832) about the 16 × 16 canvas's centre (8, 8). The radius 7.5 arc is
    // filled first, then the radius 5 arc is filled over it in the second colour.
    return {{sprite_canvas, batch({op("fs", {str("#2050ff")}), op("bp"), op("a", {"8", "8", "7.5", "0", "6.2832", "false"}),
                                   op("f", {str("nonzero")}), op("fs", {str("#ffd000")}), op("bp"),
                                   op("a", {"8", "8", "5", "0", "6.2832", "false"}), op("f", {str("nonzero")})})}};
}

// Static panels under everything, as HUDs have.
inline void add_panels(std::vector<std::string>& out, uint32_t w) {
    // The panel is inset by 4 on each side: with w = 160 it spans x 4 to 156 and y 4 to 32. w -
    // 8.0 is computed in double, so an unsigned w below 8 gives a negative width rather than
    // wrapping round.
    out.push_back(op("fs", {str("rgba(20,30,60,0.8)")}));
    out.push_back(fill_rect(4, 4, w - 8.0, 28));
    out.push_back(op("ss", {str("#8090ff")}));
    out.push_back(op("lw", {"2"}));
    // The "sr" outlines the same rectangle the fill covered, using the line width of 2 set just
    // before it.
    out.push_back(op("sr", {"4", "4", num(w - 8.0), "28"}));
}

// Builds the hand-written programs in a fixed order. Each row gives name, width, height, frame
// callback, sources callback, mostly_partial and deferrable, and a few rows also set
// sources_follow and shown_scale. Most frame callbacks change only small parts of the batch from
// one frame to the next.
inline std::vector<CanvasProgram> table() {
    std::vector<CanvasProgram> list;
    // Shared by rows without source canvases. The empty list means render_program_frame renders
    // nothing besides the screen batch.
    const auto no_sources = [](int) { return std::vector<std::pair<uint32_t, std::string>>{}; };

    list.push_back({"moving sprites", 160, 200,
                    [](int f) {
                        std::vector<std::string> c{clear(160, 200)};
                        add_panels(c, 160);
                        for (int i = 0; i < 5; ++i) {
                            // Only the sprite whose index equals f % 5 is nudged, by f % 4 pixels.
                            // At frame 7, sprite 2 sits at 10 + 56 + 3 = 69 instead of 66, and the
                            // other four stay at their base x.
                            const double x = 10 + i * 28 + (i == f % 5 ? f % 4 : 0);
                            c.push_back(draw_image(sprite_canvas, 16, 16, x, 50 + i * 8, 16, 16));
                        }
                        return batch(c);
                    },
                    sprite_sources, true, true});

    list.push_back({"twinkling stars", 320, 240,
                    [](int f) {
                        std::vector<std::string> c{clear(320, 240)};
                        for (int i = 0; i < 60; ++i) {
                            // Stars whose index has the same remainder mod 13 as the frame dim to
                            // 0.3. At frame 0 these are stars 0, 13, 26, 39 and 52; at frame 1
                            // they are stars 1, 14, 27, 40 and 53.
                            const double alpha = (i % 13 == f % 13) ? 0.3 : 0.9;
                            c.push_back(op("fs", {str(std::string("rgba(255,255,220,") + num(alpha) + ")")}));
                            // Each star's position is fixed: multiples of 37 and 53 wrapped into
                            // 300 × 220, with offsets of 2.5 and 2.25. Each 2 × 2 dot therefore
                            // starts off whole pixels.
                            c.push_back(fill_rect((i * 37) % 300 + 2.5, (i * 53) % 220 + 2.25, 2, 2));
                        }
                        return batch(c);
                    },
                    no_sources, true, true});

    list.push_back({"ticking score", 400, 200,
                    [](int f) {
                        std::vector<std::string> c{clear(400, 200)};
                        add_panels(c, 400);
                        c.push_back(op("ft", {str("16px sans-serif")}));
                        c.push_back(op("fs", {str("#ffffff")}));
                        // The score rises by 7 each frame, so this text changes every frame:
                        // "Score 1000" at frame 0, "Score 1007" at frame 1.
                        c.push_back(op("ftx", {str(std::string("Score ") + std::to_string(1000 + 7 * f)), "12", "24"}));
                        // Only the multiplier at x = 390.5 is drawn after "ta" is set to "right".
                        // "start" is set again before "Lives", and the multiplier's digit cycles
                        // through 0 to 3.
                        c.push_back(op("ta", {str("right")}));
                        c.push_back(op("ftx", {str(std::string("x") + std::to_string(f % 4)), "390.5", "24"}));
                        c.push_back(op("ta", {str("start")}));
                        c.push_back(op("ftx", {str("Lives"), "10.5", "50"}));
                        return batch(c);
                    },
                    no_sources, true, true});

    list.push_back({"minimap under a clip", 160, 160,
                    [](int f) {
                        std::vector<std::string> c{clear(160, 160)};
                        c.push_back(op("fs", {str("#103010")}));
                        c.push_back(fill_rect(90, 90, 64, 64));
                        c.push_back(op("sv"));
                        c.push_back(op("bp"));
                        // The clip is a circle of radius 30.5 about (122, 122), over the dark
                        // square that spans 90 to 154. Dots drawn under it that fall outside the
                        // circle are cut away.
                        c.push_back(op("a", {"122", "122", "30.5", "0", "6.2832", "false"}));
                        c.push_back(op("clip"));
                        for (int i = 0; i < 8; ++i) {
                            c.push_back(op("fs", {str(i % 2 ? "#ff4040" : "#40ff40")}));
                            c.push_back(op("bp"));
                            // Only dot 3 moves, by 2 a frame wrapped into 60: x = 95 + (33 + 2f) %
                            // 60, so at frame 14 it is 95 + 1 = 96. The other dots keep x = 95 +
                            // (11 i) % 60.
                            c.push_back(op("a", {num(95 + (i * 11 + f * (i == 3 ? 2 : 0)) % 60), num(95 + i * 7), "3", "0",
                                                 "6.2832", "false"}));
                            c.push_back(op("f", {str("nonzero")}));
                        }
                        // The "rs" pairs with the earlier "sv", ending the clip before the white
                        // circle outline is drawn.
                        c.push_back(op("rs"));
                        c.push_back(op("ss", {str("#ffffff")}));
                        c.push_back(op("bp"));
                        c.push_back(op("a", {"122", "122", "30.5", "0", "6.2832", "false"}));
                        c.push_back(op("s"));
                        return batch(c);
                    },
                    no_sources, true, true});

    list.push_back({"sprites swapping depth order", 120, 80,
                    [](int f) {
                        std::vector<std::string> c{clear(120, 80)};
                        std::vector<std::string> sprites{fill_rect(20, 20, 30, 30), fill_rect(35, 30, 30, 30),
                                                         fill_rect(40, 25, 30, 30)};
                        const char* colours[] = {"#ff0000", "#00ff00", "#0000ff"};
                        // The order turns every few frames; now and then one
                        // sprite is gone, so the op count changes too.
                        const int turn = (f / 3) % 3;
                        // The drawing order rotates with turn = (f / 3) % 3, and when f % 5 == 4
                        // sprite 1 is skipped. At frame 4, turn is 1, so k = 0 picks sprite 1
                        // (skipped), then sprite 2 and sprite 0: blue, then red over it.
                        for (int k = 0; k < 3; ++k) {
                            const int i = (k + turn) % 3;
                            if (f % 5 == 4 && i == 1) continue;
                            c.push_back(op("fs", {str(colours[i])}));
                            c.push_back(sprites[static_cast<size_t>(i)]);
                        }
                        return batch(c);
                    },
                    no_sources, true, true});

    list.push_back({"HUD of bars and icons", 240, 200,
                    [](int f) {
                        std::vector<std::string> c{clear(240, 200)};
                        add_panels(c, 240);
                        // The fill style is a linear gradient given as a JSON object instead of a
                        // quoted colour, running along y 0 from x 0 to x 200. The bar filled with
                        // it grows by 5 a frame, from 100 to 145 wide over ten frames.
                        c.push_back(op("fs", {"{\"g\":\"l\",\"x0\":0,\"y0\":0,\"x1\":200,\"y1\":0,\"stops\":[[0,\"#ff2020\"],"
                                              "[1,\"#20ff20\"]]}"}));
                        c.push_back(fill_rect(30, 40, 100 + (f % 10) * 5, 10));
                        c.push_back(op("fs", {str("#2060ff")}));
                        // The blue bar shrinks by 3 a frame over a cycle of 6, from 150 to 135
                        // wide.
                        c.push_back(fill_rect(30, 56, 150 - (f % 6) * 3, 10));
                        for (int i = 0; i < 4; ++i) c.push_back(draw_image(sprite_canvas, 16, 16, 8, 40 + i * 14, 16, 16));
                        c.push_back(draw_image(sheet_canvas, 32, 16, 200, 40, 32, 16));
                        // Global alpha is 0.5 for one sprite only and is set back to 1 right
                        // after, so the text that follows is drawn at full alpha.
                        c.push_back(op("ga", {"0.5"}));
                        c.push_back(draw_image(sprite_canvas, 16, 16, 200, 70, 16, 16));
                        c.push_back(op("ga", {"1"}));
                        // The font string is quoted by hand here, giving the same text str would.
                        c.push_back(op("ft", {"\"bold 12px sans-serif\""}));
                        c.push_back(op("fs", {str("#ffffff")}));
                        c.push_back(op("ftx", {str(std::string("HP ") + std::to_string(100 - f % 10)), "140", "48"}));
                        return batch(c);
                    },
                    [](int f) {
                        std::vector<std::pair<uint32_t, std::string>> out = sprite_sources(f);
                        // The sheet canvas is redrawn every sixth frame. Its colour is cyan when f
                        // is a multiple of 12 and magenta otherwise, and its square is 12 + f % 7
                        // wide. At frame 6 the square is magenta and 18 wide. Frame 0 sends both
                        // the sprite and the sheet batches.
                        if (f % 6 == 0) {
                            out.push_back({sheet_canvas, batch({clear(32, 16), op("fs", {str(f % 12 ? "#ff00ff" : "#00ffff")}),
                                                                fill_rect(2, 2, 12 + f % 7, 12)})});
                        }
                        return out;
                    },
                    true, true});

    // Rows for the cases that a narrow box or a wrong key would get wrong.
    list.push_back({"clear inset by a few pixels", 100, 60,
                    [](int f) {
                        // The clear starts at x 3 and is 94 wide, so the 3-pixel columns at each
                        // edge of the 100-wide canvas are not cleared. The batch therefore does
                        // not begin with a full clear, and both flags are false.
                        return batch({op("cr", {"3", "0", "94", "60"}), op("fs", {str("#ffffff")}),
                                      fill_rect(10 + f % 20, 10, 10, 10)});
                    },
                    no_sources, false, false});

    list.push_back({"shadows under a scale below 1", 400, 300,
                    [](int f) {
                        // Everything between the two "tf" commands is drawn under a half scale,
                        // with shadow offsets of 60 and -30 and a negative, then positive, "sb"
                        // value. The last "tf" and the transparent "sc" reset these before the
                        // still square at (320, 250). The orange square moves 4 a frame over a
                        // cycle of 6.
                        return batch({clear(400, 300), op("tf", {"0.5", "0", "0", "0.5", "0", "0"}),
                                      op("sc", {str("rgba(0,0,0,0.8)")}), op("sx", {"60"}), op("sy", {"-30"}),
                                      op("sb", {"-4"}), op("fs", {str("#ff8000")}), fill_rect(40 + 4 * (f % 6), 100, 30, 30),
                                      op("sb", {"6"}), op("ft", {str("20px sans-serif")}),
                                      op("ftx", {str(std::string("Boo ") + std::to_string(f % 3)), "30", "170"}),
                                      op("tf", {"1", "0", "0", "1", "0", "0"}), op("sc", {str("rgba(0,0,0,0)")}),
                                      fill_rect(320, 250, 10, 10)});
                    },
                    no_sources, true, true});

    list.push_back({"miter spikes of a stroke", 320, 200,
                    [](int f) {
                        // Both spike tips move with f % 4, so the joins at (40, tip) and (80, tip
                        // + 2) shift every frame. The width stays 9 with miter joins.
                        const double tip = 10 + (f % 4);
                        return batch({clear(320, 200), op("ss", {str("#00ffcc")}), op("lw", {"9"}), op("lj", {str("miter")}),
                                      op("bp"), op("m", {"20", "80"}), op("l", {"40", num(tip)}), op("l", {"60", "80"}),
                                      op("l", {"80", num(tip + 2)}), op("l", {"100", "80"}), op("s"),
                                      op("fs", {str("#ff0000")}), fill_rect(220 + f % 3, 140, 10, 10)});
                    },
                    no_sources, true, true});

    list.push_back({"a clip carried from an earlier batch", 120, 80,
                    [](int f) {
                        // The first batch saves and clips without restoring;
                        // later ones draw under that clip.
                        std::vector<std::string> c{clear(120, 80)};
                        // Only frame 0 issues the "sv" and the clip to the 60 × 40 rectangle at
                        // (10.5, 10.5). Later batches draw under it, and the square at (90, 30)
                        // lies wholly outside that rectangle.
                        if (f == 0) {
                            c.push_back(op("sv"));
                            c.push_back(op("bp"));
                            c.push_back(op("r", {"10.5", "10.5", "60", "40"}));
                            c.push_back(op("clip"));
                        }
                        c.push_back(op("fs", {str("#ffffff")}));
                        c.push_back(fill_rect(5 + f % 9, 5, 30, 60));
                        c.push_back(fill_rect(90, 30, 10, 10));
                        return batch(c);
                    },
                    // A clear under a clip is no full clear: always redrawn whole.
                    no_sources, false, false});

    list.push_back({"one clip path under different transforms", 120, 80,
                    [](int f) {
                        // The clip rectangle is built under a translation of 0 for frames 0 and 1
                        // and 30 for frames 2 and 3, repeating. The transform is reset before the
                        // fill, so the same path text gives clips 30 pixels apart.
                        const std::string shift = (f / 2) % 2 ? "30" : "0";
                        return batch({clear(120, 80), op("sv"), op("tf", {"1", "0", "0", "1", shift, "0"}), op("bp"),
                                      op("r", {"10", "10", "30", "30"}), op("clip"), op("tf", {"1", "0", "0", "1", "0", "0"}),
                                      op("fs", {str("#40c0ff")}), fill_rect(0, 0, 120, 80), op("rs"),
                                      op("fs", {str("#ff0000")}), fill_rect(100, 60 + f % 3, 8, 8)});
                    },
                    no_sources, true, true});

    list.push_back({"putImageData outside the clip", 100, 60,
                    [](int f) {
                        // 2 × 2 red pixels in Base64 (RGBA bytes).
                        const std::string red = str("/wAA//8AAP//AAD//wAA/w==");
                        // The image data goes at x 50 to 59, moving with f % 10, which is wholly
                        // right of the 20 × 20 clip rectangle. Only the white square at (80, 5)
                        // stays fixed.
                        return batch({clear(100, 60), op("sv"), op("bp"), op("r", {"0", "0", "20", "20"}), op("clip"),
                                      op("pid", {red, std::to_string(50 + f % 10), "30", "2", "2"}), op("rs"),
                                      op("fs", {str("#ffffff")}), fill_rect(80, 5, 4, 4)});
                    },
                    no_sources, true, false});

    list.push_back({"text on half pixels beside damage", 300, 150,
                    [](int f) {
                        // Start-aligned and centre-aligned text sit on half-pixel positions. The
                        // red bar beside them moves a pixel a frame from x 60 to 64.
                        return batch({clear(300, 150), op("ta", {str("start")}), op("ft", {str("18px sans-serif")}),
                                      op("fs", {str("#ffffff")}),
                                      op("ftx", {str("Wide label"), "10.5", "30.5"}),
                                      op("ta", {str("center")}), op("ftx", {str("mid"), "100.5", "30"}),
                                      op("fs", {str("#ff0000")}), fill_rect(60 + f % 5, 20, 4, 20)});
                    },
                    no_sources, true, true});

    list.push_back({"scaled sprites at fractions of pixels", 200, 120,
                    [](int f) {
                        std::vector<std::string> c{clear(200, 120)};
                        for (int i = 0; i < 4; ++i) {
                            // Sprite f % 4 is shifted by 0.37 f, so the shift grows with f: at
                            // frame 5, sprite 1 moves by 1.85. The y values from 30.6 and the 12.5
                            // × 11 destination put every sprite off whole pixels.
                            const double x = 20 + i * 40 + (i == f % 4 ? 0.37 * f : 0), y = 30.6 + i * 3;
                            c.push_back(draw_image(sprite_canvas, 16, 16, x, y, 12.5, 11));
                        }
                        c.push_back(op("fs", {str("#ffffff")}));
                        c.push_back(fill_rect(150 + f % 3, 100, 6, 6));
                        return batch(c);
                    },
                    // Filtered samples are redrawn with the whole canvas.
                    sprite_sources, false, false});

    list.push_back({"pixel-art sprites scaled without smoothing", 200, 120,
                    [](int f) {
                        std::vector<std::string> c{clear(200, 120), op("sm", {"false"})};
                        for (int i = 0; i < 3; ++i) {
                            // "sm" is set to false at the start of the batch. Sprite f % 3 is
                            // offset by 0.4 f, and the 16 × 16 source is drawn at 24 × 36, which
                            // is 1.5 and 2.25 times its size.
                            const double x = 10.25 + i * 60 + (i == f % 3 ? 0.4 * f : 0);
                            c.push_back(draw_image(sprite_canvas, 16, 16, x, 40.5, 24, 36));
                        }
                        return batch(c);
                    },
                    sprite_sources, true, true});

    list.push_back({"an image under a round clip", 200, 100,
                    [](int f) {
                        // The 64 × 64 tile at (18, 18) spans 18 to 82, covering the circle of
                        // radius 30 about (50, 50), which spans 20 to 80. The clip alone gives the
                        // drawn image its outline.
                        return batch({clear(200, 100), op("sv"), op("bp"), op("a", {"50", "50", "30", "0", "6.2832", "false"}),
                                      op("clip"), draw_image(tile_canvas, 64, 64, 18, 18, 64, 64), op("rs"),
                                      op("fs", {str("#ffffff")}), fill_rect(150 + f % 5, 40, 6, 6)});
                    },
                    [](int f) {
                        std::vector<std::pair<uint32_t, std::string>> out;
                        // The tile canvas gets its one-colour batch in frame 0 only.
                        if (f == 0) out.push_back({tile_canvas, batch({op("fs", {str("#fc0")}), fill_rect(0, 0, 64, 64)})});
                        return out;
                    },
                    true, true});

    // The commonest game frame: the background filled whole, then a few
    // moving shapes; and the near misses of a fill that sets every pixel.
    const auto over_background = [](const std::vector<std::string>& background, int f) {
        std::vector<std::string> c = background;
        c.push_back(op("fs", {str("#f80")}));
        c.push_back(fill_rect((f * 4) % 170, 50, 25, 25));
        c.push_back(op("fs", {str("#08f")}));
        c.push_back(fill_rect(20, 100 + (f % 3), 10, 10));
        return batch(c);
    };
    const std::string black = str("#000");
    list.push_back({"a background fill and moving squares", 200, 150,
                    [=](int f) { return over_background({op("fs", {black}), fill_rect(0, 0, 200, 150)}, f); },
                    no_sources, true, false});
    list.push_back({"a background fill under a scale that covers the canvas", 200, 150,
                    [=](int f) {
                        // Under a scale of 4, the 50 × 37.5 fill covers 200 × 150, exactly the
                        // canvas. The scale is reset before the squares are drawn.
                        return over_background({op("tf", {"4", "0", "0", "4", "0", "0"}), op("fs", {black}),
                                                fill_rect(0, 0, 50, 37.5), op("tf", {"1", "0", "0", "1", "0", "0"})},
                                               f);
                    },
                    no_sources, true, false});
    list.push_back({"a translucent background fill leaving trails", 200, 150,
                    [=](int f) {
                        // An alpha of 0.25 only partly covers the previous frame, so earlier
                        // squares show through as trails.
                        return over_background({op("fs", {str("rgba(0,0,0,0.25)")}), fill_rect(0, 0, 200, 150)}, f);
                    },
                    no_sources, false, false});
    list.push_back({"a background fill a column short", 200, 150,
                    [=](int f) { return over_background({op("fs", {black}), fill_rect(1, 0, 199, 150)}, f); },
                    no_sources, false, false});
    list.push_back({"a background paint changing every frame", 200, 150,
                    [=](int f) {
                        // The background colour alternates each frame: "#102030" on even frames,
                        // "#000" on odd ones.
                        return over_background({op("fs", {str(f % 2 ? "#000" : "#102030")}), fill_rect(0, 0, 200, 150)}, f);
                    },
                    no_sources, false, false});
    list.push_back({"a background fill with a shadow", 200, 150,
                    [=](int f) {
                        // The shadow colour and blur are set before the full fill, and the shadow
                        // colour is made transparent again after it, so the squares are drawn
                        // without that shadow.
                        return over_background({op("sc", {str("#00f")}), op("sb", {"4"}), op("fs", {black}),
                                                fill_rect(0, 0, 200, 150), op("sc", {str("rgba(0,0,0,0)")})},
                                               f);
                    },
                    no_sources, false, false});

    list.push_back({"a canvas source redrawn between frames", 200, 120,
                    [](int) {
                        // The screen batch is the same text every frame. Only the sheet canvas it
                        // draws from changes, every third frame.
                        return batch({clear(200, 120), draw_image(sheet_canvas, 32, 16, 10, 10, 32, 16),
                                      op("fs", {str("#ffffff")}), fill_rect(80, 40, 10, 10)});
                    },
                    [](int f) {
                        std::vector<std::pair<uint32_t, std::string>> out;
                        if (f % 3 == 0) {
                            // On frames 0, 3, 6 and so on, the sheet is cleared and refilled. The
                            // colour follows f % 2 (green at 0, magenta at 3, green at 6), and the
                            // square's x is f % 10.
                            out.push_back({sheet_canvas, batch({clear(32, 16), op("fs", {str(f % 2 ? "#ff00ff" : "#00ff00")}),
                                                                fill_rect(f % 10, 2, 12, 12)})});
                        }
                        return out;
                    },
                    true, true});
    // A canvas source drawn, then cleared and drawn again in the same
    // frame: the screen canvas shows it as it was at the drawImage, scaled
    // without smoothing on a canvas shown at twice its size, or copied.
    const auto moving_square = [](int f) {
        // Used by the two rows with sources_follow set, so this batch is rendered after the screen
        // batch of the same frame. Its square steps 3 a frame over 8 positions: x = 2 + 3 (f % 8).
        return std::vector<std::pair<uint32_t, std::string>>{
            {sheet_canvas, batch({op("rst"), clear(32, 16), op("fs", {str("#40ff80")}), fill_rect(2 + 3 * (f % 8), 5, 6, 6)})}};
    };
    list.push_back({"a canvas source scaled, then changed in the same frame", 200, 60,
                    [](int) {
                        // The 32 × 16 sheet is drawn at 48 × 24 with "sm" false. shown_scale 2
                        // marks the 200 × 60 canvas as shown at 400 × 120.
                        return batch({op("rst"), clear(200, 60), op("sm", {"false"}),
                                      draw_image(sheet_canvas, 32, 16, 140, 10, 48, 24)});
                    },
                    moving_square, true, false, true, 2});
    list.push_back({"a canvas source copied, then changed in the same frame", 120, 40,
                    [](int f) {
                        return batch({clear(120, 40), draw_image(sheet_canvas, 32, 16, 10, 10, 32, 16),
                                      op("fs", {str("#ffffff")}), fill_rect(80, 10 + f % 3, 6, 6)});
                    },
                    moving_square, true, false, true});
    // Sloped and curved edges that a damage rectangle cuts: a static thin
    // triangle, an arc and a Bézier stroke with small things moving past
    // them, on a batch that begins with a clear and on one that begins
    // with an opaque fill.
    list.push_back({"a thin triangle with a bar moving past it", 480, 200,
                    [](int n) {
                        // The bar stops after frame 18: min(n, 18) holds it at (348, 158), so
                        // every later frame sends frame 18's batch.
                        const int f = std::min(n, 18);
                        return batch({clear(480, 200), op("fs", {str("rgb(66,129,237)")}), op("bp"), op("m", {"346", "172"}),
                                      op("l", {"363", "160"}), op("l", {"341", "165"}), op("cp"), op("f", {str("nonzero")}),
                                      op("fs", {str("#f0f")}), fill_rect(330 + f, 140 + f, 3, 30)});
                    },
                    no_sources, true, true});
    // Commands shared by the two rows below. The arc and the Bézier stroke are fixed. The white
    // square moves 2.5 right and 1.5 down a frame, and the small disc moves 3.25 left and 2.75
    // down.
    const auto curves = [](int f) {
        return std::vector<std::string>{
            op("fs", {str("rgba(255,160,40,0.7)")}), op("bp"), op("a", {"70.3", "60.6", "31.7", "0.4", "5.9", "false"}),
            op("f", {str("nonzero")}), op("ss", {str("#40e0a0")}), op("lw", {"3"}), op("bp"), op("m", {"10", "130"}),
            op("b", {"60", "20", "140", "170", "230", "40"}), op("s"), op("fs", {str("#fff")}),
            fill_rect(30 + 2.5 * f, 20 + 1.5 * f, 4, 4), op("bp"), op("a", {num(200 - 3.25 * f), num(30 + 2.75 * f), "2.5", "0", "6.2832", "false"}),
            op("f", {str("nonzero")})};
    };
    list.push_back({"an arc and a Bézier stroke with dots moving past them", 240, 160,
                    [=](int f) {
                        std::vector<std::string> c{clear(240, 160)};
                        for (std::string& command : curves(f)) c.push_back(std::move(command));
                        return batch(c);
                    },
                    // The stroke's box is over a quarter of the canvas.
                    no_sources, true, false});
    list.push_back({"an arc and a Bézier stroke over a background fill", 240, 160,
                    [=](int f) {
                        // Begins with an opaque fill of the whole canvas instead of a clear; the
                        // commands after it match the row above.
                        std::vector<std::string> c{op("fs", {str("#102030")}), fill_rect(0, 0, 240, 160)};
                        for (std::string& command : curves(f)) c.push_back(std::move(command));
                        return batch(c);
                    },
                    no_sources, true, false});
    // A page painted into one canvas at a pixel ratio of 1.5: a translucent
    // panel with a rounded border, a gradient title bar, text under a
    // rounded clip, a counter that changes and two carets that move.
    list.push_back({"a rounded translucent border and text", 300, 200,
                    [](int f) {
                        // Under the 1.5 scale, the 120 × 70 panel at (10, 10) covers 180 × 105 of
                        // the 300 × 200 canvas. The two carets step 1.5 and 11.25 user units a
                        // frame over cycles of 6 and 12, and the counter text runs from x3 to x9.
                        return batch({clear(300, 200), op("tf", {"1.5", "0", "0", "1.5", "0", "0"}),
                                      op("fs", {str("rgba(20,30,60,0.6)")}), op("bp"), op("rr", {"10", "10", "120", "70", "8"}),
                                      op("f", {str("nonzero")}), op("ss", {str("rgba(160,190,255,0.7)")}), op("lw", {"1.5"}),
                                      op("bp"), op("rr", {"10.75", "10.75", "118.5", "68.5", "7.25"}), op("s"),
                                      op("fs", {"{\"g\":\"l\",\"x0\":14,\"y0\":0,\"x1\":126,\"y1\":0,\"stops\":[[0,\"#305080\"],"
                                                "[1,\"#80b0ff\"]]}"}),
                                      fill_rect(14, 14, 112, 12), op("sv"), op("bp"), op("rr", {"14", "30", "60", "20", "6"}),
                                      op("clip"), op("fs", {str("rgba(255,255,255,0.9)")}), op("ft", {str("12px sans-serif")}),
                                      op("ftx", {str("Inventory"), "12.5", "44.25"}), op("rs"), op("fs", {str("#ffd040")}),
                                      op("ftx", {str(std::string("x") + std::to_string(3 + f % 7)), "116", "82"}),
                                      op("fs", {str("#fff")}), fill_rect(66 + (f % 6) * 1.5, 28, 1, 24),
                                      fill_rect(6.5 + (f % 12) * 11.25, 6, 1, 30)});
                    },
                    // The panel covers over a quarter of the canvas.
                    no_sources, true, false});

    // Strokes under clips of two rectangles, which a damage rectangle or a
    // picture of the heads-up display may hold one of or both.
    // A cleared canvas, then `draws` under the clip of rectangles a and b
    // (x,y,w,h each), restored after.
    const auto under_two_rectangles = [](uint32_t width, uint32_t height, const std::string& a, const std::string& b,
                                         std::initializer_list<std::string> draws) {
        // a and b are each an "x,y,w,h" string passed as one argument, so op("r", {"49,34,26,32"})
        // gives ["r",49,34,26,32]. Both rectangles go into one path before the clip, and the "rs"
        // after the draws pairs with the "sv".
        std::vector<std::string> c{clear(width, height), op("sv"), op("bp"), op("r", {a}), op("r", {b}), op("clip")};
        c.insert(c.end(), draws.begin(), draws.end());
        c.push_back(op("rs"));
        return c;
    };
    list.push_back({"a wide round-capped stroke under two rectangles, a thin line moving beside it", 320, 240,
                    [=](int f) {
                        // The wide round-capped stroke is the same in every frame. Only the thin
                        // line drawn after the "rs" moves: its three points repeat on cycles of 4,
                        // 3 and 5 frames, so the whole batch repeats every 60 frames.
                        std::vector<std::string> c = under_two_rectangles(
                            320, 240, "157.5,72,108,87", "120.25,69,34,77",
                            {op("bp"), op("m", {"228", "156"}), op("q", {"270.83", "170.08", "255.83", "190.08"}),
                             op("l", {"221.11", "185.67"}), op("l", {"279.14", "161.15"}), op("lc", {str("round")}),
                             op("lw", {"20"}), op("ss", {str("rgb(45,27,150)")}), op("s")});
                        c.push_back(op("ss", {str("#f0f0f0")}));
                        c.push_back(op("lw", {"2"}));
                        c.push_back(op("bp"));
                        c.push_back(op("m", {num(196 + 3 * (f % 4)), "128"}));
                        c.push_back(op("l", {"236", num(146 + 2 * (f % 3))}));
                        c.push_back(op("l", {num(262 - 2 * (f % 5)), "138"}));
                        c.push_back(op("s"));
                        return batch(c);
                    },
                    no_sources, true, true});
    list.push_back({"a still square-capped polyline under two rectangles", 240, 160,
                    [=](int) {
                        return batch(under_two_rectangles(
                            240, 160, "107,43,109,55", "55,60,23,40",
                            {op("lw", {"3.5"}), op("lc", {str("square")}), op("lj", {str("miter")}),
                             op("ss", {str("rgb(200,120,40)")}), op("bp"), op("m", {"79", "39"}), op("l", {"51.35", "-7.38"}),
                             op("l", {"90.84", "46.74"}), op("l", {"34.3", "88"}), op("l", {"70.11", "72.57"}),
                             op("l", {"29.71", "98.49"}), op("s")}));
                    },
                    no_sources, true, true});
    list.push_back({"a dashed polyline under two rectangles, one of them moving", 240, 160,
                    [=](int f) {
                        // The first rectangle's x steps back half a pixel a frame, rounded to a
                        // whole pixel: 49 at frame 0, round(48.5) = 49 at frame 1, and 48 at frame
                        // 2.
                        const std::string moving = std::to_string(static_cast<int>(std::round(49 - 0.5 * f))) + ",34,26,32";
                        return batch(under_two_rectangles(
                            240, 160, moving, "129,9,43,25",
                            {op("ld", {"[10,5]"}), op("lw", {"11"}), op("ss", {str("rgb(30,160,90)")}), op("bp"),
                             op("m", {"28", "70"}), op("l", {"52", "28"}), op("l", {"70", "62"}), op("l", {"88", "40"}), op("s")}));
                    },
                    no_sources, true, true});
    list.push_back({"a thin stroke under two rectangles that move every frame", 240, 160,
                    [=](int f) {
                        // Both rectangles move 1.109 right and 0.761 up a frame, printed to a
                        // thousandth, so their edges fall at new fractions of a pixel every frame.
                        const std::string a = num(86.458 + 1.109 * f) + "," + num(78.515 - 0.761 * f) + ",26.158,59.257";
                        const std::string b = num(89.573 + 1.109 * f) + "," + num(46.931 - 0.761 * f) + ",29.024,24.809";
                        return batch(under_two_rectangles(
                            240, 160, a, b,
                            {op("lw", {"2"}), op("ss", {str("rgb(240,200,60)")}), op("bp"), op("m", {"11.736", "118.6"}),
                             op("l", {"165.555", "96.564"}), op("l", {"197.266", "135.802"}), op("l", {"76.941", "79.544"}),
                             op("l", {"85.408", "131.392"}), op("s")}));
                    },
                    no_sources, true, true});
    return list;
}

// Programs made from a seed: a few static shapes with sloped and curved
// edges (polygons, arcs, ellipses, Bézier and quadratic curves, rounded
// rectangles, gradients, text, a shape under a round clip, dashed and wide
// strokes, shapes under clips of several rectangles and under skew, text
// with glyphs from fallback fonts), a stroke or two under clips that cut
// it far narrower than it is, and small things moving past and over
// them; every box under a quarter of the canvas, so the heads-up display
// may draw those that begin with a clear. A third of them read the canvas
// back in one frame.
class Dice {
public:
    // The whole state is the seed, so equal seeds give equal sequences and each generated program
    // comes out the same on every run.
    explicit Dice(uint64_t seed) : state_(seed) {}
    // Adds a fixed constant to the state, then mixes the sum with two rounds of xor-shift and
    // multiply and a final xor-shift. The state only ever advances by the constant, and the mixed
    // value is returned.
    uint64_t next() {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // In [low, high), to a thousandth.
    double between(double low, double high) {
        // Takes the roll mod 1000000 as a fraction in [0, 1), scales it to the range and floors it
        // at thousandths. A roll whose remainder is 123456, with low 0 and high 10, gives
        // floor(1234.56) / 1000 = 1.234. The result is at least low and below high.
        return low + std::floor(static_cast<double>(next() % 1000000) / 1000000 * (high - low) * 1000) / 1000;
    }
    // Gives 0 to n − 1 from the roll mod n. n must be positive.
    int below(int n) { return static_cast<int>(next() % static_cast<uint64_t>(n)); }

private:
    uint64_t state_;
};

// The operands of + are not evaluated in a fixed order: each roll is taken
// alone.
inline std::string colour(Dice& dice, double min_alpha) {
    // Rolls red, green and blue as whole numbers from 0 to 255, then alpha in [min_alpha, 1) to a
    // thousandth. The result is a quoted string such as "rgba(12,200,7,0.734)", with three
    // decimals from num.
    const int r = dice.below(256), g = dice.below(256), b = dice.below(256);
    const double a = dice.between(min_alpha, 1);
    return str("rgba(" + std::to_string(r) + "," + std::to_string(g) + "," + std::to_string(b) + "," + num(a) + ")");
}

// A linear gradient between two colours of the dice.
inline std::string linear_gradient(Dice& dice, const std::string& x0, const std::string& y0, const std::string& x1,
                                   const std::string& y1) {
    // The first colour is rolled in its own statement, so it always comes before the second, which
    // is the only roll left in the expression below.
    const std::string from = colour(dice, 0.5);
    return "{\"g\":\"l\",\"x0\":" + x0 + ",\"y0\":" + y0 + ",\"x1\":" + x1 + ",\"y1\":" + y1 + ",\"stops\":[[0," + from +
           "],[1," + colour(dice, 0.5) + "]]}";
}

// A stroke of another kind, about the centre (cx, cy), on dice of its
// own: under a clip of two rectangles off whole pixels, the edge of one
// inside the other; far wider than a small clip (off whole pixels or on
// them); a grid of lines a pixel wide on half pixels as one path; round
// dashes far wider than long under a rectangle; an arc far wider than the
// canvas, in fine dashes, under a strip 4 pixels wide. Each shows within
// about 50 by 40 pixels.
inline void add_clipped_stroke(Dice& dice, double cx, double cy, double ratio, std::vector<std::string>& scene) {
    // Callers work in device pixels. user divides by the ratio because the frame batch applies a
    // "tf" scale of ratio before the scene. At ratio 1.5, user(30) prints "20.000", which lands
    // back at 30 device pixels. Line widths go through user too, so they keep their device widths.
    const auto user = [ratio](double device) { return num(device / ratio); };
    const auto rect = [&](double x, double y, double rw, double rh) {
        scene.push_back(op("r", {user(x), user(y), user(rw), user(rh)}));
    };
    // Starts a new path and adds the given number of vertices, each within reach device pixels of
    // the centre on both axes. The first vertex is an "m" and the rest are "l".
    const auto polyline = [&](int points, double reach) {
        scene.push_back(op("bp"));
        for (int k = 0; k < points; ++k) {
            const double x = cx + dice.between(-reach, reach), y = cy + dice.between(-reach, reach);
            scene.push_back(op(k ? "l" : "m", {user(x), user(y)}));
        }
    };
    // Each case's clip and line settings sit between this "sv" and the "rs" at the end.
    scene.push_back(op("sv"));
    scene.push_back(op("ss", {colour(dice, 0.5)}));
    // Five kinds with equal chance; the default branch takes roll 4.
    switch (dice.below(5)) {
        case 0: {
            // The first rectangle is about 40 wide and 18 to 19 tall, with fractional corners. The
            // second starts 1 to 8 pixels above the first's bottom and is 16 to 17 tall, so its
            // top edge lies inside the first.
            const double x = cx - 28 + dice.between(0, 1), y = cy - 16 + dice.between(0, 1), bottom = y + 18 + dice.between(0, 1);
            const double inner_top = bottom - dice.between(1, 8);
            scene.push_back(op("bp"));
            rect(x, y, 40 + dice.between(0, 1), bottom - y);
            rect(x + dice.between(-6, 6), inner_top, 44 + dice.between(0, 1), 16 + dice.between(0, 1));
            scene.push_back(op("clip"));
            const double widths[] = {2, 10, 40, 120};
            // One of 2, 10, 40 or 120 device pixels; at 120 the line is far wider than the clip.
            scene.push_back(op("lw", {user(widths[dice.below(4)])}));
            scene.push_back(op("lj", {str("round")}));
            scene.push_back(op("bp"));
            // The line runs 120 pixels along the first rectangle's rounded bottom, moved up to 3
            // pixels either way. Half the time its far end also tilts by up to 20.
            const double row = std::round(bottom) + dice.between(-3, 3);
            scene.push_back(op("m", {user(cx - 60), user(row)}));
            scene.push_back(op("l", {user(cx + 60), user(row + (dice.below(2) ? 0 : dice.between(-20, 20)))}));
            break;
        }
        case 1: {
            // When whole is 0, the clip's corner lies on whole device pixels. When whole is 1, a
            // fraction from 0 to 1 is added to each coordinate.
            const double whole = dice.below(2) == 0 ? 0 : 1;
            const double x = std::round(cx - 13) + whole * dice.between(0, 1), y = std::round(cy - 11) + whole * dice.between(0, 1);
            scene.push_back(op("bp"));
            rect(x, y, 25, 22);
            scene.push_back(op("clip"));
            const char* caps[] = {"butt", "round", "square"};
            const char* dashes[] = {"[20,10]", "[4,3]", "[]"};
            // A width of 150 to 300 device pixels against a 25 × 22 clip, with polyline vertices
            // up to 110 pixels from the centre.
            scene.push_back(op("lw", {user(dice.between(150, 300))}));
            scene.push_back(op("lc", {str(caps[dice.below(3)])}));
            scene.push_back(op("ld", {dashes[dice.below(3)]}));
            polyline(4, 110);
            break;
        }
        case 2: {
            const double left = std::floor(cx - 24) + 0.5, top = std::floor(cy - 16) + 0.5;
            scene.push_back(op("lw", {user(1)}));
            scene.push_back(op("bp"));
            for (int i = 0; i < 7; ++i) {
                scene.push_back(op("m", {user(left + 8 * i), user(top)}));
                scene.push_back(op("l", {user(left + 8 * i), user(top + 32)}));
            }
            for (int i = 0; i < 5; ++i) {
                scene.push_back(op("m", {user(left), user(top + 8 * i)}));
                scene.push_back(op("l", {user(left + 48), user(top + 8 * i)}));
            }
            break;
        }
        case 3: {
            scene.push_back(op("bp"));
            rect(cx - 25 + dice.between(0, 1), cy - 18 + dice.between(0, 1), 50, 36);
            scene.push_back(op("clip"));
            // A width of 250 to 450 with round caps and joins, in a pattern of short dashes and
            // near-zero gaps, under a 50 × 36 clip.
            scene.push_back(op("lw", {user(dice.between(250, 450))}));
            scene.push_back(op("lc", {str("round")}));
            scene.push_back(op("lj", {str("round")}));
            scene.push_back(op("ld", {"[0.16,0.0001,0.45,0.1]"}));
            polyline(4, 150);
            break;
        }
        default: {
            scene.push_back(op("bp"));
            // A strip 4 wide and 40 tall at a fractional x. The arc's radius is 240 and its centre
            // is 240 left of cx, so at angle 0 it passes through the strip. Angles from −0.3 to
            // 0.3 keep it near there, and the stroke is 600 wide in short dashes.
            rect(cx - 2 + dice.between(0, 1), cy - 20, 4, 40);
            scene.push_back(op("clip"));
            scene.push_back(op("lw", {user(600)}));
            scene.push_back(op("ld", {"[0.25,0.25,0.1]"}));
            scene.push_back(op("bp"));
            scene.push_back(op("a", {user(cx - 240), user(cy + dice.between(-10, 10)), user(240), "-0.3", "0.3", "false"}));
            break;
        }
    }
    scene.push_back(op("s"));
    scene.push_back(op("rs"));
}

// Every choice comes from the seed's Dice in a fixed order: clear or opaque fill, the ratio, the
// shape count, then each shape, then the movers. Adding or removing a roll shifts every roll after
// it.
inline CanvasProgram generated_program(uint64_t seed) {
    // Canvas size in device pixels. Centres are rolled 30 in from every edge, so they fall in [30,
    // 210) × [30, 130).
    constexpr uint32_t w = 240, h = 160;
    Dice dice(seed);
    const bool clears = dice.below(2) == 0;
    // Ratio 1 or 1.5. Coordinates below are chosen in device pixels and turned into user space by
    // user, since the frame batch scales by the ratio first.
    const double ratio = dice.below(2) == 0 ? 1 : 1.5;
    // Device pixels to the user space under the ratio.
    const auto user = [ratio](double device) { return num(device / ratio); };
    std::vector<std::string> scene;
    std::vector<std::pair<double, double>> centres;
    // Four to six shapes. Each one's centre is kept so the movers and the extra strokes can pick
    // from them.
    const int shapes = 4 + dice.below(3);
    for (int i = 0; i < shapes; ++i) {
        const double cx = dice.between(30, w - 30), cy = dice.between(30, h - 30);
        centres.emplace_back(cx, cy);
        // Fifteen equal branches; every roll from 0 to 14 has its own case except 9, which falls
        // to the default quadratic curve.
        switch (dice.below(15)) {
            case 10: {  // a dashed polyline, maybe with dashes of length zero after the first
                const char* dashes[] = {"[4,3]",           "[0.5,1.5]", "[0,2]",     "[3,2,1]",
                                        "[0.25,0.25,0.1]", "[6,3,1,3]", "[3,5,0,5]", "[0,3,0,4,2,4]"};
                const char* caps[] = {"butt", "round", "square"};
                scene.push_back(op("ss", {colour(dice, 0.5)}));
                scene.push_back(op("lw", {num(dice.between(0.75, 4))}));
                scene.push_back(op("lc", {str(caps[dice.below(3)])}));
                // One of eight patterns. The "ld" of "[]" after the stroke clears the pattern, so
                // the next shape is not dashed.
                scene.push_back(op("ld", {dashes[dice.below(8)]}));
                scene.push_back(op("bp"));
                const int points = 2 + dice.below(4);
                for (int k = 0; k < points; ++k) {
                    const double x = cx + dice.between(-28, 28), y = cy + dice.between(-28, 28);
                    scene.push_back(op(k ? "l" : "m", {user(x), user(y)}));
                }
                scene.push_back(op("s"));
                scene.push_back(op("ld", {"[]"}));
                break;
            }
            case 11: {  // a stroke or a fill under a clip of two or three rectangles
                scene.push_back(op("sv"));
                scene.push_back(op("bp"));
                const int rects = 2 + dice.below(2);
                for (int k = 0; k < rects; ++k) {
                    // The first around the stroke, the others maybe beyond its reach.
                    const double whole = dice.below(2) == 0 ? 1 : 0, spread = k == 0 ? 0 : 40;
                    const double x = cx + dice.between(-30 - spread, 10 + spread), y = cy + dice.between(-30 - spread, 10 + spread);
                    const double rw = dice.between(8, 30), rh = dice.between(8, 30);
                    const auto at = [&](double v) { return whole ? std::round(v) : v; };
                    scene.push_back(op("r", {user(at(x)), user(at(y)), user(at(rw)), user(at(rh))}));
                }
                scene.push_back(op("clip"));
                scene.push_back(op("bp"));
                scene.push_back(op("m", {user(cx - 28), user(cy + dice.between(-20, 20))}));
                scene.push_back(op("q", {user(cx + dice.between(-20, 20)), user(cy + dice.between(-30, 30)), user(cx + 28),
                                         user(cy + dice.between(-20, 20))}));
                // The same quadratic path is either stroked, with width 1 to 24 and dashed half
                // the time, or filled.
                if (dice.below(2) == 0) {
                    scene.push_back(op("ss", {colour(dice, 0.5)}));
                    scene.push_back(op("lw", {num(dice.between(1, 24))}));
                    scene.push_back(op("lc", {str("round")}));
                    if (dice.below(2) == 0) scene.push_back(op("ld", {"[5,3]"}));
                    scene.push_back(op("s"));
                } else {
                    scene.push_back(op("fs", {colour(dice, 0.5)}));
                    scene.push_back(op("f", {str("nonzero")}));
                }
                scene.push_back(op("rs"));
                break;
            }
            case 12: {  // a stroke whose mitred outline is more than 64 pixels wide
                const char* caps[] = {"butt", "round", "square"};
                scene.push_back(op("ss", {colour(dice, 0.4)}));
                // Width 12 to 17 device pixels, divided by the ratio directly rather than through
                // user; num prints the quotient to a thousandth.
                scene.push_back(op("lw", {num(dice.between(12, 17) / ratio)}));
                scene.push_back(op("lc", {str(caps[dice.below(3)])}));
                scene.push_back(op("lj", {str("miter")}));
                if (dice.below(3) == 0) scene.push_back(op("ld", {"[2,1.5]"}));
                scene.push_back(op("bp"));
                scene.push_back(op("m", {user(cx - 14), user(cy + dice.between(-10, 10))}));
                scene.push_back(op("l", {user(cx + dice.between(-6, 6)), user(cy + dice.between(-10, 10))}));
                scene.push_back(op("l", {user(cx + 14), user(cy + dice.between(-10, 10))}));
                scene.push_back(op("s"));
                scene.push_back(op("ld", {"[]"}));
                break;
            }
            case 13: {  // a rectangle and its border under a skew about the centre
                // Read as (a, b, c, d, e, f), the "x" matrix sends the centre in user space (ux,
                // uy) to ux + kx·uy − kx·uy = ux and ky·ux + uy − ky·ux = uy. The skew therefore
                // leaves the centre where it was.
                const double kx = dice.between(-0.6, 0.6), ky = dice.between(-0.4, 0.4);
                const double ux = cx / ratio, uy = cy / ratio;
                scene.push_back(op("sv"));
                scene.push_back(op("x", {"1", num(ky), num(kx), "1", num(-kx * uy), num(-ky * ux)}));
                scene.push_back(op("fs", {colour(dice, 0.4)}));
                scene.push_back(op("bp"));
                scene.push_back(op("r", {user(cx - 18), user(cy - 12), user(36), user(24)}));
                scene.push_back(op("f", {str("nonzero")}));
                scene.push_back(op("ss", {colour(dice, 0.5)}));
                scene.push_back(op("lw", {num(dice.between(1, 3))}));
                scene.push_back(op("s"));
                scene.push_back(op("rs"));
                break;
            }
            case 14: {  // text with glyphs the sans-serif face lacks
                // Each word includes non-Latin characters; the font size is 10 to 12 pixels.
                const char* words[] = {"金貨 12", "宝箱", "♥ 3 ♦", "❤ 27"};
                scene.push_back(op("fs", {colour(dice, 0.6)}));
                scene.push_back(op("ft", {str(std::to_string(10 + dice.below(3)) + "px sans-serif")}));
                scene.push_back(op("ftx", {str(words[dice.below(4)]), user(cx - 25), user(cy)}));
                break;
            }
            case 0: {  // a polygon
                scene.push_back(op("fs", {colour(dice, 0.5)}));
                scene.push_back(op("bp"));
                const int corners = 3 + dice.below(3);
                for (int k = 0; k < corners; ++k) {
                    // Corner k sits at an angle between k and k + 0.8 steps of a full turn divided
                    // by corners, at radius 6 to 30. The angles rise strictly and stay under one
                    // turn, so the outline goes once round the centre without crossing itself.
                    const double angle = 6.2832 * (k + dice.between(0, 0.8)) / corners, radius = dice.between(6, 30);
                    scene.push_back(op(k ? "l" : "m", {user(cx + radius * std::cos(angle)), user(cy + radius * std::sin(angle))}));
                }
                scene.push_back(op("cp"));
                // Half the polygons are filled with "evenodd" and half with "nonzero".
                scene.push_back(op("f", {str(dice.below(2) ? "evenodd" : "nonzero")}));
                break;
            }
            case 1:  // an arc, filled
                scene.push_back(op("fs", {colour(dice, 0.4)}));
                scene.push_back(op("bp"));
                // Start angle 0 to 6.28 and end angle 0.5 to 6.28, in radians and not divided by
                // the ratio. Only the centre and radius go through user.
                scene.push_back(op("a", {user(cx), user(cy), user(dice.between(5, 28)), num(dice.between(0, 6.28)),
                                         num(dice.between(0.5, 6.28)), "false"}));
                scene.push_back(op("f", {str("nonzero")}));
                break;
            case 2:  // an ellipse, stroked
                scene.push_back(op("ss", {colour(dice, 0.5)}));
                scene.push_back(op("lw", {num(dice.between(1, 4))}));
                scene.push_back(op("bp"));
                // Radii of 6 to 28 and 4 to 20 device pixels, with a rotation of 0 to 3.14.
                scene.push_back(op("e", {user(cx), user(cy), user(dice.between(6, 28)), user(dice.between(4, 20)),
                                         num(dice.between(0, 3.14)), "0", "6.2832", "false"}));
                scene.push_back(op("s"));
                break;
            case 3: {  // a Bézier stroke, in one colour or a gradient
                const char* caps[] = {"butt", "round", "square"};
                const char* joins[] = {"miter", "round", "bevel"};
                if (dice.below(2) == 0) {
                    scene.push_back(op("ss", {colour(dice, 0.5)}));
                } else {
                    scene.push_back(op("ss", {linear_gradient(dice, user(cx - 30), user(cy), user(cx + 30),
                                                              user(cy + dice.between(-20, 20)))}));
                }
                scene.push_back(op("lw", {num(dice.between(0.5, 5))}));
                scene.push_back(op("lc", {str(caps[dice.below(3)])}));
                scene.push_back(op("lj", {str(joins[dice.below(3)])}));
                scene.push_back(op("bp"));
                scene.push_back(op("m", {user(cx - 30), user(cy + dice.between(-25, 25))}));
                scene.push_back(op("b", {user(cx + dice.between(-30, 30)), user(cy + dice.between(-25, 25)),
                                         user(cx + dice.between(-30, 30)), user(cy + dice.between(-25, 25)), user(cx + 30),
                                         user(cy + dice.between(-25, 25))}));
                scene.push_back(op("s"));
                break;
            }
            case 4: {  // a rounded rectangle with a border
                const double rw = dice.between(20, 70), rh = dice.between(14, 50), r = dice.between(2, 12);
                scene.push_back(op("fs", {colour(dice, 0.3)}));
                scene.push_back(op("bp"));
                scene.push_back(op("rr", {user(cx - rw / 2), user(cy - rh / 2), user(rw), user(rh), user(r)}));
                scene.push_back(op("f", {str("nonzero")}));
                scene.push_back(op("ss", {colour(dice, 0.4)}));
                scene.push_back(op("lw", {num(dice.between(1, 3))}));
                scene.push_back(op("s"));
                break;
            }
            case 5: {  // a rectangle in a linear gradient
                const double rw = dice.between(20, 70), rh = dice.between(6, 20);
                scene.push_back(op("fs", {linear_gradient(dice, user(cx - rw / 2), user(cy), user(cx + rw / 2),
                                                          user(cy + dice.between(-20, 20)))}));
                // The fill_rect numbers are divided by the ratio here directly, with the
                // rectangle's top at cy rather than centred on it. The gradient runs across its
                // width, from cx − rw/2 to cx + rw/2.
                scene.push_back(fill_rect(cx / ratio - rw / 2 / ratio, cy / ratio, rw / ratio, rh / ratio));
                break;
            }
            case 6: {  // a disc in a radial gradient
                const double r = dice.between(6, 28), x1 = cx + dice.between(-4, 4);
                const std::string from = colour(dice, 0.6), to = colour(dice, 0.2);
                // A radial gradient from radius 0 at the centre to radius r about a point up to 4
                // pixels to the side, matching the disc's radius r.
                scene.push_back(op("fs", {"{\"g\":\"r\",\"x0\":" + user(cx) + ",\"y0\":" + user(cy) + ",\"r0\":0,\"x1\":" +
                                          user(x1) + ",\"y1\":" + user(cy) + ",\"r1\":" + user(r) + ",\"stops\":[[0," + from +
                                          "],[1," + to + "]]}"}));
                scene.push_back(op("bp"));
                scene.push_back(op("a", {user(cx), user(cy), user(r), "0", "6.2832", "false"}));
                scene.push_back(op("f", {str("nonzero")}));
                break;
            }
            case 7: {  // text
                const char* words[] = {"Level 3", "Gold", "Quest log", "HP 27/40"};
                scene.push_back(op("fs", {colour(dice, 0.6)}));
                // Font size is 10 to 13 at ratio 1.5 and 10 to 16 at ratio 1, so in device pixels
                // the largest text is 19.5 and 16.
                scene.push_back(op("ft", {str(std::to_string(10 + dice.below(ratio > 1 ? 4 : 7)) + "px sans-serif")}));
                scene.push_back(op("ftx", {str(words[dice.below(4)]), user(cx - 30), user(cy)}));
                break;
            }
            case 8:  // a polygon under a round clip
                scene.push_back(op("sv"));
                scene.push_back(op("bp"));
                scene.push_back(op("a", {user(cx), user(cy), user(dice.between(8, 24)), "0", "6.2832", "false"}));
                scene.push_back(op("clip"));
                scene.push_back(op("fs", {colour(dice, 0.5)}));
                scene.push_back(op("bp"));
                scene.push_back(op("m", {user(cx - 28), user(cy - 28)}));
                scene.push_back(op("l", {user(cx + 28), user(cy + dice.between(-28, 0))}));
                scene.push_back(op("l", {user(cx + dice.between(-28, 28)), user(cy + 28)}));
                scene.push_back(op("f", {str("nonzero")}));
                scene.push_back(op("rs"));
                break;
            default:  // a quadratic curve, filled
                scene.push_back(op("fs", {colour(dice, 0.5)}));
                scene.push_back(op("bp"));
                scene.push_back(op("m", {user(cx - 25), user(cy + 10)}));
                scene.push_back(op("q", {user(cx + dice.between(-25, 25)), user(cy - 40), user(cx + 25), user(cy + 10)}));
                scene.push_back(op("f", {str("nonzero")}));
                break;
        }
    }
    // The moving things: bars, dots and a counter, each at a speed of its
    // own (device pixels per frame) across a shape, whose centre it passes
    // in the sixth frame; back to the start every 12 frames.
    struct Mover {
        // kind 0 is a bar size wide and six times as tall, kind 1 a disc of radius size, and kind
        // 2 counter text. x, y is the position at t = 0 in device pixels, and vx, vy is the step
        // per frame.
        int kind;
        double x, y, vx, vy, size;
        std::string paint;
    };
    std::vector<Mover> movers;
    const int count = 2 + dice.below(3);
    for (int i = 0; i < count; ++i) {
        // Each mover takes the centre of a randomly chosen shape and starts 6 steps back along its
        // velocity. With cx = 100 and vx = 2, it is at 88 at t = 0, 100 at t = 6 and 110 at t =
        // 11.
        const auto [cx, cy] = centres[static_cast<size_t>(dice.below(shapes))];
        const int kind = dice.below(3);
        const double vx = dice.between(-4, 4), vy = dice.between(-4, 4), size = dice.between(2, 5);
        movers.push_back(Mover{kind, cx - 6 * vx, cy - 6 * vy, vx, vy, size, colour(dice, 0.7)});
    }
    // Strokes of other kinds over the shapes, on dice of their own (the
    // shapes and movers of each seed stay as they were).
    Dice strokes(seed * 0x2545F4914F6CDD1Dull + 1);
    // These rolls come from the second Dice, whose seed is derived from the seed by a multiply and
    // an add. The shape and mover rolls above therefore do not depend on how many rolls the
    // strokes take. There are one or two strokes, each about a shape's centre.
    const int extra = 1 + strokes.below(2);
    for (int i = 0; i < extra; ++i) {
        const auto [cx, cy] = centres[static_cast<size_t>(strokes.below(shapes))];
        add_clipped_stroke(strokes, cx, cy, ratio, scene);
    }
    std::string name = "generated program " + std::to_string(seed) + (clears ? ", clear first" : ", opaque fill first");
    // Captures scene, movers and the flags by value, so the callback still works after
    // generated_program returns. Each batch repeats the whole scene unchanged after the clear or
    // opaque fill and the ratio transform.
    auto frame = [=](int f) {
        std::vector<std::string> c;
        if (clears) {
            c.push_back(clear(w, h));
        } else {
            c.push_back(op("fs", {str("#101820")}));
            c.push_back(fill_rect(0, 0, w, h));
        }
        // Scales user space by the ratio, which is why every coordinate in scene went through
        // user.
        c.push_back(op("tf", {num(ratio), "0", "0", num(ratio), "0", "0"}));
        c.insert(c.end(), scene.begin(), scene.end());
        // Movers repeat every 12 frames: frame 13 draws them as frame 1 does.
        const int t = f % 12;
        for (const Mover& m : movers) {
            const double x = m.x + m.vx * t, y = m.y + m.vy * t;
            c.push_back(op("fs", {m.paint}));
            if (m.kind == 0) {
                c.push_back(fill_rect(x / ratio, y / ratio, m.size / ratio, 6 * m.size / ratio));
            } else if (m.kind == 1) {
                c.push_back(op("bp"));
                c.push_back(op("a", {user(x), user(y), user(m.size), "0", "6.2832", "false"}));
                c.push_back(op("f", {str("nonzero")}));
            } else {
                c.push_back(op("ft", {str("12px sans-serif")}));
                // The counter is drawn at the mover's starting point and shows 10 + t, so its text
                // changes each frame, from "10" up to "21".
                c.push_back(op("ftx", {str(std::to_string(10 + t)), user(m.x), user(m.y)}));
            }
        }
        return batch(c);
    };
    const auto no_sources = [](int) { return std::vector<std::pair<uint32_t, std::string>>{}; };
    // In member order this sets mostly_partial to true and deferrable to clears, so only programs
    // that start with a clear are marked drawable by the heads-up display.
    CanvasProgram program{std::move(name), w, h, frame, no_sources, true, clears};
    // Seeds divisible by 3 (3, 6, … 24 in program_seeds) read the canvas back after frame 11, the
    // last frame before the movers repeat.
    if (seed % 3 == 0) {
        program.name += ", read back";
        program.read_back_after = 11;
    }
    return program;
}

}  // namespace programs

// The fixed seeds of the generated programs; 661 strokes under a clip of
// two rectangles, one beyond the stroke's reach.
inline constexpr uint64_t program_seeds[] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13,
                                             14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 661};

// The hand-written rows come first, then one generated program for each seed in program_seeds
// order. Each call builds the whole list anew.
inline std::vector<CanvasProgram> canvas_programs() {
    std::vector<CanvasProgram> list = programs::table();
    for (uint64_t seed : program_seeds) list.push_back(programs::generated_program(seed));
    return list;
}

// Renders one frame of a program as a game sends it: the source canvases
// and the screen canvas under the given id, in the program's order.
inline void render_program_frame(NativeState& native, uint32_t id, const CanvasProgram& program, int frame) {
    // Looks each returned id up in source_canvases and renders its batch at that canvas's size; an
    // id not in the table is skipped.
    const auto send_sources = [&] {
        for (const auto& [source, batch] : program.sources(frame)) {
            for (const SourceCanvas& canvas : source_canvases) {
                if (canvas.id == source) render_canvas(native, source, canvas.width, canvas.height, batch);
            }
        }
    };
    // By default the sources are rendered first, so the screen batch draws their new contents.
    // With sources_follow they are rendered after it, so the screen batch draws them as they stood
    // before this frame's source batches.
    if (!program.sources_follow) send_sources();
    render_canvas(native, id, program.width, program.height, program.frame(frame));
    if (program.sources_follow) send_sources();
    // On the chosen frame, after all of the frame's batches are rendered, the whole screen canvas
    // is read; the returned pixels are discarded with a void cast.
    if (frame == program.read_back_after) (void)read_canvas_pixels(native, id, 0, 0, program.width, program.height);
}

}  // namespace qz::test

// Gives key events the `keyCode` and `which` of a browser (US layout),
// worked out from their `code`, for engines that read those (Phaser 3,
// melonJS, p5.js). Run it before the engine: in page mode as the first
// script block, in script mode at the top of the game file.
(function () {
  const named = {
    Backspace: 8, Tab: 9, Enter: 13, NumpadEnter: 13, ShiftLeft: 16, ShiftRight: 16,
    ControlLeft: 17, ControlRight: 17, AltLeft: 18, AltRight: 18, Pause: 19, CapsLock: 20,
    Escape: 27, Space: 32, PageUp: 33, PageDown: 34, End: 35, Home: 36,
    ArrowLeft: 37, ArrowUp: 38, ArrowRight: 39, ArrowDown: 40, Insert: 45, Delete: 46,
    MetaLeft: 91, MetaRight: 92, ContextMenu: 93, NumpadMultiply: 106, NumpadAdd: 107,
    NumpadSubtract: 109, NumpadDecimal: 110, NumpadDivide: 111, NumLock: 144, ScrollLock: 145,
    Semicolon: 186, Equal: 187, Comma: 188, Minus: 189, Period: 190, Slash: 191,
    Backquote: 192, BracketLeft: 219, Backslash: 220, BracketRight: 221, Quote: 222,
  };
  // KeyA…KeyZ, Digit0…Digit9, Numpad0…Numpad9 and F1…F24 follow a pattern.
  function keyCodeOf(code) {
    const m = /^(?:Key([A-Z])|Digit(\d)|Numpad(\d)|F([1-9]|1\d|2[0-4]))$/.exec(code);
    if (!m) return named[code] || 0;
    if (m[1]) return m[1].charCodeAt(0);
    if (m[2]) return 48 + Number(m[2]);
    if (m[3]) return 96 + Number(m[3]);
    return 111 + Number(m[4]);
  }
  // Events without a `code` (pointer, mouse and others) read undefined; an
  // event made with its own keyCode keeps it, and `which` follows keyCode.
  const getters = {
    keyCode() { return typeof this.code === 'string' ? keyCodeOf(this.code) : undefined; },
    which() { return this.keyCode; },
  };
  for (const name of Object.keys(getters)) {
    Object.defineProperty(KeyboardEvent.prototype, name, {
      configurable: true,
      get: getters[name],
      set(value) { Object.defineProperty(this, name, { value, writable: true, enumerable: true, configurable: true }); },
    });
  }
})();

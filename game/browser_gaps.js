// Fills small gaps between the player's browser and a real one that game
// engines trip over: what Excalibur needs (a `Window`, `window.focus`,
// `scrollX`, touch events told from clicks, text boxes from
// `measureText`), timers with extra arguments (melonJS), `globalAlpha`
// and `getComputedStyle(el).transform` as Chromium has them (Kontra), and
// `dataset` values as texts (p5.js). Run
// it before the engine: in page mode as a script block before the
// engine's (inline or from the library folder), in script mode at the top
// of the game file. Each section stands alone.
(function () {
  const context = CanvasRenderingContext2D.prototype;

  // `Window`, whose instances are the window alone.
  window.Window = class Window {
    static [Symbol.hasInstance](value) { return value === window; }
  };

  // Focus and scrolling: the page never scrolls.
  window.focus = function () {};
  window.scrollX = window.scrollY = 0;

  // The event constructors are one; `instanceof` tells the kinds apart by
  // the event's type, as a browser's classes would.
  const kinds = {
    KeyboardEvent: /^key(down|up|press)$/,
    MouseEvent: /^(mouse\w+|pointer\w+|click|dblclick|auxclick|contextmenu|wheel)$/,
    PointerEvent: /^(pointer\w+|click|auxclick|contextmenu)$/,
    WheelEvent: /^wheel$/,
    TouchEvent: /^touch(start|move|end|cancel)$/,
  };
  for (const name of Object.keys(kinds)) {
    const events = window[name];
    const test = (event) => event instanceof events && typeof event.type === 'string' && kinds[name].test(event.type);
    window[name] = new Proxy(events, {
      get: (target, key) => (key === Symbol.hasInstance ? test : Reflect.get(target, key)),
    });
  }

  // `measureText` answers ascent and descent from the alphabetic baseline
  // (their sum is the font size); this moves them to the `textBaseline`
  // in use, where the player draws it: `top` 0.8 of the size above the
  // alphabetic baseline, `middle` 0.32 above, `bottom` 0.22 below.
  const above = { top: 0.8, hanging: 0.8, middle: 0.32, bottom: -0.22, ideographic: -0.22 };
  const measureText = context.measureText;
  context.measureText = function (text) {
    const m = measureText.call(this, text);
    const shift = (above[this.textBaseline] || 0) * (m.actualBoundingBoxAscent + m.actualBoundingBoxDescent);
    m.actualBoundingBoxAscent -= shift;
    m.actualBoundingBoxDescent += shift;
    m.fontBoundingBoxAscent -= shift;
    m.fontBoundingBoxDescent += shift;
    return m;
  };

  // Timers pass their extra arguments to the callback.
  for (const name of ['setTimeout', 'setInterval']) {
    const start = window[name];
    window[name] = (callback, ms, ...args) =>
      start(args.length > 0 && typeof callback === 'function' ? () => callback(...args) : callback, ms);
  }

  // `globalAlpha` takes a number in 0..1 (a text as its number) and
  // ignores anything else.
  const alpha = Object.getOwnPropertyDescriptor(context, 'globalAlpha');
  Object.defineProperty(context, 'globalAlpha', {
    ...alpha,
    set(value) {
      const number = +value;
      if (number >= 0 && number <= 1) alpha.set.call(this, number);
    },
  });

  // `dataset` values become texts, as in a browser (p5.js 1.x shows its
  // canvas once `dataset.hidden === 'true'`, having set it to true). An
  // element's map is wrapped as the element makes it, or here for those
  // that already exist.
  const texts = (map) => new Proxy(map, {
    set: (target, key, value) => Reflect.set(target, key, typeof key === 'symbol' ? value : String(value)),
  });
  Object.defineProperty(HTMLElement.prototype, 'dataset', {
    configurable: true,
    set(map) {
      Object.defineProperty(this, 'dataset', { value: texts(map), writable: true, enumerable: true, configurable: true });
    },
  });
  for (const element of [document.documentElement, document.head, document.body]) {
    element.dataset = texts(element.dataset);
  }

  // `getComputedStyle(el).transform` reads "none" when no transform is set.
  const computedStyle = window.getComputedStyle;
  window.getComputedStyle = (element) => new Proxy(computedStyle(element), {
    get: (style, key) => (key === 'transform' ? style.transform || 'none' : style[key]),
  });
})();

// Joined into layout.js's own scope by the DOM tests (never by the player):
// publishes the computed-style functions that layout and painting use and
// that pages cannot reach.
globalThis.__layoutProbe = {
  computeAll, px, splitTop, box4, side, borderOf, fontStr, lineH, tw, tx, camel, measureWith,
  widthCacheSize: () => widthCache.size,
  reuseLayouts: (on) => { reuseLayouts = !!on; },
  placements: () => placementCount,
};

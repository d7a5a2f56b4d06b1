// Joined into layout.js's own scope by the DOM tests (never by the player):
// publishes the computed-style functions that layout and painting use and
// that pages cannot reach, and counts the ways the UI layer was painted.
const probeCounts = { wholeLayouts: 0, wholePaints: 0, repaints: 0, exactMoves: 0, movesLaidOut: 0 };
const probeCounted = (name, f) => function (...args) {
  probeCounts[name]++;
  return f.apply(this, args);
};
wholeUpdate = probeCounted('wholeLayouts', wholeUpdate);
paintWhole = probeCounted('wholePaints', paintWhole);
repaintRects = probeCounted('repaints', repaintRects);
// Kept content that moved: moved by the difference, or laid out again.
moveExactly = ((f) => function (...args) {
  const moved = f.apply(this, args);
  probeCounts[moved ? 'exactMoves' : 'movesLaidOut']++;
  return moved;
})(moveExactly);
// Letter-spaced characters placed as they were before the measures of
// short windows: each character's end measured as the whole text up to
// it (a measure per character of the text before it).
function spacedCharactersByPrefixes(c, text, spacing) {
  const characters = charactersOf(text);
  const offsets = [];
  let prefix = '';
  let left = 0;
  let right = 0;
  for (let k = 0; k < characters.length; k++) {
    prefix += characters[k];
    const end = naturalWidth(c, prefix) + k * spacing;
    const offset = end - naturalWidth(c, characters[k]);
    offsets.push(offset);
    left = Math.min(left, offset);
    right = Math.max(right, end);
  }
  return { characters, offsets, left, right };
}
globalThis.__layoutProbe = {
  computeAll, px, splitTop, box4, side, borderOf, fontStr, lineH, tw, tx, camel, measureWith, canvasReadsColor,
  spacedCharacters, spacedCharactersByPrefixes, backgroundOf, boxShadowOf, textShadowOf, svgPaintValue, svgStrokeWidth,
  svgNumber,
  widthCacheSize: () => widthCache.size,
  reuseLayouts: (on) => { reuseLayouts = !!on; },
  placements: () => placementCount,
  paintCounts: () => Object.assign({}, probeCounts),
  // How the UI layer was painted since `paintCounts` gave `before`: laid
  // out whole, painted whole, painted in rectangles, or not at all.
  paintWay: (before) => {
    if (probeCounts.wholeLayouts > before.wholeLayouts) return 'layout';
    if (probeCounts.wholePaints > before.wholePaints) return 'paint';
    if (probeCounts.repaints > before.repaints) return 'rects';
    return 'none';
  },
};
// The elements that the last update of the UI layer found changed.
damagedElements = ((f) => function (...args) {
  const set = f.apply(this, args);
  globalThis.__lastDamaged = Array.from(set).map((el) => el.tagName + (el.id ? '#' + el.id : '') + '.' + el.className);
  return set;
})(damagedElements);

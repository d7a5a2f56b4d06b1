// ---------------------------------------------------------------------
// The UI layer: the page's elements other than the body's canvases are
// laid out and painted by layout.js into one canvas, listed last, over
// every canvas layer. After a page change it is painted again where the
// change reached (layout.js tells); a canvas inside the page that drew
// since is repainted alone, in its rectangle.
// The hit boxes of the last paint of the page answer which element is
// under the pointer.

let uiCv = null;
let uiOn = false;
let hits = [];

// Images that CSS and img elements name, by URL; the least recently used
// go first (with their native image) past this many.
const IMAGE_CACHE_LIMIT = 256;
const imgCache = new Map();

function imageFor(url) {
  let image = imgCache.get(url);
  if (image) {
    imgCache.delete(url);
    imgCache.set(url, image);
  } else {
    image = new Image();
    const loading = image;
    // The page shows the picture as soon as it is there; one that left
    // the cache while loading is dropped at once.
    image.addEventListener('load', () => {
      if (imgCache.get(url) === loading) markDirty();
      else loading._drop();
    });
    image.src = url;
    imgCache.set(url, image);
    while (imgCache.size > IMAGE_CACHE_LIMIT) {
      const [oldest, old] = imgCache.entries().next().value;
      imgCache.delete(oldest);
      old._drop();
    }
  }
  return image._id ? image : null;
}

const CANVAS_URL = /^qzcanvas:(\d+)$/;

// A loaded image for a URL, or the live canvas of a "qzcanvas:" reference;
// null while loading, after a failed load, or for a dropped canvas.
function imgFor(url) {
  const text = String(url);
  const canvasRef = CANVAS_URL.exec(text);
  if (canvasRef) {
    const id = Number(canvasRef[1]);
    return cvAll.find((canvas) => canvas._id === id) || null;
  }
  return imageFor(text);
}

// The body's children that the UI layer never paints: canvases are screen
// layers of their own, STYLE and SCRIPT elements are never displayed.
const NOT_IN_UI = new Set(['CANVAS', 'STYLE', 'SCRIPT']);

// Set when the UI canvas may not show the page's last paint (nothing was
// shown, or a paint failed): the next paint is a whole one.
let uiStale = true;

// The UI paint after a page change: layout.js lays the page out and paints
// what changed since the last paint (the whole page after a change of
// unknown reach, a new canvas size, or when __pageFull is set). `canvases`
// are the canvases inside the page that drew since. Answers whether
// anything was painted.
function paintDom(canvases) {
  const body = doc.body;
  const changes = takePageChanges();
  hits = [];
  if (!body) return false;
  const shown = body.children.some((el) => !NOT_IN_UI.has(el.tagName) && isShown(el));
  if (!shown) {
    uiStale = true;
    return false;
  }
  const ratio = G.devicePixelRatio || 1;
  const width = Math.round(G.innerWidth * ratio);
  const height = Math.round(G.innerHeight * ratio);
  // A window of no size has nothing to show.
  if (!(width > 0 && height > 0)) {
    uiStale = true;
    return false;
  }
  if (!uiCv) {
    uiCv = new Canvas();
    uiCv._resize(width, height);
    uiStale = true;
  } else if (uiCv._w !== width || uiCv._h !== height) {
    uiCv._resize(width, height);
    uiStale = true;
  }
  if (uiStale || G.__pageFull) changes.whole = true;
  uiStale = true;
  const ctx = uiCv.getContext('2d');
  let list = [];
  try {
    list = G.__pageUpdate(ctx, body, G.innerWidth, G.innerHeight, ratio, changes, canvases,
      cvAll.find((canvas) => canvas._is3d) || null);
    uiStale = false;
  } catch (e) {
    G.__report(e);
  }
  hits = list;
  uiCv._flush();
  return true;
}

// Canvases inside the page that drew since the last paint are repainted
// in their rectangles, with what lies under and over them; the page is
// not laid out again.
function repaintCanvases() {
  const ctx = uiCv.getContext('2d');
  const ratio = G.devicePixelRatio || 1;
  for (const canvas of uiCvDirty) {
    canvas._uiDirty = false;
    if (!canvas._box || !isVisible(canvas)) continue;
    ctx.save();
    ctx.setTransform(ratio, 0, 0, ratio, 0, 0);
    try {
      G.__paintOne(ctx, canvas);
    } catch (e) {
      G.__report(e);
    }
    ctx.restore();
  }
  uiCvDirty.length = 0;
  uiCv._flush();
}

function screenLayers() {
  const layers = canvasLayers();
  if (domDirty) {
    domDirty = false;
    const canvases = uiCvDirty.slice();
    for (const canvas of uiCvDirty) canvas._uiDirty = false;
    uiCvDirty.length = 0;
    uiOn = paintDom(canvases);
  } else if (uiCvDirty.length && uiOn && uiCv) {
    repaintCanvases();
  }
  if (uiOn && uiCv) layers.push([uiCv._id, 0, 0, G.innerWidth, G.innerHeight, 1]);
  writeLayers(layers);
}

// The element of the last hit box that holds the point, edges included.
// A box without area holds no point, as in browsers. The hit boxes come
// in nested lists, in painting order; they are searched from the last.
function domHit(x, y) {
  const stack = [hits, hits.length];
  while (stack.length) {
    let at = stack.pop();
    const list = stack.pop();
    while (at > 0) {
      const hit = list[--at];
      if (Array.isArray(hit)) {
        stack.push(list, at, hit, hit.length);
        break;
      }
      if (hit.w > 0 && hit.h > 0 && x >= hit.x && x <= hit.x + hit.w && y >= hit.y && y <= hit.y + hit.h) return hit.el;
    }
  }
  return null;
}

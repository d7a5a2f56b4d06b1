// ---------------------------------------------------------------------
// Published names.

G.__dummy = dummy;
G.__cssAdd = cssAdd;
G.__sameDeclarations = sameDeclarations;
G.document = doc;
for (const name of ['Event', 'CustomEvent', 'KeyboardEvent', 'MouseEvent', 'PointerEvent', 'WheelEvent', 'TouchEvent']) {
  G[name] = Ev;
}
G.HTMLElement = El;
G.Element = El;
G.Node = El;
G.EventTarget = Target;
if (typeof G.DOMException !== 'function') G.DOMException = DOMExceptionClass;
G.HTMLCanvasElement = Canvas;
G.CanvasRenderingContext2D = Ctx2D;
G.ImageData = ImageData;
G.OffscreenCanvas = OffscreenCanvas;
if (typeof G.btoa !== 'function') G.btoa = btoa;
G.__flushCanvases = function () {
  for (let i = 0; i < cvAll.length; i++) cvAll[i]._flush();
};
G.__layers = screenLayers;
G.__domHit = domHit;
G.__imgFor = imgFor;

// The window.
G.__win = win;
G.addEventListener = (type, fn, options) => win.addEventListener(type, fn, options);
G.removeEventListener = (type, fn) => win.removeEventListener(type, fn);
G.dispatchEvent = (event) => win.dispatchEvent(event);
G.__resize = resize;
G.__input = input;
G.screen = screenInfo;
G.location = locationInfo;
G.history = { pushState() {}, replaceState() {} };
G.matchMedia = matchMedia;
G.getComputedStyle = getComputedStyle;
G.navigator = navigatorInfo;
// So that a test for ontouchstart in the window succeeds on touch set-ups.
if (QZN.touch) G.ontouchstart = null;
G.parent = host;
G.top = host;
G.close = closeWindow;
G.__post = post;
G.__postJson = postJson;
G.localStorage = store.area;
G.sessionStorage = session.area;
G.__flushStore = flushStore;
G.Image = Image;
G.Audio = Audio;
G.speechSynthesis = undefined;

// Minimal Web interfaces.
defineMissing('atob', atob);
if (typeof G.TextDecoder !== 'function') G.TextDecoder = TextDecoder;
else if (typeof G.TextDecoder.prototype.decode !== 'function') G.TextDecoder.prototype.decode = TextDecoder.prototype.decode;
if (typeof G.TextEncoder !== 'function') G.TextEncoder = TextEncoder;
else if (typeof G.TextEncoder.prototype.encode !== 'function') G.TextEncoder.prototype.encode = TextEncoder.prototype.encode;
defineMissing('AbortController', AbortController);
G.Blob = Blob;
if (typeof G.URL !== 'function') G.URL = URLParts;
G.URL.createObjectURL = createObjectURL;
G.URL.revokeObjectURL = revokeObjectURL;
defineMissing('crypto', {});
if (G.crypto.getRandomValues === undefined) G.crypto.getRandomValues = getRandomValues;
if (G.crypto.randomUUID === undefined) G.crypto.randomUUID = randomUUID;
defineMissing('structuredClone', structuredClone);
defineMissing('requestIdleCallback', requestIdleCallback);
defineMissing('cancelIdleCallback', cancelIdleCallback);
defineMissing('Headers', Headers);
defineMissing('Request', Request);
G.ResizeObserver = InertObserver;
G.IntersectionObserver = InertObserver;
G.MutationObserver = InertObserver;
G.FontFace = FontFace;
G.fetch = fetch;
G.XMLHttpRequest = XMLHttpRequest;
G.Worker = undefined;

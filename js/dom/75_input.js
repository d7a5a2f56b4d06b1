// ---------------------------------------------------------------------
// Input: the shell's __input calls become keyboard, pointer, mouse, wheel
// and touch events, carried from their target up through the tree to the
// body, the document and the window. Pointer capture lives here too.

const pointerCaptures = new Map();  // pointer id -> the element that captured it
const fingers = new Map();          // pointer id -> touch record

const touchTypeOf = {
  pointerdown: 'touchstart',
  pointermove: 'touchmove',
  pointerup: 'touchend',
  pointercancel: 'touchcancel',
};

function captureMethods() {
  const methods = {
    setPointerCapture(id) { pointerCaptures.set(Number(id), this); },
    releasePointerCapture(id) {
      if (pointerCaptures.get(Number(id)) === this) pointerCaptures.delete(Number(id));
    },
    hasPointerCapture(id) { return pointerCaptures.get(Number(id)) === this; },
  };
  for (const name of Object.keys(methods)) {
    Object.defineProperty(El.prototype, name, { value: methods[name], writable: true, configurable: true });
  }
}
captureMethods();

// Keys go to the focused element alone, then the document and the window.
function keyInput(type, code, key, modifiers) {
  // Escape releases the pointer lock; the game does not see that press.
  if (type === 'keydown' && code === 'Escape' && doc.pointerLockElement) {
    doc.exitPointerLock();
    return;
  }
  const bits = Number(modifiers) || 0;
  const event = new Ev(type, {
    bubbles: true,
    code: String(code),
    key: String(key),
    repeat: false,
    shiftKey: (bits & 1) !== 0,
    ctrlKey: (bits & 2) !== 0,
    altKey: (bits & 4) !== 0,
    metaKey: (bits & 8) !== 0,
  });
  const active = doc.activeElement;
  if (active && active !== doc.body) active.dispatchEvent(event);
  if (event._stop) return;
  if (!event.target) event.target = doc.body;
  doc.dispatchEvent(event);
  if (!event._stop) win.dispatchEvent(event);
}

// The last canvas in document order below the body that is not hidden by
// its own display; a hidden ancestor does not count.
function topCanvas() {
  let top = null;
  findInTree(doc.body, (node) => {
    if (node !== doc.body && node.tagName === 'CANVAS' && node.style.display !== 'none') top = node;
  });
  return top;
}

function pointerTarget(type, x, y, pid) {
  if (doc.pointerLockElement) return doc.pointerLockElement;
  if (type.startsWith('pointer') && pointerCaptures.has(pid)) return pointerCaptures.get(pid);
  const hit = typeof G.__domHit === 'function' ? G.__domHit(x, y) : null;
  return hit || topCanvas() || doc.body;
}

// From the target up to the body's child, then the body (unless it is the
// target: the body's own listeners never hear its own events), the document
// and the window, until propagation is stopped.
function propagate(event, target) {
  const body = doc.body;
  event.target = target;
  for (let node = target; node && node !== body; node = node.parentNode) {
    node.dispatchEvent(event);
    if (event._stop) return;
  }
  if (target !== body) {
    body.dispatchEvent(event);
    if (event._stop) return;
  }
  doc.dispatchEvent(event);
  if (!event._stop) win.dispatchEvent(event);
}

function pointerInput(type, x, y, button, buttons, dx, dy, pid, ptype, prim) {
  pid = Number(pid) || 1;
  ptype = ptype ? String(ptype) : 'mouse';
  const target = pointerTarget(type, x, y, pid);
  // The capturing element still receives the event that ends its capture.
  if (type === 'pointerup' || type === 'pointercancel') pointerCaptures.delete(pid);
  const moveX = dx === undefined ? 0 : dx;
  const moveY = dy === undefined ? 0 : dy;
  const touch = ptype === 'touch';
  const event = new Ev(type, {
    clientX: x, pageX: x, offsetX: x, screenX: x,
    clientY: y, pageY: y, offsetY: y, screenY: y,
    button,
    buttons,
    pointerId: pid,
    pointerType: ptype,
    isPrimary: ptype === 'mouse' ? true : !!prim,
    width: touch ? 20 : 1,
    height: touch ? 20 : 1,
    pressure: buttons ? 0.5 : 0,
    movementX: moveX,
    movementY: moveY,
    deltaX: type === 'wheel' ? moveX : 0,
    deltaY: type === 'wheel' ? moveY : 0,
    deltaMode: 0,
    bubbles: true,
  });
  propagate(event, target);
  const touchType = touch ? touchTypeOf[type] : undefined;
  if (touchType) touchInput(touchType, x, y, pid, target);
}

// A touch event for a finger's pointer event, from the element the finger
// first touched. It is an event of its own: stopping the pointer event does
// not stop it.
function touchInput(type, x, y, pid, target) {
  let finger = fingers.get(pid);
  if (!finger) {
    finger = { identifier: pid, target };
    fingers.set(pid, finger);
  }
  finger.clientX = finger.pageX = finger.screenX = x;
  finger.clientY = finger.pageY = finger.screenY = y;
  finger.force = 1;
  finger.radiusX = 10;
  finger.radiusY = 10;
  if (type === 'touchend' || type === 'touchcancel') fingers.delete(pid);
  const touches = [...fingers.values()].sort((a, b) => a.identifier - b.identifier);
  const event = new Ev(type, {
    touches,
    changedTouches: [finger],
    targetTouches: touches.filter((other) => other.target === finger.target),
    bubbles: true,
    cancelable: true,
  });
  propagate(event, finger.target);
}

// The shell's input hook: one call per input event.
function input(type, code, key, x, y, button, buttons, dx, dy, pid, ptype, prim) {
  type = String(type);
  if (type === 'keydown' || type === 'keyup') keyInput(type, code, key, buttons);
  else pointerInput(type, x, y, button, buttons, dx, dy, pid, ptype, prim);
}

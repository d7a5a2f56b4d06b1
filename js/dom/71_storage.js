// ---------------------------------------------------------------------
// localStorage, kept in the store file, and sessionStorage, in memory
// only. Maps have no prototype, so any key text is an ordinary key; their
// key order (array indices ascending, then insertion order) is the
// engine's own property order.

function makeStorage(changed) {
  let map = Object.create(null);
  const area = {
    getItem(key) {
      key = String(key);
      return hasOwn(map, key) ? map[key] : null;
    },
    setItem(key, value) {
      map[String(key)] = String(value);
      changed();
    },
    removeItem(key) {
      delete map[String(key)];
      changed();
    },
    clear() {
      map = Object.create(null);
      changed();
    },
    key(index) {
      const keys = Object.keys(map);
      const at = Number(index) >>> 0;
      return at < keys.length ? keys[at] : null;
    },
    get length() { return Object.keys(map).length; },
  };
  return { area, map: () => map, replace(next) { map = next; } };
}

let storeDirty = false;  // changed since the last save
let storeAt = 0;         // QZN.clock() of the last save
const store = makeStorage(() => { storeDirty = true; });
const session = makeStorage(() => {});

function loadStore() {
  if (typeof QZN.storeLoad !== 'function') return;
  try {
    const text = QZN.storeLoad();
    if (typeof text !== 'string' || text === '') return;
    const parsed = JSON.parse(text);
    if (parsed === null || typeof parsed !== 'object') throw new TypeError('в хранилище не объект JSON');
    const map = Object.create(null);
    for (const key of Object.keys(parsed)) map[key] = parsed[key];
    store.replace(map);
  } catch (e) {
    console.warn('localStorage: ' + e);
  }
}
loadStore();

// Saves at most once per second of the player clock unless forced. The
// native answers 0 when it could not save; the store then stays changed,
// so a later flush tries again.
function flushStore(force) {
  if (!storeDirty || typeof QZN.storeSave !== 'function') return;
  const now = typeof QZN.clock === 'function' ? QZN.clock() : 0;
  if (!force && now - storeAt < 1000) return;
  storeDirty = false;
  storeAt = now;
  try {
    if (QZN.storeSave(JSON.stringify(store.map())) === 0) storeDirty = true;
  } catch (e) {
    storeDirty = true;
  }
}

function closeWindow() {
  if (typeof G.__flushStore === 'function') G.__flushStore(true);
  QZN.quit();
}

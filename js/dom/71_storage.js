// ---------------------------------------------------------------------
// localStorage, kept in the store file, and sessionStorage, in memory
// only. Maps have no prototype, so any key text is an ordinary key; their
// key order (array indices ascending, then insertion order) is the
// engine's own property order.
//
// As in browsers, a storage area also shows its items as properties,
// through the engine's own property hooks (QZN.itemArea): a name found on
// the area or its prototype chain (its members, Object's) keeps that
// property, and any other name is an item that reads, writes, deletes,
// defineProperty, in and key lists reach as getItem, setItem and
// removeItem do. Key lists name every item, those named like members too,
// as Chromium's do. The members are not enumerable, so for...in lists the
// items only. Without the maker (the DOM scripts run in node) the area has
// its members only.

function makeStorage(changed) {
  let map = Object.create(null);
  const methods = {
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
  const members = {};
  for (const name of Object.keys(methods)) {
    Object.defineProperty(members, name, { ...Object.getOwnPropertyDescriptor(methods, name), enumerable: false });
  }
  const hooks = {
    get(name) { return hasOwn(map, name) ? map[name] : undefined; },
    set(name, value) { methods.setItem(name, value); },
    remove(name) {
      if (!hasOwn(map, name)) return false;
      methods.removeItem(name);
      return true;
    },
    names() { return Object.keys(map); },
  };
  const area = typeof QZN.itemArea === 'function' ? QZN.itemArea(members, hooks) : Object.create(members);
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
    __playerConsole.warn('localStorage: ' + e);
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

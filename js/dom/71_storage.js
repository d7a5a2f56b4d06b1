// ---------------------------------------------------------------------
// localStorage, kept in the store file, and sessionStorage, in memory
// only. Maps have no prototype, so any key text is an ordinary key; their
// key order (array indices ascending, then insertion order) is the
// engine's own property order.
//
// As in browsers, a storage area also shows its items as properties:
// reading, writing and deleting a name that is not one of its members (on
// its prototype chain, or an own property) goes to the store as getItem,
// setItem and removeItem do, and in, Object.keys and for...in see those
// items. Writing a member's name makes an ordinary own property, as
// Chromium does. The members are not enumerable, so for...in lists the
// items only.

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
  const target = Object.create(members);
  const isItemName = (key) => typeof key === 'string' && !(key in target);
  const isItem = (key) => isItemName(key) && hasOwn(map, key);
  const area = new Proxy(target, {
    get(object, key, receiver) {
      return isItem(key) ? map[key] : Reflect.get(object, key, receiver);
    },
    set(object, key, value, receiver) {
      if (receiver !== area || !isItemName(key)) return Reflect.set(object, key, value, receiver);
      methods.setItem(key, value);
      return true;
    },
    has(object, key) {
      return isItem(key) || Reflect.has(object, key);
    },
    deleteProperty(object, key) {
      if (!isItem(key)) return Reflect.deleteProperty(object, key);
      methods.removeItem(key);
      return true;
    },
    ownKeys(object) {
      return Object.keys(map).filter(isItemName).concat(Reflect.ownKeys(object));
    },
    getOwnPropertyDescriptor(object, key) {
      if (!isItem(key)) return Reflect.getOwnPropertyDescriptor(object, key);
      return { value: map[key], writable: true, enumerable: true, configurable: true };
    },
    defineProperty(object, key, descriptor) {
      if (!isItemName(key)) return Reflect.defineProperty(object, key, descriptor);
      // An item holds a text: an accessor cannot be one.
      if (!('value' in descriptor) && !('writable' in descriptor)) return false;
      methods.setItem(key, descriptor.value);
      return true;
    },
    // Items come and go, so the area stays extensible (Object.freeze fails).
    preventExtensions() { return false; },
  });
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

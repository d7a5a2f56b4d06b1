// localStorage's items as properties: reads, writes and deletes of names
// that are not its members go to the store, and in, Object.keys and
// for...in see the items; names of members keep their members.
(function () {
  const store = localStorage;
  const sorted = (list) => list.slice().sort();
  const attempt = (work) => {
    try {
      return String(work());
    } catch (e) {
      return e.name;
    }
  };
  store.clear();

  store.best = 42;
  check('property write is an item', [store.getItem('best'), typeof store.best, store.best, store.length].join(','));
  store.setItem('name', '\u0418\u0440\u0430');
  check('item is a property', [store.name, store['name'], 'name' in store, 'missing' in store, String(store.missing)].join(','));
  store.obj = { a: 1 };
  store.list = [1, 2];
  store.none = null;
  store.nothing = undefined;
  check('values become their text', [store.obj, store.list, store.none, store.nothing].join('|'));
  check('Object.keys lists the items', sorted(Object.keys(store)).join(','));
  check('for...in lists the items', sorted((() => { const keys = []; for (const k in store) keys.push(k); return keys; })()).join(','));
  check('JSON of the area', sorted(Object.entries(JSON.parse(JSON.stringify(store))).map((e) => e.join('='))).join(','));
  check('spread', sorted(Object.keys({ ...store })).join(','));
  check('own descriptor', JSON.stringify(Object.getOwnPropertyDescriptor(store, 'best')));
  check('hasOwnProperty', [store.hasOwnProperty('best'), Object.prototype.hasOwnProperty.call(store, 'getItem')].join(','));

  check('delete an item', [delete store.best, store.getItem('best'), 'best' in store, String(store.best), store.length].join(','));
  check('delete a missing name', [delete store.never, store.length].join(','));
  check('removeItem takes the property', (store.removeItem('obj'), [String(store.obj), 'obj' in store].join(',')));

  // Items named like members: the members win, the items stay reachable
  // through getItem and are not own properties.
  store.clear();
  store.setItem('getItem', 'g');
  store.setItem('length', 'L');
  store.setItem('key', 'k');
  store.setItem('toString', 't');
  store.setItem('plain', 'p');
  check('members win over items', [typeof store.getItem, typeof store.length, typeof store.key, typeof store.toString, store.getItem('getItem'), store.getItem('length')].join(','));
  check('items named like members are not own', [Object.entries(store).join(';'), Object.hasOwn(store, 'getItem'), Object.hasOwn(store, 'plain')].join(','));
  check('in for items named like members', ['getItem' in store, 'length' in store, 'plain' in store].join(','));
  check('delete of a member name keeps the item', [delete store.getItem, typeof store.getItem, store.getItem('getItem')].join(','));

  // Writing a member's name makes an own property, not an item.
  store.clear();
  store.key = 'own';
  check('member write is an own property', [typeof store.key, store.getItem('key'), store.length, Object.keys(store).join(',')].join(','));
  check('own property outlives clear', (store.clear(), [store.key, Object.keys(store).join(',')].join(',')));
  check('deleting it brings the member back', [delete store.key, typeof store.key].join(','));
  store.length = 5;
  check('length stays the count', [store.length, store.getItem('length')].join(','));
  check('strict write of length', attempt(() => { 'use strict'; store.length = 5; }));

  // Other ways in.
  store.clear();
  store[3] = 'three';
  store[''] = 'empty';
  check('index and empty names', [store.getItem('3'), store[3], store.getItem(''), '' in store].join(','));
  Object.defineProperty(store, 'defined', { value: 7 });
  check('defineProperty of a value', [store.getItem('defined'), JSON.stringify(Object.getOwnPropertyDescriptor(store, 'defined'))].join(','));
  check('defineProperty of an accessor', attempt(() => Object.defineProperty(store, 'acc', { get() { return 1; } })) + ',' + store.getItem('acc'));
  const symbol = Symbol('s');
  store[symbol] = 5;
  check('symbols are plain properties', [store[symbol], Object.keys(store).length, Object.getOwnPropertySymbols(store).length].join(','));
  check('freeze', attempt(() => Object.freeze(store)));
  const child = Object.create(store);
  child.inherited = 1;
  check('a write through an heir stays on it', [store.getItem('inherited'), Object.keys(child).join(','), child.hasOwnProperty('inherited')].join(','));

  // defineProperty with each kind of descriptor, on a new name and over an
  // item: a data descriptor stores its value whatever its flags say, and
  // the item stays writable, enumerable and configurable; an accessor
  // stores nothing. No case throws and stores, or answers without storing.
  const descriptors = [
    ['value, not configurable, writable', { value: 'N', configurable: false, writable: true }],
    ['value alone', { value: 'V' }],
    ['value, not writable', { value: 'W', writable: false }],
    ['value, not enumerable', { value: 'E', enumerable: false }],
    ['value, every flag false', { value: 'F', writable: false, enumerable: false, configurable: false }],
    ['a number value', { value: 5 }],
    ['an object value', { value: { a: 1 } }],
    ['flags without a value', { writable: true, configurable: true }],
    ['an empty descriptor', {}],
    ['a getter', { get() { return 1; } }],
    ['a setter', { set() {} }],
  ];
  const described = (key) => JSON.stringify(Object.getOwnPropertyDescriptor(store, key));
  const outcome = (work) => {
    try {
      return String(work());
    } catch (e) {
      return e.name;
    }
  };
  for (const [name, descriptor] of descriptors) {
    store.clear();
    const defined = outcome(() => Object.defineProperty(store, 'dn', descriptor) === store);
    check('defineProperty, ' + name, [defined, store.getItem('dn'), store.length, described('dn')].join(' | '));
    store.clear();
    store.setItem('dn', 'old');
    const over = outcome(() => Object.defineProperty(store, 'dn', descriptor) === store);
    check('defineProperty over an item, ' + name, [over, store.getItem('dn'), store.length, described('dn')].join(' | '));
  }
  store.clear();
  check('Reflect.defineProperty of a value, not configurable',
    [outcome(() => Reflect.defineProperty(store, 'dn', { value: 'R', configurable: false })), store.getItem('dn')].join(' | '));
  store.clear();
  check('Reflect.defineProperty of an accessor',
    [outcome(() => Reflect.defineProperty(store, 'dn', { get() { return 1; } })), store.getItem('dn'), store.length].join(' | '));
  store.clear();
  check('strict defineProperty of an accessor',
    [outcome(() => { 'use strict'; return Object.defineProperty(store, 'dn', { get() { return 1; } }) === store; }), store.length].join(' | '));
  store.clear();
  // A member's name defined with a value: an own property, no item.
  const area = Object.getPrototypeOf(store);
  const lengthOf = Object.getOwnPropertyDescriptor(area, 'length').get;
  for (const name of ['getItem', 'length', 'toString', '__proto__', 'constructor']) {
    const defined = outcome(() => Object.defineProperty(store, name, { value: 'M', writable: true, enumerable: true, configurable: true }) === store);
    check('defineProperty of the member name ' + name, [defined, area.getItem.call(store, name), lengthOf.call(store),
      described(name), Object.keys(store).join(',')].join(' | '));
    const deleted = delete store[name];
    check('its own property deleted, ' + name, [deleted, typeof store[name], area.getItem.call(store, name), lengthOf.call(store)].join(' | '));
  }

  // Items named like the members of the area and of Object, and names
  // that are indices: how each is listed, read and described (of the names
  // for...in lists, the items).
  const listed = (name) => {
    store.clear();
    store.setItem('a', '1');
    store.setItem(name, 'v');
    const forIn = [];
    for (const key in store) if (store.getItem(key) !== null) forIn.push(key);
    return [
      sorted(Object.keys(store)).join(','),
      sorted(forIn).join(','),
      sorted(Object.getOwnPropertyNames(store)).join(','),
      sorted(Object.entries(store).map((entry) => entry.join('='))).join(','),
      described(name),
      Object.prototype.hasOwnProperty.call(store, name),
      name in store,
      typeof store[name],
      sorted(Object.keys({ ...store })).join(','),
    ].join(' | ');
  };
  for (const name of ['__proto__', 'constructor', 'toString', 'hasOwnProperty', 'valueOf', 'isPrototypeOf',
    '__defineGetter__', 'getItem', 'setItem', 'key', 'clear', 'removeItem', 'length', 'toJSON', 'then', '0', '4294967295']) {
    check('an item named ' + name, listed(name));
  }
  store.clear();
  const throwing = { toString() { throw new RangeError('no text'); } };
  check('a value whose text form throws', [outcome(() => { store.bad = throwing; }),
    outcome(() => Object.defineProperty(store, 'bad', { value: throwing })), store.getItem('bad'), store.length].join(' | '));
  const enumerableNames = ['best', '0', 'then', 'getItem'];
  for (const name of enumerableNames) store.setItem(name, 'v');
  check('propertyIsEnumerable of items', enumerableNames.map((name) => Object.prototype.propertyIsEnumerable.call(store, name)).join(','));
  store.clear();
  store.setItem('a', '1');
  store.setItem('__proto__', 'P2');
  check('an item named __proto__: length, key and getItem',
    [store.length, sorted([store.key(0), store.key(1)]).join(','), store.getItem('__proto__'), Object.getPrototypeOf(store) === area].join(' | '));
  const json = outcome(() => JSON.stringify(store));
  check('JSON of an area with an item named __proto__', json);
  store.clear();
  store.setItem('a', '1');
  store.setItem('toString', 't');
  store.setItem('constructor', 'c');
  check('JSON of an area with items named like members', JSON.stringify(store));
  store.clear();

  sessionStorage.clear();
  sessionStorage.s = 1;
  check('sessionStorage too', [sessionStorage.getItem('s'), Object.keys(sessionStorage).join(','), store.getItem('s')].join(','));
  sessionStorage.clear();
  store.clear();
  done();
})();

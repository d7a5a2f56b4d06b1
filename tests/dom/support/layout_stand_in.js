// Test stand-ins for the parsing globals that layout.js publishes
// (__cssParse, __htmlParse, __queryAll, __matches), installed only where
// layout.js has not defined them yet. They follow layout.js's rules for
// the small pages the tests build.
(function () {
  'use strict';
  const G = globalThis;

  const VOID = new Set(['br', 'img', 'input', 'hr', 'meta', 'link', 'source', 'wbr', 'col', 'area', 'base', 'embed', 'track']);
  const ENT = { amp: '&', lt: '<', gt: '>', quot: '"', apos: "'", nbsp: '\u00a0' };

  function camel(name) { return name.replace(/-([a-z])/g, (m, c) => c.toUpperCase()); }

  function cssParse(text, record) {
    for (const piece of String(text === undefined ? '' : text).split(';')) {
      const colon = piece.indexOf(':');
      if (colon < 0) continue;
      const name = piece.slice(0, colon).trim().toLowerCase();
      if (!name) continue;
      const value = piece.slice(colon + 1).trim().replace(/\s*!important$/, '');
      const parts = value.split(/\s+/);
      if (name === 'inset') {
        record.top = parts[0];
        record.right = parts[1] || parts[0];
        record.bottom = parts[2] || parts[0];
        record.left = parts[3] || parts[1] || parts[0];
      } else if (name === 'place-items') {
        record.alignItems = parts[0];
        record.justifyItems = parts[1] || parts[0];
      } else if (name === 'place-content') {
        record.alignContent = parts[0];
        record.justifyContent = parts[1] || parts[0];
      } else {
        record[camel(name)] = value;
      }
    }
  }

  function unent(text) {
    return text.replace(/&(#[xX][0-9a-fA-F]+|#[0-9]+|[a-zA-Z]+);/g, (whole, body) => {
      if (body[0] === '#') {
        const code = body[1] === 'x' || body[1] === 'X' ? parseInt(body.slice(2), 16) : parseInt(body.slice(1), 10);
        return String.fromCodePoint(code);
      }
      const named = ENT[body.toLowerCase()];
      return named === undefined ? whole : named;
    });
  }

  function htmlParse(text, parent, doc) {
    const stack = [parent];
    const tokens = /<!--[\s\S]*?-->|<\/([a-zA-Z0-9-]+)\s*>|<([a-zA-Z][a-zA-Z0-9-]*)((?:\s+[^\s=>/]+(?:=(?:"[^"]*"|'[^']*'|[^\s>]*))?)*)\s*(\/?)>|[^<]+|</g;
    let m;
    while ((m = tokens.exec(text))) {
      const top = stack[stack.length - 1];
      if (m[0].startsWith('<!--')) continue;
      if (m[1]) {
        const tag = m[1].toUpperCase();
        for (let i = stack.length - 1; i >= 1; i--) {
          if (stack[i].tagName === tag) { stack.length = i; break; }
        }
      } else if (m[2]) {
        const name = m[2].toLowerCase();
        const el = doc.createElement(name);
        const attrs = /\s+([^\s=>/]+)(?:=("[^"]*"|'[^']*'|[^\s>]*))?/g;
        let a;
        while ((a = attrs.exec(m[3]))) {
          let value = a[2] === undefined ? '' : a[2];
          if (value[0] === '"' || value[0] === "'") value = value.slice(1, -1);
          el.setAttribute(a[1], unent(value));
        }
        top.appendChild(el);
        if (!m[4] && !VOID.has(name)) stack.push(el);
      } else {
        top.appendChild(doc.createTextNode(unent(m[0])));
      }
    }
  }

  function compound(text) {
    const part = { tag: null, id: null, cls: [] };
    const tokens = /([.#]?)([a-zA-Z_-][\w-]*)|\*/g;
    let m;
    while ((m = tokens.exec(text))) {
      if (m[0] === '*') part.tag = null;
      else if (m[1] === '.') part.cls.push(m[2]);
      else if (m[1] === '#') part.id = m[2];
      else part.tag = m[2].toUpperCase();
    }
    return part;
  }

  function matchC(el, part) {
    if (!el || !el.tagName || el.nodeType === 3 || !el.classList) return false;
    if (part.tag && el.tagName !== part.tag) return false;
    if (part.id && el.id !== part.id) return false;
    return part.cls.every((c) => el.classList.contains(c));
  }

  function matchSel(el, selector) {
    const tokens = selector.trim().replace(/\s*>\s*/g, ' > ').split(/\s+/);
    let i = tokens.length - 1;
    if (!matchC(el, compound(tokens[i]))) return false;
    let node = el;
    i--;
    while (i >= 0) {
      if (tokens[i] === '>') {
        node = node.parentNode;
        if (!matchC(node, compound(tokens[i - 1]))) return false;
        i -= 2;
      } else {
        const part = compound(tokens[i]);
        do { node = node.parentNode; } while (node && !matchC(node, part));
        if (!node) return false;
        i--;
      }
    }
    return true;
  }

  function matches(el, list) { return String(list).split(',').some((s) => matchSel(el, s)); }

  function queryAll(root, list, one) {
    const found = [];
    const walk = (node) => {
      for (const child of node.children) {
        if (matches(child, list)) {
          found.push(child);
          if (one) return true;
        }
        if (walk(child)) return true;
      }
      return false;
    };
    walk(root);
    return found;
  }

  if (typeof G.__cssParse !== 'function') G.__cssParse = cssParse;
  if (typeof G.__htmlParse !== 'function') G.__htmlParse = htmlParse;
  if (typeof G.__matches !== 'function') G.__matches = matches;
  if (typeof G.__queryAll !== 'function') G.__queryAll = queryAll;
})();

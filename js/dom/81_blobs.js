// ---------------------------------------------------------------------
// Blobs and URLs. Object URLs only let images load blobs: an image given
// a registered blob: URL loads the blob's data URL instead.

const blobs = new Map();
let blobN = 0;

class Blob {
  constructor(parts, options) {
    const pieces = [];
    for (const part of parts || []) {
      if (typeof part === 'string') pieces.push(utf8Encode(part));
      else if (part instanceof Blob) pieces.push(part._u8);
      else {
        const bytes = bytesOf(part);
        if (bytes) pieces.push(bytes);
      }
    }
    let size = 0;
    for (const piece of pieces) size += piece.length;
    this._u8 = new Uint8Array(size);
    let at = 0;
    for (const piece of pieces) {
      this._u8.set(piece, at);
      at += piece.length;
    }
    this.size = size;
    this.type = options && options.type ? String(options.type) : '';
  }

  arrayBuffer() { return Promise.resolve(this._u8.slice().buffer); }

  _data() {
    return 'data:' + (this.type || 'application/octet-stream') + ';base64,' + bytesToBase64(this._u8);
  }
}

function createObjectURL(blob) {
  const url = 'blob:qz/' + ++blobN;
  blobs.set(url, blob);
  return url;
}

function revokeObjectURL(url) { blobs.delete(String(url)); }

function percentDecoded(text) {
  try {
    return decodeURIComponent(text);
  } catch (e) {
    return text;  // a malformed escape stays as written
  }
}

// The query's names and values; set changes this map only.
class SearchParams {
  constructor(search) {
    this._m = new Map();
    for (const item of search.replace(/^\?/, '').split('&')) {
      if (!item) continue;
      const eq = item.indexOf('=');
      const name = percentDecoded(eq < 0 ? item : item.slice(0, eq));
      if (!this._m.has(name)) this._m.set(name, percentDecoded(eq < 0 ? '' : item.slice(eq + 1)));
    }
  }
  get(name) {
    name = String(name);
    return this._m.has(name) ? this._m.get(name) : null;
  }
  has(name) { return this._m.has(String(name)); }
  set(name, value) { this._m.set(String(name), String(value)); }
  forEach(callback) { this._m.forEach((value, name) => callback(value, name)); }
}

// A relative URL is joined to the base's folder; dot segments stay.
class URLParts {
  constructor(url, base) {
    let href = String(url);
    const scheme = /^[A-Za-z]+:/;
    if (base !== undefined && !scheme.test(href)) {
      const baseText = String(base);
      href = baseText.slice(0, baseText.lastIndexOf('/') + 1) + href;
    }
    this.href = href;
    const protocol = scheme.exec(href);
    this.protocol = protocol ? protocol[0] : '';
    let rest = href.slice(this.protocol.length);
    let authority = '';
    if (rest.startsWith('//')) {
      const end = rest.slice(2).search(/[/?#]/);
      authority = end < 0 ? rest.slice(2) : rest.slice(2, end + 2);
      rest = end < 0 ? '' : rest.slice(end + 2);
    }
    this.host = authority;
    this.hostname = authority;
    const hashAt = rest.indexOf('#');
    this.hash = hashAt < 0 ? '' : rest.slice(hashAt);
    if (hashAt >= 0) rest = rest.slice(0, hashAt);
    const queryAt = rest.indexOf('?');
    this.search = queryAt < 0 ? '' : rest.slice(queryAt);
    this.pathname = (queryAt < 0 ? rest : rest.slice(0, queryAt)) || '/';
    this.origin = this.protocol && this.host ? this.protocol + '//' + this.host : 'null';
    this.searchParams = new SearchParams(this.search);
  }
  toString() { return this.href; }
}

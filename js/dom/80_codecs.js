// ---------------------------------------------------------------------
// Base64 and UTF-8 text codecs.

const BASE64 = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/';
const BASE64_CODES = Uint8Array.from(BASE64, (ch) => ch.charCodeAt(0));
const PAD_CODE = 61;  // '='

// Base64 of byte values (an array or typed array of 0 to 255). The
// characters are written as codes into one array and made text in chunks,
// so that a picture's bytes take one pass.
function bytesToBase64(bytes) {
  const n = bytes.length;
  const out = new Uint8Array(Math.ceil(n / 3) * 4);
  let o = 0;
  let i = 0;
  for (; i + 2 < n; i += 3) {
    const bits = ((bytes[i] & 255) << 16) | ((bytes[i + 1] & 255) << 8) | (bytes[i + 2] & 255);
    out[o++] = BASE64_CODES[bits >> 18];
    out[o++] = BASE64_CODES[(bits >> 12) & 63];
    out[o++] = BASE64_CODES[(bits >> 6) & 63];
    out[o++] = BASE64_CODES[bits & 63];
  }
  if (i < n) {
    const two = i + 1 < n;
    const bits = ((bytes[i] & 255) << 16) | (two ? (bytes[i + 1] & 255) << 8 : 0);
    out[o++] = BASE64_CODES[bits >> 18];
    out[o++] = BASE64_CODES[(bits >> 12) & 63];
    out[o++] = two ? BASE64_CODES[(bits >> 6) & 63] : PAD_CODE;
    out[o++] = PAD_CODE;
  }
  // Chunks of 4096 codes: far larger argument lists make the call slower.
  let text = '';
  for (let k = 0; k < out.length; k += 0x1000) text += String.fromCharCode.apply(null, out.subarray(k, k + 0x1000));
  return text;
}

function btoa(text) {
  text = String(text);
  const bytes = new Uint8Array(text.length);
  for (let i = 0; i < text.length; i++) {
    const code = text.charCodeAt(i);
    if (code > 255) {
      throw new DOMExceptionClass('The string contains characters outside of the Latin1 range.',
        'InvalidCharacterError');
    }
    bytes[i] = code;
  }
  return bytesToBase64(bytes);
}

const BASE64_VALUES = (() => {
  const values = new Int16Array(128).fill(-1);
  for (let i = 0; i < BASE64.length; i++) values[BASE64.charCodeAt(i)] = i;
  return values;
})();

// Characters outside the alphabet are skipped rather than refused.
function atob(text) {
  text = String(text).replace(/[\s=]/g, '');
  const chunks = [];
  let codes = [];
  let bits = 0;
  let count = 0;
  for (let i = 0; i < text.length; i++) {
    const code = text.charCodeAt(i);
    const value = code < 128 ? BASE64_VALUES[code] : -1;
    if (value < 0) continue;
    bits = ((bits << 6) | value) & 0xffffff;
    count += 6;
    if (count >= 8) {
      count -= 8;
      codes.push((bits >> count) & 0xff);
      if (codes.length === 0x8000) {
        chunks.push(String.fromCharCode.apply(null, codes));
        codes = [];
      }
    }
  }
  chunks.push(String.fromCharCode.apply(null, codes));
  return chunks.join('');
}

// The bytes of a typed array, a data view or an array buffer.
function bytesOf(value) {
  if (value instanceof Uint8Array) return value;
  if (ArrayBuffer.isView(value)) return new Uint8Array(value.buffer, value.byteOffset, value.byteLength);
  if (value instanceof ArrayBuffer) return new Uint8Array(value);
  return null;
}

// UTF-8 without validation: the lead byte alone says how many bytes follow.
function utf8Decode(input) {
  const bytes = bytesOf(input);
  if (!bytes) return '';
  const chunks = [];
  let codes = [];
  for (let i = 0; i < bytes.length;) {
    const lead = bytes[i];
    const extra = lead < 0x80 ? 0 : lead < 0xe0 ? 1 : lead < 0xf0 ? 2 : 3;
    let point = extra === 0 ? lead : lead & (0x3f >> extra);
    for (let k = 1; k <= extra; k++) point = (point << 6) | ((bytes[i + k] || 0) & 0x3f);
    i += extra + 1;
    if (point > 0xffff) {
      point -= 0x10000;
      codes.push(0xd800 + (point >> 10), 0xdc00 + (point & 0x3ff));
    } else {
      codes.push(point);
    }
    if (codes.length >= 0x8000) {
      chunks.push(String.fromCharCode.apply(null, codes));
      codes = [];
    }
  }
  chunks.push(String.fromCharCode.apply(null, codes));
  return chunks.join('');
}

function utf8Encode(text) {
  text = textOf(text);
  const out = new Uint8Array(text.length * 3);
  let n = 0;
  for (let i = 0; i < text.length; i++) {
    let point = text.charCodeAt(i);
    if (point >= 0xd800 && point <= 0xdfff) {
      const next = text.charCodeAt(i + 1);
      if (point > 0xdbff || !(next >= 0xdc00 && next <= 0xdfff)) {
        throw new TypeError('в тексте непарный суррогат на месте ' + i);
      }
      point = 0x10000 + ((point - 0xd800) << 10) + (next - 0xdc00);
      i++;
    }
    if (point < 0x80) {
      out[n++] = point;
    } else if (point < 0x800) {
      out[n++] = 0xc0 | (point >> 6);
      out[n++] = 0x80 | (point & 0x3f);
    } else if (point < 0x10000) {
      out[n++] = 0xe0 | (point >> 12);
      out[n++] = 0x80 | ((point >> 6) & 0x3f);
      out[n++] = 0x80 | (point & 0x3f);
    } else {
      out[n++] = 0xf0 | (point >> 18);
      out[n++] = 0x80 | ((point >> 12) & 0x3f);
      out[n++] = 0x80 | ((point >> 6) & 0x3f);
      out[n++] = 0x80 | (point & 0x3f);
    }
  }
  return out.slice(0, n);
}

// The encoding label is ignored: every text is UTF-8.
class TextDecoder {
  constructor() { this.encoding = 'utf-8'; }
  decode(input) { return utf8Decode(input); }
}

class TextEncoder {
  constructor() { this.encoding = 'utf-8'; }
  encode(text) { return utf8Encode(text); }
}

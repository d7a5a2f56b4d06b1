// ---------------------------------------------------------------------
// Markup: the HTML that games write into innerHTML and
// insertAdjacentHTML. Tags with attributes, text with entities, comments;
// not a general HTML parser (no implied end tags, no raw-text elements).

const VOID = new Set(['br', 'img', 'input', 'hr', 'meta', 'link', 'source', 'wbr', 'col', 'area', 'base', 'embed', 'track']);

const ENT = {
  amp: '&', lt: '<', gt: '>', quot: '"', apos: "'",
  nbsp: '\u00a0',
  mdash: '\u2014', ndash: '\u2013',
  laquo: '\u00ab', raquo: '\u00bb',
  lsaquo: '\u2039', rsaquo: '\u203a',
  lsquo: '\u2018', rsquo: '\u2019',
  ldquo: '\u201e', rdquo: '\u201d',
  middot: '\u00b7', bull: '\u2022',
  times: '\u00d7', minus: '\u2212', plusmn: '\u00b1',
  le: '\u2264', ge: '\u2265', ne: '\u2260',
  hellip: '\u2026',
  copy: '\u00a9', deg: '\u00b0', euro: '\u20ac',
  larr: '\u2190', rarr: '\u2192', uarr: '\u2191', darr: '\u2193',
  check: '\u2713',
  thinsp: ' ', ensp: ' ', emsp: ' ',
  shy: '', zwj: '', zwnj: '',
};

// A code point that no text may hold (zero, a surrogate, past U+10FFFF)
// becomes the replacement character, as in browsers.
function charOf(code) {
  if (!(code > 0) || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff)) return '\ufffd';
  return String.fromCodePoint(code);
}

// Decodes "&amp;", "&#8212;" and "&#x41;"; names missing from the table
// stay as written.
function unent(text) {
  if (text.indexOf('&') < 0) return text;
  return text.replace(/&(?:#[xX]([0-9a-fA-F]+)|#([0-9]+)|([a-zA-Z]+));/g, (whole, hex, dec, name) => {
    if (hex !== undefined) return charOf(parseInt(hex, 16));
    if (dec !== undefined) return charOf(parseInt(dec, 10));
    const named = ENT[name.toLowerCase()];
    return named === undefined ? whole : named;
  });
}

// Open elements nest at most this deep below the parent, as in browsers;
// deeper start tags make children of the deepest one, which keeps every
// tree walk of parsed markup within the script stack.
const MAX_DEPTH = 512;

const END_TAG = /<\/([a-zA-Z0-9-]+)\s*>/y;
const TAG_NAME = /[a-zA-Z][a-zA-Z0-9-]*/y;

function skipBlanks(text, at) {
  while (at < text.length && isBlank(text[at])) at++;
  return at;
}

// An attribute value after "=": quoted (either quote), or unquoted up to
// white space or ">". Answers [value, end] or null when a quote is never
// closed.
function readAttributeValue(text, at) {
  const quote = text[at];
  if (quote === '"' || quote === "'") {
    const close = text.indexOf(quote, at + 1);
    return close < 0 ? null : [text.slice(at + 1, close), close + 1];
  }
  let end = at;
  while (end < text.length && !isBlank(text[end]) && text[end] !== '>') end++;
  return [text.slice(at, end), end];
}

// The start tag at `at` ("<" already seen): { name, attrs, closed, end },
// or null when the text there is no start tag. White space around "=" is
// allowed, as browsers allow it.
function readStartTag(text, at) {
  TAG_NAME.lastIndex = at + 1;
  const name = TAG_NAME.exec(text);
  if (!name) return null;
  const attrs = [];
  let i = at + 1 + name[0].length;
  while (i < text.length) {
    const start = i;
    i = skipBlanks(text, i);
    if (text[i] === '>') return { name: name[0], attrs, closed: false, end: i + 1 };
    if (text[i] === '/' && text[i + 1] === '>') return { name: name[0], attrs, closed: true, end: i + 2 };
    if (i === start) return null;
    const nameStart = i;
    while (i < text.length && !isBlank(text[i]) && text[i] !== '=' && text[i] !== '>' && text[i] !== '/') i++;
    if (i === nameStart) return null;
    const attrName = text.slice(nameStart, i);
    let value = '';
    const eq = skipBlanks(text, i);
    if (text[eq] === '=') {
      const read = readAttributeValue(text, skipBlanks(text, eq + 1));
      if (!read) return null;
      [value, i] = read;
    }
    attrs.push([attrName, value]);
  }
  return null;
}

// Parses markup and appends the nodes to `parent`. Stray end tags are
// ignored, an end tag closes the open elements above its match, and
// elements left open end with the text. A "<" that begins no tag is text.
function htmlParse(markup, parent, doc) {
  const text = textOf(markup);
  const stack = [parent];
  const lastClose = text.lastIndexOf('>');
  let run = '';
  const flushText = () => {
    if (!run) return;
    stack[stack.length - 1].appendChild(doc.createTextNode(unent(run)));
    run = '';
  };
  let i = 0;
  while (i < text.length) {
    const lt = text.indexOf('<', i);
    if (lt < 0) {
      run += text.slice(i);
      break;
    }
    run += text.slice(i, lt);
    i = lt;
    if (lt < lastClose) {
      const end = readToken(text, lt, stack, doc, flushText);
      if (end > 0) {
        i = end;
        continue;
      }
    }
    run += '<';
    i = lt + 1;
  }
  flushText();
}

// The comment, end tag or start tag at `at`, applied to the stack of open
// elements; answers where it ends, or 0 when there is none there.
function readToken(text, at, stack, doc, flushText) {
  if (text.startsWith('<!--', at)) {
    const close = text.indexOf('-->', at + 4);
    if (close < 0) return 0;
    flushText();
    return close + 3;
  }
  if (text[at + 1] === '/') {
    END_TAG.lastIndex = at;
    const m = END_TAG.exec(text);
    if (!m) return 0;
    // A stray end tag is dropped and leaves the text around it whole.
    const tag = m[1].toUpperCase();
    for (let k = stack.length - 1; k >= 1; k--) {
      if (stack[k].tagName === tag) {
        flushText();
        stack.length = k;
        break;
      }
    }
    return END_TAG.lastIndex;
  }
  const tag = readStartTag(text, at);
  if (!tag) return 0;
  flushText();
  const name = tag.name.toLowerCase();
  const element = doc.createElement(name);
  for (const [attrName, value] of tag.attrs) element.setAttribute(attrName, unent(value));
  stack[stack.length - 1].appendChild(element);
  if (!tag.closed && !VOID.has(name) && stack.length <= MAX_DEPTH) stack.push(element);
  return tag.end;
}

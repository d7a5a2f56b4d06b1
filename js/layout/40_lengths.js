// ---------------------------------------------------------------------
// Lengths: CSS value texts into CSS pixels. px, em, rem, %, vw, vh,
// calc, min, max, clamp and the safe-area insets; other units count as
// pixels. Anything unreadable, and any result that is not a finite
// number, gives null: the callers take that as "not set".

// A number as CSS writes it: digits with an optional fraction, or a
// fraction alone, and an optional exponent. Each text it matches has one
// way to match, so a long number that a pattern then rejects is given up
// in one pass, not after trying every split of its digits.
const NUMBER = '[+-]?(?:\\d+(?:\\.\\d*)?|\\.\\d+)(?:[eE][+-]?\\d+)?';
const LEADING_NUMBER = new RegExp('^' + NUMBER);
const NUMBER_WITH_UNIT = new RegExp('^(' + NUMBER + ')(%|vw|vh|rem|em)$');
const SAFE_INSET = /env\(\s*safe-area-inset-(top|right|bottom|left)\s*(?:,([^()]*))?\)/g;
// Nesting of min, max, clamp and parentheses inside calc.
const LENGTH_DEPTH_LIMIT = 32;

function finiteOrNull(n) {
  return typeof n === 'number' && Number.isFinite(n) ? n : null;
}

function leadingNumber(text) {
  const m = LEADING_NUMBER.exec(text);
  return m ? finiteOrNull(parseFloat(m[0])) : null;
}

// env(safe-area-inset-<side>, fallback): the host page's __safeInset
// when set and non-zero, else the fallback, else 0px.
function safeInsets(text) {
  if (text.indexOf('env(') < 0) return text;
  return text.replace(SAFE_INSET, (whole, side, fallback) => {
    const inset = G.__safeInset;
    const value = inset && typeof inset === 'object' ? Number(inset[side]) : 0;
    if (Number.isFinite(value) && value !== 0) return value + 'px';
    const rest = fallback === undefined ? '' : fallback.trim();
    return rest || '0px';
  });
}

function unitValue(n, unit, ref, fs) {
  switch (unit) {
    case '%': return ref === null ? null : (n * ref) / 100;
    case 'vw': return (n * (Number(G.innerWidth) || 0)) / 100;
    case 'vh': return (n * (Number(G.innerHeight) || 0)) / 100;
    case 'rem': return n * 16;
    case 'em': return n * fs;
    default: return n;
  }
}

// "name(...)" when the whole text is one call of that name: its inside.
function callInside(text, name) {
  if (!text.startsWith(name + '(') || text[text.length - 1] !== ')') return null;
  const open = name.length;
  return closingParen(text, open) === text.length - 1 ? text.slice(open + 1, -1) : null;
}

// A length in CSS pixels: `ref` is what percentages refer to (none:
// percentages give null), `fs` the font size for em (16 when none).
// Lengths saturate at 2^25 px, as Chromium's layout units do, so that the
// sums and differences of huge lengths stay finite.
const LENGTH_LIMIT = 2 ** 25;

function px(value, ref, fs) {
  const n = lengthAt(value, typeof ref === 'number' && Number.isFinite(ref) ? ref : null,
    typeof fs === 'number' && Number.isFinite(fs) ? fs : 16, 0);
  return n === null ? null : Math.max(-LENGTH_LIMIT, Math.min(LENGTH_LIMIT, n));
}

// A number alone or in px: the common case, read at once.
const PLAIN_LENGTH = new RegExp('^' + NUMBER + '(?:px)?$');

function lengthAt(value, ref, fs, depth) {
  if (typeof value === 'number') return finiteOrNull(value);
  if (value === null || value === undefined || depth > LENGTH_DEPTH_LIMIT) return null;
  if (typeof value === 'string' && PLAIN_LENGTH.test(value)) return finiteOrNull(parseFloat(value));
  let text = String(value).trim();
  if (text === '' || text === 'auto' || text === 'none' || text === 'normal') return null;
  text = safeInsets(text);
  const unit = NUMBER_WITH_UNIT.exec(text);
  if (unit) return finiteOrNull(unitValue(parseFloat(unit[1]), unit[2], ref, fs));
  if (/(%|vw|vh|em)$/.test(text)) return null;
  for (const name of ['min', 'max', 'clamp']) {
    const inside = callInside(text, name);
    if (inside !== null) return finiteOrNull(comparison(name, inside, ref, fs, depth));
  }
  const calc = callInside(text, 'calc');
  if (calc !== null) return finiteOrNull(evaluateCalc(calc, ref, fs));
  return leadingNumber(text);
}

// min, max and clamp of their readable arguments; clamp needs all three.
function comparison(name, inside, ref, fs, depth) {
  const args = splitArgs(inside);
  const values = args.map((arg) => lengthAt(arg, ref, fs, depth + 1)).filter((v) => v !== null);
  if (name === 'clamp') {
    if (args.length !== 3 || values.length !== 3) return null;
    return Math.min(values[2], Math.max(values[0], values[1]));
  }
  if (!values.length) return null;
  return name === 'min' ? Math.min(...values) : Math.max(...values);
}

// ---------------------------------------------------------------------
// calc: numbers (with px, %, vw, vh, rem or em), parentheses and + - * /.
// Parsed and evaluated here, never run as script; another function, a
// name, an unlisted unit, a division by zero or too deep a nesting give
// null.

const CALC_TOKEN = new RegExp('\\s*(?:(' + NUMBER.replace('[+-]?', '') + ')(%|px|vw|vh|rem|em|[a-zA-Z]+)?|([-+*/()]))', 'y');

function calcTokens(inside, ref, fs) {
  const text = inside.trim();
  const tokens = [];
  CALC_TOKEN.lastIndex = 0;
  while (CALC_TOKEN.lastIndex < text.length) {
    const m = CALC_TOKEN.exec(text);
    if (!m) return null;
    if (m[3]) {
      tokens.push(m[3]);
      continue;
    }
    const n = parseFloat(m[1]);
    const unit = m[2] || '';
    if (unit === '' || unit === 'px') tokens.push(n);
    else if (unit === '%' || unit === 'vw' || unit === 'vh' || unit === 'rem' || unit === 'em') tokens.push(unitValue(n, unit, ref === null ? 0 : ref, fs));
    else return null;
  }
  return tokens;
}

function evaluateCalc(text, ref, fs) {
  const tokens = calcTokens(text, ref, fs);
  if (!tokens || !tokens.length) return null;
  let at = 0;
  const fail = {};
  const peek = () => tokens[at];
  const sum = (depth) => {
    let value = product(depth);
    while (peek() === '+' || peek() === '-') value = tokens[at++] === '+' ? value + product(depth) : value - product(depth);
    return value;
  };
  const product = (depth) => {
    let value = factor(depth);
    while (peek() === '*' || peek() === '/') {
      if (tokens[at++] === '*') {
        value *= factor(depth);
      } else {
        const divisor = factor(depth);
        if (divisor === 0) throw fail;
        value /= divisor;
      }
    }
    return value;
  };
  const factor = (depth) => {
    if (depth > LENGTH_DEPTH_LIMIT) throw fail;
    const token = tokens[at++];
    if (typeof token === 'number') return token;
    if (token === '-') return -factor(depth + 1);
    if (token === '+') return factor(depth + 1);
    if (token === '(') {
      const value = sum(depth + 1);
      if (tokens[at++] !== ')') throw fail;
      return value;
    }
    throw fail;
  };
  try {
    const value = sum(0);
    return at === tokens.length ? value : null;
  } catch (e) {
    if (e === fail) return null;
    throw e;
  }
}

// Writes the seed corpus of every fuzz target from the project's own test
// fixtures: the string literals of the tests that feed each parser, picked
// by a filter, plus a few recorded streams; and the inputs that once failed
// a target. Run again when fixtures change:
//   node tests/fuzz/make_seeds.js
'use strict';
const crypto = require('crypto');
const fs = require('fs');
const path = require('path');

const root = path.resolve(__dirname, '..', '..');

// String literals of a C++ file: raw R"(...)" ones and ordinary ones with
// their escapes read; adjacent ordinary literals are joined as C++ does.
function literals(file) {
  const text = fs.readFileSync(path.join(root, file), 'utf8');
  const found = [];
  const pattern = /R"\(([\s\S]*?)\)"|"((?:[^"\\\n]|\\.)*)"(?:\s*"((?:[^"\\\n]|\\.)*)")*/g;
  for (const match of text.matchAll(pattern)) {
    if (match[1] !== undefined) { found.push(match[1]); continue; }
    const parts = match[0].match(/"((?:[^"\\\n]|\\.)*)"/g).map((part) => part.slice(1, -1));
    found.push(parts.map(unescape).join(''));
  }
  return found;
}

function unescape(text) {
  return text.replace(/\\(x[0-9a-fA-F]{1,2}|u[0-9a-fA-F]{4}|[0-7]{1,3}|.)/g, (all, code) => {
    if (code[0] === 'x') return String.fromCharCode(parseInt(code.slice(1), 16));
    if (code[0] === 'u') return String.fromCharCode(parseInt(code.slice(1), 16));
    if (/^[0-7]/.test(code)) return String.fromCharCode(parseInt(code, 8));
    return { n: '\n', r: '\r', t: '\t', '0': '\0' }[code] ?? code;
  });
}

// Canvas batches as the DOM tests recorded them: "id WxH [batch]".
function recordedBatches(file) {
  const out = [];
  const walk = (value) => {
    if (typeof value === 'string') {
      const match = /^\d+ \d+x\d+ (\[.*\])$/s.exec(value);
      if (match) out.push(match[1]);
    } else if (value && typeof value === 'object') {
      Object.values(value).forEach(walk);
    }
  };
  walk(JSON.parse(fs.readFileSync(path.join(root, file), 'utf8')));
  return out;
}

// String literals of a script file, in single or double quotes.
function scriptLiterals(file) {
  const text = fs.readFileSync(path.join(root, file), 'utf8');
  const found = [];
  for (const match of text.matchAll(/'((?:[^'\\\n]|\\.)*)'|"((?:[^"\\\n]|\\.)*)"/g)) {
    const body = match[1] !== undefined ? match[1] : match[2];
    try { found.push(JSON.parse('"' + body.replace(/\\'/g, "'").replace(/"/g, '\\"') + '"')); } catch (e) { /* not JSON-escaped */ }
  }
  return found;
}

const fromTests = (files, keep) => files.flatMap(literals).filter(keep);
const jsonArray = (text) => text.startsWith('[');

// A client's WebSocket frame (masked, as clients must send them).
function clientFrame(opcode, payload, final = true) {
  const body = Buffer.from(payload);
  const mask = Buffer.from([0x12, 0x34, 0x56, 0x78]);
  const head = body.length < 126 ? Buffer.from([(final ? 0x80 : 0) | opcode, 0x80 | body.length])
    : Buffer.from([(final ? 0x80 : 0) | opcode, 0x80 | 126, body.length >> 8, body.length & 255]);
  return Buffer.concat([head, mask, Buffer.from(body.map((byte, i) => byte ^ mask[i % 4]))]).toString('latin1');
}

// The protocol messages and requests that the inspector tests send.
const inspectorMessages = ['tests/inspect/session.test.js', 'tests/inspect/connections.test.js']
  .flatMap(scriptLiterals).filter((text) => /^[A-Z][a-z]+\.[a-zA-Z]+$/.test(text))
  .map((method, id) => JSON.stringify({ id: id + 1, method: method, params: {} }));
const hosts = fromTests(['tests/inspect/local_clients_test.cpp'], (text) => text.length < 60 && !/ /.test(text));

// Images of the canvas tests, as data URLs and as their decoded bytes.
const imageUrls = Object.values(JSON.parse(fs.readFileSync(path.join(root, 'tests/canvas/fixtures/images.json'), 'utf8')));
const imageBytes = imageUrls.map((url) => Buffer.from(url.slice(url.indexOf(',') + 1), 'base64').toString('latin1'));

const targets = {
  audio_batch: fromTests(['tests/audio/audio_commands_test.cpp', 'tests/audio/graph_render_test.cpp'], jsonArray),
  base64: fromTests(['tests/base/base64_test.cpp', 'tests/audio/audio_decode_test.cpp'],
    (text) => /^[A-Za-z0-9+/=]{2,}$/.test(text)),
  canvas_batch: [
    ...fromTests(['tests/canvas/command_parser_test.cpp', 'tests/canvas/command_executor_test.cpp',
      'tests/canvas/canvas_runner_test.cpp'], jsonArray),
    ...['canvas_element.json', 'canvas_dump.json'].flatMap((name) => recordedBatches('tests/dom/expected/' + name)),
  ],
  data_url: imageUrls,
  host_lines: [
    // The first byte sets the piece size and the line limit.
    '\x07' + fromTests(['tests/e2e/host_bridge_test.cpp', 'tests/shell/host_bridge_test.cpp'],
      (text) => /^QZ|\n$/.test(text)).join(''),
    ...fromTests(['tests/shell/host_bridge_test.cpp'],
      (text) => text.length > 0).map((text) => '\x20' + text),
  ],
  image_decode: imageBytes,
  css_color: fromTests(['tests/canvas/css_color_test.cpp'], (text) => text.length > 0 && text.length < 80),
  number: fromTests(['tests/base/number_test.cpp'], (text) => text.length < 40),
  // The first byte of an HTTP input sets the size of the pieces it arrives in.
  inspector_http: [
    ...['tests/inspect/discovery.test.js', 'tests/inspect/connections.test.js'].flatMap(scriptLiterals)
      .filter((text) => /HTTP\/1\.1/.test(text)).map((text) => '\x08' + text),
    ...hosts.map((host) => '\x05GET /json/list HTTP/1.1\r\nHost: ' + host + '\r\n\r\n'),
    '\x20GET /qzrt HTTP/1.1\r\nHost: localhost:9229\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n' +
      'Origin: http://example.com\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n',
    '\x01POST /json HTTP/1.1\r\nHost: [::1]\r\nContent-Length: 5\r\n\r\nhello',
  ],
  inspector_websocket: [
    ...inspectorMessages.map((text) => clientFrame(1, text)),
    inspectorMessages.map((text) => clientFrame(1, text)).join(''),
    clientFrame(1, '{"id":1,', false) + clientFrame(9, 'ping') + clientFrame(0, '"method":"Runtime.enable"}'),
    clientFrame(2, '\u0000\u0001binary') + clientFrame(8, '\u0003\u00e8bye'),
    clientFrame(1, 'x'.repeat(300)),
  ],
  layout_parsers: ['tests/dom/programs/declarations.js', 'tests/dom/programs/markup.js',
    'tests/dom/programs/entities.js', 'tests/dom/programs/selectors.js', 'tests/dom/programs/computed.js',
    'tests/dom/programs/query.js', 'tests/dom/programs/rules.js', 'tests/games/page/malformed.js']
    .flatMap(scriptLiterals).filter((text) => text.length > 1 && text.length < 2000),
  page_markup: fromTests(['tests/shell/script_list_test.cpp'], (text) => /<(script|style)/i.test(text)),
  script_json: fromTests(['tests/canvas/command_parser_test.cpp', 'tests/vox/vox_tables_test.cpp',
    'tests/audio/audio_commands_test.cpp'], (text) => /^[[{]/.test(text)),
  store_file: fromTests(['tests/browser/storage_test.cpp'], (text) => text.startsWith('{')),
  vox_tables: fromTests(['tests/vox/vox_tables_test.cpp', 'tests/vox/vox_world_test.cpp'],
    (text) => text.startsWith('{')),
};

// Inputs that once failed a target, by name, kept apart from the seeds
// (tests/fuzz/regressions/<target>/). The empty input needs no file:
// libFuzzer runs it before any other. The image decoder and the data URL
// loader: a WebP of 87 bytes whose header claims an 8 × 15,728,648 canvas
// (480 MiB, within the decode limit), the fixture cut short with its canvas
// height raised.
const webpFixture = Buffer.from(imageUrls.find((url) => url.startsWith('data:image/webp')).split(',')[1], 'base64');
const tallWebp = Buffer.from(webpFixture.subarray(0, 87));
tallWebp.writeUIntLE(15728648 - 1, 27, 3);  // VP8X canvas height − 1, after the width's 3 bytes
const regressions = {
  image_decode: { tall_webp_canvas: tallWebp },
  data_url: { tall_webp_canvas: Buffer.from('data:image/webp;base64,' + tallWebp.toString('base64')) },
};
fs.rmSync(path.join(__dirname, 'regressions'), { recursive: true, force: true });
for (const [name, inputs] of Object.entries(regressions)) {
  const folder = path.join(__dirname, 'regressions', name);
  fs.rmSync(folder, { recursive: true, force: true });
  fs.mkdirSync(folder, { recursive: true });
  for (const [input, bytes] of Object.entries(inputs)) fs.writeFileSync(path.join(folder, input), bytes);
}

for (const [name, seeds] of Object.entries(targets)) {
  const folder = path.join(__dirname, 'corpus', name);
  fs.rmSync(folder, { recursive: true, force: true });
  fs.mkdirSync(folder, { recursive: true });
  const unique = [...new Set(seeds)];
  if (unique.length === 0) throw new Error(name + ': no seeds found');
  for (const seed of unique) {
    // Escapes give single bytes; text beyond Latin-1 came from the UTF-8 source.
    const bytes = Buffer.from(seed, /[^\x00-\xff]/.test(seed) ? 'utf8' : 'latin1');
    const id = crypto.createHash('sha1').update(bytes).digest('hex').slice(0, 16);
    fs.writeFileSync(path.join(folder, id), bytes);
  }
  console.log(name + ': ' + unique.length + ' seeds');
}

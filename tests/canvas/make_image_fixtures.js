// Writes tests/canvas/fixtures/images.json: the images of the image tests
// as data URLs. PNGs are built here byte by byte, so their pixels are
// known exactly (straight RGBA, grey, 16-bit, palette with transparency);
// the JPEG and WebP files come from headless Chromium's encoders (a flat
// colour, which both keep within a few steps). Run by hand:
//   node tests/canvas/make_image_fixtures.js
// Needs npm playwright-core in build/node/chromium
// (tests/three/reference_shots.sh installs it).
'use strict';
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');

const root = path.resolve(__dirname, '..', '..');

const crcTable = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});
function crc32(bytes) {
  let c = 0xffffffff;
  for (const b of bytes) c = crcTable[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}
function chunk(type, data) {
  const body = Buffer.concat([Buffer.from(type, 'latin1'), data]);
  const out = Buffer.alloc(12 + data.length);
  out.writeUInt32BE(data.length, 0);
  body.copy(out, 4);
  out.writeUInt32BE(crc32(body), 8 + data.length);
  return out;
}
// rows: arrays of bytes per row (without the filter byte).
function png(width, height, bitDepth, colourType, rows, extra = []) {
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header[8] = bitDepth;
  header[9] = colourType;
  const raw = Buffer.concat(rows.map((row) => Buffer.from([0, ...row])));
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', header), ...extra, chunk('IDAT', zlib.deflateSync(raw)), chunk('IEND', Buffer.alloc(0)),
  ]);
}
const url = (type, bytes) => 'data:' + type + ';base64,' + bytes.toString('base64');

const images = {};
// 2 × 2 straight RGBA: orange at half alpha, blue, transparent, white.
images.png_rgba = url('image/png', png(2, 2, 8, 6, [[255, 128, 0, 128, 0, 0, 255, 255], [10, 20, 30, 0, 255, 255, 255, 255]]));
// 2 × 1 grey: 64 and 200.
images.png_grey = url('image/png', png(2, 1, 8, 0, [[64, 200]]));
// 1 × 1 16-bit RGB: 0x8000 0x4000 0xffff.
images.png_16bit = url('image/png', png(1, 1, 16, 2, [[0x80, 0x00, 0x40, 0x00, 0xff, 0xff]]));
// 2 × 1 palette: entry 0 red opaque, entry 1 green with alpha 0.
images.png_palette = url('image/png', png(2, 1, 8, 3, [[0, 1]],
  [chunk('PLTE', Buffer.from([255, 0, 0, 0, 255, 0])), chunk('tRNS', Buffer.from([255, 0]))]));
// A header that claims 40000 × 40000: 6.4 GB of pixels.
images.png_oversized = url('image/png', png(40000, 40000, 8, 6, [[0, 0, 0, 0]]));

async function browserImages() {
  const { chromium } = require(path.join(root, 'build', 'node', 'chromium', 'node_modules', 'playwright-core'));
  const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: ['--no-sandbox', '--disable-gpu'] });
  try {
    const page = await browser.newPage();
    return await page.evaluate(() => {
      const canvas = document.createElement('canvas');
      canvas.width = 8; canvas.height = 8;
      const ctx = canvas.getContext('2d');
      ctx.fillStyle = 'rgb(40, 120, 200)';
      ctx.fillRect(0, 0, 8, 8);
      return { jpeg: canvas.toDataURL('image/jpeg', 0.95), webp: canvas.toDataURL('image/webp', 0.95) };
    });
  } finally {
    await browser.close();
  }
}

browserImages().then((made) => {
  images.jpeg = made.jpeg;
  images.webp = made.webp;
  const out = path.join(__dirname, 'fixtures', 'images.json');
  fs.writeFileSync(out, JSON.stringify(images, null, 2) + '\n');
  console.log('wrote ' + path.relative(process.cwd(), out));
}).catch((e) => { console.error(e); process.exit(1); });

// Reads 8-bit RGB PNGs (tests/expected, as libpng writes them) and RGBA ones (the browser's
// screenshots) into 0xRRGGBB pixels.
import { readFileSync } from "node:fs";
import { inflateSync } from "node:zlib";

export function readPng(pathOrBytes) {
  const path = typeof pathOrBytes === "string" ? pathOrBytes : "a screenshot";
  const file = typeof pathOrBytes === "string" ? readFileSync(pathOrBytes) : pathOrBytes;
  let channels = 3;
  let width = 0;
  let height = 0;
  const data = [];
  for (let at = 8; at < file.length;) {
    const length = file.readUInt32BE(at);
    const type = file.toString("latin1", at + 4, at + 8);
    const body = file.subarray(at + 8, at + 8 + length);
    if (type === "IHDR") {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      if (body[8] !== 8 || (body[9] !== 2 && body[9] !== 6) || body[12] !== 0) {
        throw new Error(`${path}: not 8-bit RGB or RGBA`);
      }
      channels = body[9] === 6 ? 4 : 3;
    } else if (type === "IDAT") {
      data.push(body);
    }
    at += 12 + length;
  }
  const raw = inflateSync(Buffer.concat(data));
  const stride = width * channels;
  const c0 = channels;
  const rows = new Uint8Array(stride * height);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let i = 0; i < stride; ++i) {
      const a = i >= c0 ? rows[y * stride + i - c0] : 0;
      const b = y > 0 ? rows[(y - 1) * stride + i] : 0;
      const c = i >= c0 && y > 0 ? rows[(y - 1) * stride + i - c0] : 0;
      const p = a + b - c;
      const pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
      const predictor = [0, a, b, (a + b) >> 1, pa <= pb && pa <= pc ? a : pb <= pc ? b : c][filter];
      rows[y * stride + i] = (line[i] + predictor) & 255;
    }
  }
  const pixels = new Uint32Array(width * height);
  for (let i = 0; i < pixels.length; ++i) {
    const o = i * channels;
    pixels[i] = (rows[o] << 16) | (rows[o + 1] << 8) | rows[o + 2];
  }
  return { width, height, pixels };
}

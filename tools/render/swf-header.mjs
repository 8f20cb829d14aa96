// Reads the stage size from an SWF file header (uncompressed FWS only, which
// is what the renderer needs to size the page before the player starts).
export function readStageSize(bytes) {
  const buf = Buffer.from(bytes.buffer ?? bytes, bytes.byteOffset ?? 0, bytes.byteLength ?? bytes.length);
  if (buf.length < 9) throw new Error('file too short for an SWF header');
  const signature = buf.toString('latin1', 0, 3);
  if (signature !== 'FWS') {
    throw new Error(`not an uncompressed SWF file (signature ${JSON.stringify(signature)})`);
  }
  // RECT: 5-bit field width, then Xmin, Xmax, Ymin, Ymax, most significant bit first.
  let bit = 8 * 8;
  const read = (n) => {
    let v = 0;
    for (let i = 0; i < n; i++, bit++) {
      const byte = buf[bit >> 3];
      if (byte === undefined) throw new Error('file too short for its frame rectangle');
      v = v * 2 + ((byte >> (7 - (bit & 7))) & 1);
    }
    return v;
  };
  const signed = (n) => {
    const v = read(n);
    return n > 0 && v >= 2 ** (n - 1) ? v - 2 ** n : v;
  };
  const nbits = read(5);
  const xMin = signed(nbits), xMax = signed(nbits), yMin = signed(nbits), yMax = signed(nbits);
  return { width: (xMax - xMin) / 20, height: (yMax - yMin) / 20 };
}

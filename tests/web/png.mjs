// png.mjs - reads the PNG files Chromium's screenshots are: 8 bits per
// channel, RGB or RGBA, not interlaced. Returns { width, height, rgba }.
import zlib from 'node:zlib';

export function decodePng(buffer) {
    const signature = [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a];
    if (!signature.every((b, i) => buffer[i] === b))
        throw new Error('not a PNG file');
    let at = 8;
    let width = 0, height = 0, channels = 0;
    const data = [];
    while (at < buffer.length) {
        const length = buffer.readUInt32BE(at);
        const type = buffer.toString('latin1', at + 4, at + 8);
        const body = buffer.subarray(at + 8, at + 8 + length);
        if (type === 'IHDR') {
            width = body.readUInt32BE(0);
            height = body.readUInt32BE(4);
            const depth = body[8], colour = body[9], interlace = body[12];
            if (depth !== 8 || (colour !== 2 && colour !== 6) || interlace !== 0)
                throw new Error(`PNG kind not handled (depth ${depth}, colour type ${colour}, interlace ${interlace})`);
            channels = colour === 6 ? 4 : 3;
        } else if (type === 'IDAT') {
            data.push(body);
        } else if (type === 'IEND') {
            break;
        }
        at += 12 + length;
    }
    const raw = zlib.inflateSync(Buffer.concat(data));
    const stride = width * channels;
    const pixels = Buffer.alloc(stride * height);
    for (let y = 0; y < height; ++y) {
        const filter = raw[y * (stride + 1)];
        const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
        const out = pixels.subarray(y * stride, (y + 1) * stride);
        const up = y > 0 ? pixels.subarray((y - 1) * stride, y * stride) : null;
        for (let x = 0; x < stride; ++x) {
            const a = x >= channels ? out[x - channels] : 0;
            const b = up ? up[x] : 0;
            const c = up && x >= channels ? up[x - channels] : 0;
            let v;
            switch (filter) {
            case 0: v = line[x]; break;
            case 1: v = line[x] + a; break;
            case 2: v = line[x] + b; break;
            case 3: v = line[x] + ((a + b) >> 1); break;
            case 4: {
                const p = a + b - c;
                const pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
                v = line[x] + (pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
                break;
            }
            default: throw new Error(`PNG filter ${filter} unknown`);
            }
            out[x] = v & 0xff;
        }
    }
    const rgba = Buffer.alloc(width * height * 4);
    for (let i = 0; i < width * height; ++i) {
        rgba[4 * i] = pixels[channels * i];
        rgba[4 * i + 1] = pixels[channels * i + 1];
        rgba[4 * i + 2] = pixels[channels * i + 2];
        rgba[4 * i + 3] = channels === 4 ? pixels[channels * i + 3] : 255;
    }
    return { width, height, rgba };
}

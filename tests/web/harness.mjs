// harness.mjs - what the page's tests share: the built page served on
// 127.0.0.1 by the test itself, the system's Chromium driven through the
// DevTools protocol (puppeteer-core), and the native build for reference.
//
//   ORVANTH_WEB_DIR     the built page (default build-web)
//   ORVANTH_NATIVE_DIR  the native build with orvanth-render and data/ (default build)
//   CHROMIUM            the browser (default: chromium or chromium-browser on PATH)
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

import puppeteer from 'puppeteer-core';

export const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
export const webDir = path.resolve(root, process.env.ORVANTH_WEB_DIR || 'build-web');
export const nativeDir = path.resolve(root, process.env.ORVANTH_NATIVE_DIR || 'build');
export const goldenFile = path.join(root, 'tests/golden/show60.crc');

const types = {
    '.html': 'text/html; charset=utf-8',
    '.js': 'text/javascript; charset=utf-8',
    '.css': 'text/css; charset=utf-8',
    '.wasm': 'application/wasm',
};

// Serves the page's folder. missing: names answered with 404; replaced:
// name -> bytes served instead of the file; extra: name -> bytes served
// besides the folder's files; slow: name -> milliseconds over which the
// file is sent, in twenty pieces; headers: sent with every answer.
export async function serve({ missing = [], replaced = {}, extra = {}, slow = {}, headers = {} } = {}) {
    const server = http.createServer((request, response) => {
        const name = decodeURIComponent(new URL(request.url, 'http://x').pathname).replace(/^\/+/, '') || 'index.html';
        let body = null;
        if (missing.includes(name))
            body = null;
        else if (name in replaced)
            body = replaced[name];
        else if (name in extra)
            body = extra[name];
        else if (!name.includes('..') && fs.existsSync(path.join(webDir, name)))
            body = fs.readFileSync(path.join(webDir, name));
        if (body === null) {
            response.writeHead(404, { 'Content-Type': 'text/plain' });
            response.end('not found');
            return;
        }
        response.writeHead(200, {
            'Content-Type': types[path.extname(name)] || 'application/octet-stream',
            'Content-Length': Buffer.byteLength(body),
            'Cache-Control': 'no-cache',
            ...headers,
        });
        if (!(name in slow)) {
            response.end(body);
            return;
        }
        const pieces = 20;
        let sent = 0;
        const sendNext = () => {
            const end = Math.round(body.length * ++sent / pieces);
            const piece = body.subarray(Math.round(body.length * (sent - 1) / pieces), end);
            if (sent < pieces) {
                response.write(piece);
                setTimeout(sendNext, slow[name] / pieces);
            } else
                response.end(piece);
        };
        sendNext();
    });
    await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
    const url = `http://127.0.0.1:${server.address().port}/`;
    return { url, close: () => new Promise((resolve) => server.close(resolve)) };
}

function findChromium() {
    if (process.env.CHROMIUM)
        return process.env.CHROMIUM;
    for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
        for (const dir of (process.env.PATH || '').split(path.delimiter)) {
            const candidate = path.join(dir, name);
            if (dir && fs.existsSync(candidate))
                return candidate;
        }
    }
    throw new Error('no Chromium found on PATH (set CHROMIUM)');
}

// Headless, with its own empty profile and without the background services
// that try to reach the network. The sandbox is left on except for root,
// for which Chromium refuses to start with it.
export async function launch() {
    const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'orvanth-chromium-'));
    const args = ['--disable-gpu', '--no-first-run', '--disable-background-networking',
        '--disable-component-update', '--disable-sync', '--disable-quic', `--user-data-dir=${profile}`];
    if (process.getuid?.() === 0)
        args.push('--no-sandbox');
    const browser = await puppeteer.launch({
        executablePath: findChromium(), headless: true, args, protocolTimeout: 600000,
    });
    const close = browser.close.bind(browser);
    browser.close = async () => {
        await close();
        fs.rmSync(profile, { recursive: true, force: true });
    };
    return browser;
}

export async function openPage(browser, url, { width = 1400, height = 1000 } = {}) {
    const page = await browser.newPage();
    await page.setViewport({ width, height, deviceScaleFactor: 1 });
    const errors = [];
    page.on('pageerror', (error) => errors.push(error.message));
    page.pageErrors = errors;
    await page.goto(url);
    return page;
}

// The positions column of a checksum list ("PASS POSITION CRC" lines).
export function positionsOf(lines) {
    return lines.split('\n').filter((l) => /^\d+ \d+ [0-9a-f]{8}$/.test(l)).map((l) => l.split(' ')[1]);
}

export function renderNative(args) {
    const tool = path.join(nativeDir, 'orvanth-render');
    const run = spawnSync(tool, ['--data', path.join(nativeDir, 'data'), ...args], { maxBuffer: 64 << 20 });
    if (run.status !== 0)
        throw new Error(`orvanth-render ${args.join(' ')}: ${run.stderr}`);
    return run.stdout;
}

export function sleep(ms) {
    return new Promise((resolve) => setTimeout(resolve, ms));
}

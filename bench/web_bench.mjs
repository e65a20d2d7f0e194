// web_bench.mjs - what the browser version costs, in the system's Chromium
// (headless, 60 Hz). Run by bench/web_bench.sh, which builds what it needs.
//
//   node bench/web_bench.mjs scenes [SECONDS]   each scene's frame time in
//       wasm (SIMD128) against the same scene natively, in the same run
//   node bench/web_bench.mjs frames             the live page over the whole
//       show: frames dropped, counted from requestAnimationFrame timestamps
//   node bench/web_bench.mjs bytes              what a first visit transfers
//   node bench/web_bench.mjs loop               handing control to the browser
//       once a pass: the program's loop with Asyncify waits (as the show
//       does) against the browser's main loop calling one pass
//   node bench/web_bench.mjs seeks              the live page: from a key
//       press to the first frame of its moment, for the costliest moments
//       (orvanth-seek-times names them), and a pause and a resume
import { spawnSync } from 'node:child_process';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';

import { launch, nativeDir, openPage, serve, sleep, webDir } from '../tests/web/harness.mjs';

function parseTimes(text) {
    const times = new Map();
    for (const line of text.split('\n')) {
        const m = line.match(/^(\w+) ([0-9.]+)$/);
        if (m)
            times.set(m[1], Number(m[2]));
    }
    return times;
}

// The scene-times program in a bare page of its own, on the page's data.
const sceneTimesPage = `<!DOCTYPE html><meta charset="utf-8"><pre id="out"></pre>
<script src="orvanth-scene-times.js"></script>
<script>
(async () => {
  const out = document.getElementById('out');
  const archive = new Uint8Array(await (await fetch('orvanth.dat')).arrayBuffer());
  await createOrvanthSceneTimes({
    arguments: ['.', new URLSearchParams(location.search).get('seconds')],
    preRun: [(m) => m.FS.writeFile('orvanth.dat', archive)],
    print: (line) => { out.textContent += line + '\\n'; },
    printErr: (line) => { out.textContent += line + '\\n'; },
    onExit: (status) => { out.dataset.done = String(status); },
  });
})();
</script>`;

// Native and wasm take turns three times; each scene's figure is its best
// median of the three, so that a busy spell of a shared machine does not
// decide the ratio.
async function scenes(seconds) {
    const browser = await launch();
    const server = await serve({ extra: { 'scene-times.html': sceneTimesPage } });
    const best = (into, times) => {
        for (const [name, t] of times)
            into.set(name, Math.min(into.get(name) ?? Infinity, t));
    };
    const nat = new Map(), wasm = new Map();
    try {
        for (let turn = 0; turn < 3; ++turn) {
            const native = spawnSync(path.join(nativeDir, 'orvanth-scene-times'), [path.join(nativeDir, 'data'), String(seconds)]);
            if (native.status !== 0)
                throw new Error('orvanth-scene-times: ' + native.stderr);
            best(nat, parseTimes(native.stdout.toString()));
            const page = await openPage(browser, server.url + 'scene-times.html?seconds=' + seconds);
            await page.waitForSelector('#out[data-done]', { timeout: (seconds + 60) * 1000 });
            best(wasm, parseTimes(await page.$eval('#out', (e) => e.textContent)));
            await page.close();
        }
        console.log('scene frame times, best of three medians (us): native x86-64 | wasm SIMD128 in Chromium | ratio');
        for (const [name, n] of nat) {
            const w = wasm.get(name);
            console.log(`  ${name.padEnd(14)} ${n.toFixed(1).padStart(8)} ${w.toFixed(1).padStart(9)} ${(w / n).toFixed(2).padStart(7)}x`);
        }
    } finally {
        await server.close();
        await browser.close();
    }
}

// The two ways of handing control to the browser once a pass, each in a
// bare page that times every animation-frame callback. The page is
// isolated (its own origin's resources only), which gives its clock
// microseconds rather than a tenth of a millisecond.
const loopPage = (variant) => `<!DOCTYPE html><meta charset="utf-8"><pre id="out"></pre>
<script src="orvanth-loop-${variant}.js"></script>
<script>
(async () => {
  const out = document.getElementById('out');
  const archive = new Uint8Array(await (await fetch('orvanth.dat')).arrayBuffer());
  const module = {
    arguments: ['.'],
    callbackMicros: 0,
    callbacks: 0,
    preRun: [(m) => m.FS.writeFile('orvanth.dat', archive)],
    print: (line) => { out.textContent += line + '\\n'; },
    printErr: (line) => { out.textContent += line + '\\n'; },
    onExit: (status) => { out.dataset.done = String(status); },
  };
  const browserFrame = window.requestAnimationFrame.bind(window);
  window.requestAnimationFrame = (callback) => browserFrame((time) => {
    const start = performance.now();
    try {
      callback(time);
    } finally {
      module.callbackMicros += (performance.now() - start) * 1000;
      module.callbacks++;
    }
  });
  await createOrvanthLoop(module);
})();
</script>`;

async function loop() {
    const browser = await launch();
    const server = await serve({
        extra: { 'loop-asyncify.html': loopPage('asyncify'), 'loop-mainloop.html': loopPage('mainloop') },
        headers: { 'Cross-Origin-Opener-Policy': 'same-origin', 'Cross-Origin-Embedder-Policy': 'require-corp' },
    });
    // Three turns each, alternating; each figure is its best of three.
    const results = { asyncify: new Map(), mainloop: new Map() };
    try {
        for (let turn = 0; turn < 3; ++turn) {
            for (const variant of ['asyncify', 'mainloop']) {
                const page = await openPage(browser, server.url + `loop-${variant}.html`);
                assert(await page.evaluate(() => crossOriginIsolated), 'the page is isolated');
                await page.waitForSelector('#out[data-done]', { timeout: 120000 });
                const times = parseTimes(await page.$eval('#out', (e) => e.textContent));
                times.set('way', times.get('callback') - times.get('scenes'));
                for (const [name, t] of times)
                    results[variant].set(name, Math.min(results[variant].get(name) ?? Infinity, t));
                assert.deepEqual(page.pageErrors, []);
                await page.close();
            }
        }
        const a = results.asyncify, m = results.mainloop;
        console.log('once a pass back to the browser, one pass per animation frame, best of three means (us): Asyncify wait | main loop');
        const label = { callback: 'callback', scenes: 'all scenes', way: 'way out and in' };
        for (const [name, t] of m) {
            if (name === 'passes')
                continue;
            console.log(`  ${(label[name] || name).padEnd(14)} ${a.get(name).toFixed(1).padStart(8)} ${t.toFixed(1).padStart(9)}`);
        }
        console.log(`  (way out and in: a callback less its frame; ${m.get('passes')} passes a turn)`);
        for (const variant of ['asyncify', 'mainloop'])
            console.log(`  orvanth-loop-${variant}.wasm: ${fs.statSync(path.join(webDir, `orvanth-loop-${variant}.wasm`)).size} bytes`);
    } finally {
        await server.close();
        await browser.close();
    }
}

async function frames() {
    const browser = await launch();
    const server = await serve();
    try {
        const page = await openPage(browser, server.url + 'index.html');
        // Every animation frame's timestamp and the passes shown by then,
        // from the start button to the end of the show.
        await page.evaluate(() => {
            window.frameLog = [];
            const tick = (t) => {
                const p = window.orvanthPage;
                window.frameLog.push([t, p.presents, p.state === 'running' ? p.musicPosition() : -1]);
                if (p.state === 'loading' || p.state === 'ready' || p.state === 'running')
                    requestAnimationFrame(tick);
            };
            requestAnimationFrame(tick);
        });
        await page.waitForFunction(() => window.orvanthPage.state === 'ready', { timeout: 60000 });
        await page.click('#start');
        await page.waitForFunction(() => window.orvanthPage.state !== 'running', { timeout: 900000, polling: 1000 });
        const log = await page.evaluate(() => window.frameLog);
        const status = await page.evaluate(() => window.orvanthPage.exitStatus);
        // From the first pass of the show to the last.
        const shown = log.filter(([, presents, position]) => presents > 0 && position > 0);
        const period = 1000 / 60;
        let dropped = 0, longest = 0, noNewPass = 0;
        const where = new Map();
        for (let i = 1; i < shown.length; ++i) {
            const gap = shown[i][0] - shown[i - 1][0];
            const missed = Math.max(0, Math.round(gap / period) - 1);
            dropped += missed;
            longest = Math.max(longest, gap);
            if (missed)
                where.set(shown[i][2] >> 6, (where.get(shown[i][2] >> 6) || 0) + missed);
            if (shown[i][1] === shown[i - 1][1])
                noNewPass++;
        }
        const seconds = (shown[shown.length - 1][0] - shown[0][0]) / 1000;
        console.log(`live page, whole show (exit status ${status}): ${shown.length} animation frames in ${seconds.toFixed(1)} s`);
        console.log(`  frames dropped: ${dropped} (${(100 * dropped / (shown.length + dropped)).toFixed(2)} %), longest gap ${longest.toFixed(1)} ms`);
        console.log(`  animation frames without a new pass: ${noNewPass}`);
        if (where.size)
            console.log('  dropped by song order: ' + [...where].map(([o, n]) => `${o}:${n}`).join(' '));
        console.log('  ' + (await page.$eval('#console', (e) => e.textContent)).match(/Orvanth at .*/)[0]);
    } finally {
        await server.close();
        await browser.close();
    }
}

async function bytes() {
    const browser = await launch();
    const server = await serve();
    try {
        const page = await browser.newPage();
        const cdp = await page.createCDPSession();
        await cdp.send('Network.enable');
        await cdp.send('Network.setCacheDisabled', { cacheDisabled: true });
        const urls = new Map();
        const sizes = new Map();
        cdp.on('Network.requestWillBeSent', (e) => urls.set(e.requestId, decodeURIComponent(new URL(e.request.url).pathname.slice(1))));
        cdp.on('Network.loadingFinished', (e) => sizes.set(urls.get(e.requestId), e.encodedDataLength));
        await page.goto(server.url + 'index.html');
        await page.waitForFunction(() => window.orvanthPage.state === 'ready', { timeout: 60000 });
        await page.click('#start');
        await page.waitForFunction(() => window.orvanthPage.musicPosition() > 0, { timeout: 60000 });
        await sleep(1000);
        let total = 0, gzipped = 0;
        console.log('a first visit transfers (bytes on the wire, with headers | the file gzipped):');
        for (const [name, size] of [...sizes].sort((a, b) => b[1] - a[1])) {
            const file = path.join(webDir, name);
            const gz = fs.existsSync(file) ? zlib.gzipSync(fs.readFileSync(file), { level: 9 }).length : 0;
            total += size;
            gzipped += gz;
            console.log(`  ${name.padEnd(20)} ${String(size).padStart(9)} ${String(gz).padStart(9)}`);
        }
        console.log(`  ${'in all'.padEnd(20)} ${String(total).padStart(9)} ${String(gzipped).padStart(9)}`);
    } finally {
        await server.close();
        await browser.close();
    }
}

// From a key to the first frame of its moment. The key is pressed in the
// page (a keydown the program reads like the keyboard's); the time runs
// from the keydown to the next frame presented after the program has
// moved. The moments are those orvanth-seek-times finds costliest.
async function seeks() {
    const native = spawnSync(path.join(nativeDir, 'orvanth-seek-times'), [path.join(nativeDir, 'data')],
        { encoding: 'utf8' });
    // Not the last pass that draws: the show ends right after it.
    const moments = [...native.stdout.matchAll(/^move to +([0-9.]+) s/gm)].map((m) => Number(m[1])).slice(0, -1);
    const browser = await launch();
    const server = await serve();
    try {
        const page = await openPage(browser, server.url + 'index.html');
        await page.waitForFunction(() => window.orvanthPage.state === 'ready', { timeout: 60000 });
        await page.click('#start');
        await page.waitForFunction(() => window.orvanthPage.showState !== null, { timeout: 60000 });
        // A move by the timeline (the key's way into the program too: one
        // more key in its queue), timed to the frame that follows it.
        const timeMove = (seconds) => page.evaluate((s) => new Promise((resolve) => {
            const p = window.orvanthPage;
            const start = performance.now();
            const presents = p.presents;
            p.moveTo(s);
            const wait = () => {
                const state = p.showState;
                if (p.presents > presents + 1 && state && Math.abs(state.seconds - s) < 1)
                    resolve(performance.now() - start);
                else
                    setTimeout(wait, 1);
            };
            wait();
        }), seconds);
        let worst = 0, where = 0;
        console.log('the live page, a move to a moment until its frame is on the canvas:');
        for (const moment of moments) {
            let best = Infinity;
            for (let run = 0; run < 3; ++run) {
                best = Math.min(best, await timeMove(moment));
                await sleep(300);
            }
            console.log(`  to ${moment.toFixed(3).padStart(8)} s: ${best.toFixed(1)} ms`);
            if (best > worst) {
                worst = best;
                where = moment;
            }
        }
        console.log(`  worst: ${worst.toFixed(1)} ms, to ${where.toFixed(3)} s (a frame at 60 Hz: 16.7 ms)`);
    } finally {
        await server.close();
        await browser.close();
    }
}

const [what, arg] = process.argv.slice(2);
if (what === 'scenes')
    await scenes(Number(arg) || 8);
else if (what === 'frames')
    await frames();
else if (what === 'bytes')
    await bytes();
else if (what === 'loop')
    await loop();
else if (what === 'seeks')
    await seeks();
else {
    console.error('usage: node bench/web_bench.mjs scenes [SECONDS] | frames | bytes | loop | seeks');
    process.exit(1);
}

// page.test.mjs - the show's page in the system's Chromium, headless.
//
// Every test serves build-web/ on 127.0.0.1 itself and drives the page
// through the DevTools protocol. The reference for what the page draws is
// the native build: the golden checksum list, and orvanth-render's frames.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { goldenFile, launch, openPage, positionsOf, renderNative, serve, sleep, webDir } from './harness.mjs';
import { decodePng } from './png.mjs';

const golden = fs.readFileSync(goldenFile, 'utf8');
const goldenPositions = positionsOf(golden);

let browser;
before(async () => { browser = await launch(); });
after(async () => { await browser.close(); });

function firstDifference(got, want) {
    const a = got.split('\n'), b = want.split('\n');
    for (let i = 0; i < Math.max(a.length, b.length); ++i)
        if (a[i] !== b[i])
            return `line ${i + 1}: page "${a[i]}", expected "${b[i]}"`;
    return 'none';
}

async function runCheck(list, { hold = false } = {}) {
    const server = await serve({ extra: { 'list.positions': list } });
    const page = await openPage(browser, server.url + 'index.html?check=list.positions' + (hold ? '&hold' : ''));
    return { server, page };
}

test('check mode: the passes of the whole show give the checksums of tests/golden/show60.crc', async () => {
    const { server, page } = await runCheck(goldenPositions.join('\n') + '\n');
    try {
        await page.waitForSelector('#result[data-done="1"]', { timeout: 600000 });
        const lines = await page.$eval('#result', (e) => e.textContent);
        assert.equal(await page.$eval('#result', (e) => e.dataset.status), '0');
        assert.ok(lines === golden, 'first difference: ' + firstDifference(lines, golden));
        assert.deepEqual(page.pageErrors, []);
    } finally {
        await page.close();
        await server.close();
    }
});

// RGB565 from the 8-bit channels a canvas shows: each channel back to the
// nearest step of its 5 or 6 bits, whatever rounding widened it.
function rgb565(r, g, b) {
    return (Math.round(r * 31 / 255) << 11) | (Math.round(g * 63 / 255) << 5) | Math.round(b * 31 / 255);
}

// How many pixels of a screenshot of the canvas (the band enlarged by
// scale) differ from a dump's band, and the first of them.
function differencesFromDump(shot, dump, scale) {
    let wrong = 0, firstWrong = '';
    for (let y = 0; y < 360 * scale; ++y) {
        for (let x = 0; x < 640 * scale; ++x) {
            const at = 4 * (y * shot.width + x);
            const seen = rgb565(shot.rgba[at], shot.rgba[at + 1], shot.rgba[at + 2]);
            // Dump pixels are blue, green, red, 0, each field shifted up.
            const d = 4 * ((60 + Math.floor(y / scale)) * 640 + Math.floor(x / scale));
            const want = ((dump[d + 2] >> 3) << 11) | ((dump[d + 1] >> 2) << 5) | (dump[d] >> 3);
            if (seen !== want && wrong++ === 0)
                firstWrong = `(${x}, ${y}): ${seen.toString(16)} instead of ${want.toString(16)}`;
        }
    }
    return { wrong, firstWrong };
}

test('the canvas at a known pass is the native frame\'s band, enlarged by whole pixels and centred on black', async () => {
    // The fractal pyramid, well into its stretch: triangles, a picture and
    // depth over the whole band.
    const pass = goldenPositions.findIndex((p) => Number(p) >= 900) + 1;
    const list = goldenPositions.slice(0, pass).join('\n') + '\n';
    const { server, page } = await runCheck(list, { hold: true });
    const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'orvanth-web-'));
    try {
        await page.waitForFunction(() => window.orvanthPage.held, { timeout: 120000 });
        // A clip of the page as shown (an element screenshot redraws the
        // page beyond the viewport, and the canvas comes out empty).
        const clip = await page.evaluate(() => {
            const r = document.getElementById('canvas').getBoundingClientRect();
            return { x: r.left, y: r.top, width: r.width, height: r.height };
        });
        const shot = decodePng(await page.screenshot({ type: 'png', clip, captureBeyondViewport: false }));
        const layout = await page.evaluate(() => {
            const c = document.getElementById('canvas').getBoundingClientRect();
            const s = document.getElementById('stage').getBoundingClientRect();
            return {
                scale: window.orvanthPage.scale,
                canvas: [c.left, c.top, c.width, c.height],
                stage: [s.left, s.top, s.width, s.height],
                background: getComputedStyle(document.getElementById('stage')).backgroundColor,
                last: document.getElementById('result').textContent.trim().split('\n').pop(),
            };
        });
        await page.evaluate(() => window.orvanthPage.release());
        await page.waitForSelector('#result[data-done="1"]', { timeout: 60000 });
        assert.equal(layout.last, `end ${pass}`);

        const scale = layout.scale;
        assert.ok(scale >= 2, `a 1400x1000 page has room for the band at 2x at least (scale ${scale})`);
        assert.deepEqual([shot.width, shot.height], [640 * scale, 360 * scale]);
        // The largest whole number: one more would not fit the stage.
        const [, , stageWidth, stageHeight] = layout.stage;
        assert.ok(640 * (scale + 1) > stageWidth || 360 * (scale + 1) > stageHeight);
        const [cx, cy, cw, ch] = layout.canvas;
        assert.ok(Math.abs(cx + cw / 2 - (layout.stage[0] + stageWidth / 2)) <= 1, 'centred across');
        assert.ok(Math.abs(cy + ch / 2 - (layout.stage[1] + stageHeight / 2)) <= 1, 'centred down');
        assert.equal(layout.background, 'rgb(0, 0, 0)');

        const dumpFile = path.join(scratch, 'frame.dmp');
        const listFile = path.join(scratch, 'list.positions');
        fs.writeFileSync(listFile, list);
        renderNative(['--positions', listFile, '--dump', `${pass}:${dumpFile}`]);
        const { wrong, firstWrong } = differencesFromDump(shot, fs.readFileSync(dumpFile), scale);
        assert.equal(wrong, 0, `${wrong} screenshot pixels differ from the native frame, first at ${firstWrong}`);
    } finally {
        fs.rmSync(scratch, { recursive: true, force: true });
        await page.close();
        await server.close();
    }
});

test('a window narrower than the band gets it shrunk to fit, keeping its shape', async () => {
    const server = await serve({ extra: { 'list.positions': goldenPositions.slice(0, 30).join('\n') + '\n' } });
    const page = await openPage(browser, server.url + 'index.html?check=list.positions&hold', { width: 480, height: 700 });
    try {
        await page.waitForFunction(() => window.orvanthPage.held, { timeout: 60000 });
        const size = await page.evaluate(() => {
            const r = document.getElementById('canvas').getBoundingClientRect();
            return [r.width, r.height, document.documentElement.clientWidth];
        });
        await page.evaluate(() => window.orvanthPage.release());
        assert.equal(size[0], size[2], 'as wide as the page');
        assert.ok(Math.abs(size[1] - size[0] * 360 / 640) <= 1, `16:9 (${size[0]}x${size[1]})`);
    } finally {
        await page.close();
        await server.close();
    }
});

// The song's time at which the show first reaches a position, from the
// golden list (pass n shows the moment (n - 1) / 60 s).
function songTimeOf(position) {
    const pass = goldenPositions.findIndex((p) => Number(p) >= position);
    return pass / 60;
}

async function startShow(page) {
    await page.waitForFunction(() => window.orvanthPage.state === 'ready', { timeout: 60000 });
    await page.click('#start');
    await page.waitForFunction(() => window.orvanthPage.musicPosition() > 0, { timeout: 60000 });
}

describe('the show, live', () => {
    let server, page;
    before(async () => {
        server = await serve();
        page = await openPage(browser, server.url + 'index.html');
        await startShow(page);
    });
    after(async () => {
        await page.close();
        await server.close();
    });

    test('after the start button the music plays and the play status follows it', async () => {
        const samples = [];
        for (let i = 0; i < 9; ++i) {
            samples.push(await page.evaluate(() => ({
                time: window.orvanthPage.audioTime(),
                position: window.orvanthPage.musicPosition(),
                wall: performance.now() / 1000,
            })));
            await sleep(300);
        }
        for (let i = 1; i < samples.length; ++i) {
            assert.ok(samples[i].time > samples[i - 1].time, 'the AudioContext time advances');
            assert.ok(samples[i].position >= samples[i - 1].position, 'the position never goes back');
        }
        const first = samples[0], last = samples[samples.length - 1];
        const audio = last.time - first.time;
        const wall = last.wall - first.wall;
        assert.ok(Math.abs(audio - wall) < 0.15 * wall, `the audio clock runs in real time (${audio} s in ${wall} s)`);
        assert.ok(last.position > first.position, 'the song moves on');
        // The song's own time between the rows reported matches the
        // audio time between the readings, within a row and a reading.
        const song = songTimeOf(last.position) - songTimeOf(first.position);
        assert.ok(Math.abs(song - audio) < 0.3, `rows ${first.position}..${last.position} span ${song} s of the song, heard in ${audio} s`);
        assert.ok(await page.evaluate(() => window.orvanthPage.presents) > 30, 'frames are being shown');
    });

    test('d offers the frame on screen as fN.dmp and the same pixels as fN.png', async () => {
        await page.keyboard.press('d');
        await page.waitForSelector('#dumps a[download$=".png"]', { timeout: 10000 });
        const link = await page.$eval('#dumps a[download$=".dmp"]', (a) => ({ name: a.download, size: Number(a.dataset.size), href: a.href }));
        assert.match(link.name, /^f[1-9][0-9]*\.dmp$/);
        assert.equal(link.size, 640 * 480 * 4);
        const fetchBytes = (href) => page.evaluate(async (h) => Array.from(new Uint8Array(await (await fetch(h)).arrayBuffer())), href);
        const bytes = await fetchBytes(link.href);
        assert.equal(bytes.length, 640 * 480 * 4);
        let lit = 0;
        for (let i = 0; i < bytes.length; i += 4) {
            assert.equal(bytes[i + 3], 0);
            assert.equal(bytes[i] & 7 | bytes[i + 1] & 3 | bytes[i + 2] & 7, 0);
            lit += bytes[i] | bytes[i + 1] | bytes[i + 2] ? 1 : 0;
        }
        assert.ok(lit > 640 * 100, 'the dump holds a picture');
        // The picture beside it: the same frame, channel for channel.
        const pictureName = link.name.replace(/\.dmp$/, '.png');
        const pictureHref = await page.$eval(`#dumps a[download="${pictureName}"]`, (a) => a.href);
        const picture = decodePng(Buffer.from(await fetchBytes(pictureHref)));
        assert.deepEqual([picture.width, picture.height], [640, 480]);
        let differ = 0;
        for (let i = 0; i < 640 * 480; ++i)
            differ += picture.rgba[4 * i] !== bytes[4 * i + 2] || picture.rgba[4 * i + 1] !== bytes[4 * i + 1] ||
                picture.rgba[4 * i + 2] !== bytes[4 * i] ? 1 : 0;
        assert.equal(differ, 0, 'the picture and the dump differ');
    });

    test('Alt+Enter and the button switch the stage to full screen and back', async () => {
        const full = () => page.evaluate(() => document.fullscreenElement && document.fullscreenElement.id);
        await page.keyboard.down('Alt');
        await page.keyboard.press('Enter');
        await page.keyboard.up('Alt');
        await page.waitForFunction(() => document.fullscreenElement !== null, { timeout: 5000 });
        assert.equal(await full(), 'stage');
        await page.keyboard.down('Alt');
        await page.keyboard.press('Enter');
        await page.keyboard.up('Alt');
        await page.waitForFunction(() => document.fullscreenElement === null, { timeout: 5000 });
        await page.click('#fullscreen');
        await page.waitForFunction(() => document.fullscreenElement !== null, { timeout: 5000 });
        assert.equal(await full(), 'stage');
        await page.evaluate(() => document.exitFullscreen());
        await page.waitForFunction(() => document.fullscreenElement === null, { timeout: 5000 });
        assert.equal(await page.evaluate(() => window.orvanthPage.state), 'running', 'the show goes on');
    });

    test('Esc ends the show and the page shows the frame-rate line', async () => {
        await page.keyboard.press('Escape');
        await page.waitForFunction(() => window.orvanthPage.state !== 'running', { timeout: 10000 });
        assert.equal(await page.evaluate(() => window.orvanthPage.exitStatus), 0);
        const notice = await page.$eval('#notice', (e) => ({ hidden: e.hidden, text: e.querySelector('#notice-text').textContent }));
        assert.equal(notice.hidden, false);
        assert.match(notice.text, /Orvanth at +[0-9]+\.[0-9]{4} frames\/sec/);
        assert.match(await page.$eval('#console', (e) => e.textContent), /Orvanth at +[0-9]+\.[0-9]{4} frames\/sec\n/);
        assert.deepEqual(page.pageErrors, []);
    });
});

test('while the files come, the progress bar and the notice count their bytes', async () => {
    const sizes = ['orvanth.wasm', 'orvanth.dat', '(velkora.xm'].map((n) => fs.statSync(path.join(webDir, n)).size);
    const total = sizes.reduce((a, b) => a + b);
    const server = await serve({ slow: { 'orvanth.dat': 3000 } });
    const page = await openPage(browser, server.url + 'index.html');
    try {
        const seen = [];
        for (;;) {
            const s = await page.evaluate(() => {
                const p = document.getElementById('progress');
                return { state: window.orvanthPage.state, value: p.value, max: p.max, hidden: p.hidden,
                         text: document.getElementById('notice-text').textContent };
            });
            if (s.state !== 'loading') {
                assert.equal(s.state, 'ready');
                assert.equal(s.hidden, true, 'the bar goes once everything is here');
                break;
            }
            seen.push(s);
            await sleep(100);
        }
        const partway = seen.filter((s) => s.max === total && s.value > 0 && s.value < total);
        assert.ok(partway.length >= 5, `the bar stood part way ${partway.length} times`);
        for (let i = 1; i < partway.length; ++i)
            assert.ok(partway[i].value >= partway[i - 1].value, 'the bar never goes back');
        const last = partway[partway.length - 1];
        assert.match(last.text, new RegExp(`Loading the show\u2026 ${(last.value / 1048576).toFixed(1)} of ${(total / 1048576).toFixed(1)} MB`));
        assert.equal(last.hidden, false);
    } finally {
        await page.close();
        await server.close();
    }
});

describe('data the page cannot use is explained on the page', () => {
    const cases = [
        { what: 'a missing orvanth.dat', serve: { missing: ['orvanth.dat'] }, says: /"orvanth\.dat".*404/s },
        { what: 'a missing (velkora.xm', serve: { missing: ['(velkora.xm'] }, says: /"\(velkora\.xm".*404/s },
        { what: 'a missing program', serve: { missing: ['orvanth.wasm'] }, says: /"orvanth\.wasm".*404/s },
        { what: 'a damaged orvanth.dat', serve: { replaced: { 'orvanth.dat': Buffer.from('no pictures in here\n') } },
          start: true, says: /"orvanth\.dat" are missing or damaged/ },
        { what: 'a damaged (velkora.xm', serve: { replaced: { '(velkora.xm': Buffer.alloc(4000, 0x5a) } },
          start: true, says: /"\(velkora\.xm" could not be played/ },
    ];
    for (const c of cases) {
        test(c.what, async () => {
            const server = await serve(c.serve);
            const page = await openPage(browser, server.url + 'index.html');
            try {
                if (c.start) {
                    await page.waitForFunction(() => window.orvanthPage.state === 'ready', { timeout: 60000 });
                    await page.click('#start');
                }
                await page.waitForFunction(() => window.orvanthPage.state === 'failed', { timeout: 60000 });
                const notice = await page.$eval('#notice', (e) => ({ hidden: e.hidden, text: e.querySelector('#notice-text').textContent }));
                assert.equal(notice.hidden, false, 'the message is on the stage, not a blank canvas');
                assert.match(notice.text, c.says);
                assert.equal(await page.$eval('#start', (b) => !b.hidden && !b.disabled), false, 'no start');
            } finally {
                await page.close();
                await server.close();
            }
        });
    }
});

// The canvas as shown, against orvanth-render's frame of that pass (dump
// numbering: the pass counted from 1), enlarged the same way.
async function expectCanvasIsPass(page, pass, scratch) {
    const clip = await page.evaluate(() => {
        const r = document.getElementById('canvas').getBoundingClientRect();
        return { x: r.left, y: r.top, width: r.width, height: r.height };
    });
    const scale = await page.evaluate(() => window.orvanthPage.scale);
    const shot = decodePng(await page.screenshot({ type: 'png', clip, captureBeyondViewport: false }));
    assert.deepEqual([shot.width, shot.height], [640 * scale, 360 * scale]);
    const dumpFile = path.join(scratch, `pass${pass}.dmp`);
    const start = Math.floor((pass - 1) * 1e6 / 60) / 1e6;
    renderNative(['--crc', '--start', start.toFixed(6), '--end', (start + 0.05).toFixed(6), '--dump', `${pass}:${dumpFile}`]);
    const { wrong, firstWrong } = differencesFromDump(shot, fs.readFileSync(dumpFile), scale);
    assert.equal(wrong, 0, `pass ${pass}: ${wrong} canvas pixels differ from the native frame, first at ${firstWrong}`);
}

describe('moving through the show in the page', () => {
    let server, page, scratch;
    const state = () => page.evaluate(() => window.orvanthPage.showState);
    // Paused, a move shows its moment's frame at once and the song waits at
    // the next pass: the frame shown is the one before the moment told.
    const shownPass = (s) => Math.round(s.seconds * 60);
    before(async () => {
        scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'orvanth-web-'));
        server = await serve();
        page = await openPage(browser, server.url + 'index.html#t=1:40');
        await page.waitForFunction(() => window.orvanthPage.state === 'ready', { timeout: 60000 });
        await page.click('#start');
    });
    after(async () => {
        await page.close();
        await server.close();
        fs.rmSync(scratch, { recursive: true, force: true });
    });

    test('#t=1:40 starts the show at 1:40 once the start button is pressed', async () => {
        await page.waitForFunction(() => {
            const s = window.orvanthPage.showState;
            return s && s.seconds >= 100;
        }, { timeout: 60000 });
        const s = await state();
        assert.ok(s.seconds < 104, `at ${s.seconds} s`);
        assert.equal(s.chapter, 'fractal pyramid');
        assert.equal(await page.$eval('#time', (e) => e.textContent.split(' / ')[1]), '4:02');
        const marks = await page.$$eval('.mark span', (spans) => spans.map((e) => e.textContent));
        assert.deepEqual(marks, ['image plasma', 'sphere tube', 'flame panels', 'fractal pyramid', 'blue plasma',
            'ring tube', 'end pictures']);
    });

    test('paused, a click on the timeline shows the native frame of that moment', async () => {
        await page.keyboard.press('Space');
        await page.waitForFunction(() => window.orvanthPage.showState.paused, { timeout: 10000 });
        const r = await page.evaluate(() => {
            const b = document.getElementById('track').getBoundingClientRect();
            return { x: b.left, y: b.top, width: b.width, height: b.height };
        });
        const before = await state();
        await page.mouse.click(r.x + r.width * 0.3, r.y + r.height / 2);
        await page.waitForFunction((was) => window.orvanthPage.showState.seconds !== was, { timeout: 10000 },
            before.seconds);
        await sleep(300);  // the frame on the canvas
        const s = await state();
        assert.ok(s.paused);
        assert.ok(Math.abs(s.seconds - 0.3 * s.length) < 1, `at ${s.seconds} s of ${s.length}`);
        await expectCanvasIsPass(page, shownPass(s), scratch);
    });

    test('paused, the keys move too: 5 s on, the next chapter, the start', async () => {
        const before = await state();
        await page.keyboard.press('ArrowRight');
        await page.waitForFunction((was) => window.orvanthPage.showState.seconds > was, { timeout: 10000 }, before.seconds);
        await sleep(300);
        let s = await state();
        assert.ok(Math.abs(s.seconds - before.seconds - 5) < 0.05, `${before.seconds} s to ${s.seconds} s`);
        await expectCanvasIsPass(page, shownPass(s), scratch);

        await page.keyboard.press('PageDown');
        await page.waitForFunction((was) => window.orvanthPage.showState.chapter !== was, { timeout: 10000 }, s.chapter);
        s = await state();
        assert.equal(s.chapter, 'fractal pyramid');  // from 0:77, in the flame panels
        await page.keyboard.press('Home');
        await page.waitForFunction(() => window.orvanthPage.showState.seconds < 0.1, { timeout: 10000 });
        await page.keyboard.press('5');
        await page.waitForFunction(() => window.orvanthPage.showState.seconds > 100, { timeout: 10000 });
        await sleep(300);
        s = await state();
        await expectCanvasIsPass(page, shownPass(s), scratch);
    });

    test('the link button copies a link to the moment on screen; Space resumes', async () => {
        await page.click('#copy-link');
        const s = await state();
        const link = await page.$eval('#copy-link', (b) => b.dataset.link);
        assert.equal(link, server.url + 'index.html#t=' + Math.floor(s.seconds));
        await page.focus('#canvas');
        await page.keyboard.press('Space');
        await page.waitForFunction((was) => !window.orvanthPage.showState.paused &&
            window.orvanthPage.showState.seconds > was + 1, { timeout: 10000 }, s.seconds);
        assert.deepEqual(page.pageErrors, []);
    });
});

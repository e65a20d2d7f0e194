// page.js - runs the show in the page.
//
// The page fetches the program (orvanth.wasm) and its two data files
// ("orvanth.dat" and "(velkora.xm", from the same folder) with a progress
// bar, and starts the show when the start button is pressed (a browser
// plays sound only after a gesture). The program draws into the canvas,
// which the page scales to the largest whole number of pixels that fits,
// and writes its console texts into the panel. Alt+Enter or the button
// switches to full screen; the dumps the `d` key writes (fN.dmp and the
// picture fN.png beside it) are offered as downloads. A file that cannot be fetched, or that the program cannot
// use, is explained on the stage instead of the picture.
//
// Under the stage the timeline shows where the show stands, as the program
// tells it (orvanthShowState): the time, the chapter, the progress with a
// mark and a name at every chapter's start. A click or a drag on it moves
// the show there (the program's orvanthMoveTo); the keys are the program's
// own (Space, the arrows, Page Up/Down, Home, 0-9), kept from scrolling the
// page. index.html#t=83 or #t=1:23 starts the show at that moment once the
// start button is pressed; the link button copies such a link to the
// moment on screen.
//
// index.html?check=FILE is the check mode used by the tests: the passes of
// the positions list in FILE, without sound, one checksum line each, into
// <pre id="result">, which gets data-done="1" at the end (orvanth-check).
'use strict';

(function () {
    const BandWidth = 640;
    const BandHeight = 360;
    const MusicFile = '(velkora.xm';
    const ArchiveFile = 'orvanth.dat';

    const stage = document.getElementById('stage');
    const canvas = document.getElementById('canvas');
    const notice = document.getElementById('notice');
    const noticeText = document.getElementById('notice-text');
    const progress = document.getElementById('progress');
    const startButton = document.getElementById('start');
    const fullscreenButton = document.getElementById('fullscreen');
    const panel = document.getElementById('console');
    const dumps = document.getElementById('dumps');
    const result = document.getElementById('result');
    const timeline = document.getElementById('timeline');
    const track = document.getElementById('track');
    const played = document.getElementById('played');
    const marks = document.getElementById('marks');
    const timeText = document.getElementById('time');
    const chapterText = document.getElementById('chapter');
    const copyLink = document.getElementById('copy-link');

    // What the tests look at.
    const page = {
        state: 'loading',   // loading, ready, running, ended, failed
        module: null,
        exitStatus: null,
        presents: 0,
        message: '',
        held: false,
        release() {
            page.held = false;
            page.module.orvanthRelease();
        },
        musicPosition() {
            return page.module && page.state === 'running' ? page.module._orvanthMusicPosition() : -1;
        },
        showState: null,   // the latest orvanthShowState
        moveTo(seconds) {
            if (page.module && page.state === 'running')
                page.module._orvanthMoveTo(seconds);
        },
        audioTime() {
            const sdl = page.module && page.module.SDL2;
            return sdl && sdl.audioContext ? sdl.audioContext.currentTime : -1;
        },
    };
    window.orvanthPage = page;

    // ---- The stage ----------------------------------------------------------
    // The window less the controls and the console panel under the stage.
    function availableSize() {
        if (document.fullscreenElement === stage)
            return [window.innerWidth, window.innerHeight];
        const below = document.getElementById('controls').offsetHeight + panel.offsetHeight;
        return [document.documentElement.clientWidth, Math.max(120, window.innerHeight - below)];
    }

    // The canvas keeps its own size (the band, 640x360 pixels) and is shown
    // enlarged. SDL takes a size given to the canvas by the page before it
    // opens its window for the window's own size, so the canvas is enlarged
    // only once the program has shown a frame.
    let displayOpen = false;
    let checking = false;  // the check mode, not the show

    // The largest whole number that fits; a window smaller than the band
    // gets it shrunk to fit, keeping its shape.
    function fitStage() {
        const [width, height] = availableSize();
        const fit = Math.min(width / BandWidth, height / BandHeight);
        const scale = fit >= 1 ? Math.floor(fit) : fit;
        stage.style.height = height + 'px';
        page.scale = scale;
        if (displayOpen) {
            canvas.style.width = Math.floor(BandWidth * scale) + 'px';
            canvas.style.height = Math.floor(BandHeight * scale) + 'px';
        }
    }

    // Called by the program whenever a frame has reached the canvas.
    function framePresented() {
        page.presents++;
        if (!displayOpen) {
            displayOpen = true;
            notice.hidden = true;
            fitStage();
        }
    }

    function toggleFullscreen() {
        if (document.fullscreenElement)
            document.exitFullscreen();
        else if (stage.requestFullscreen)
            stage.requestFullscreen().catch(() => {});
    }

    window.addEventListener('resize', fitStage);
    document.addEventListener('fullscreenchange', fitStage);
    fullscreenButton.addEventListener('click', () => { toggleFullscreen(); canvas.focus(); });
    // Ahead of the program's own key handling, which would otherwise see
    // Alt+Enter too.
    window.addEventListener('keydown', (event) => {
        if (event.key === 'Enter' && event.altKey) {
            event.preventDefault();
            event.stopImmediatePropagation();
            if (!event.repeat)
                toggleFullscreen();
        }
    }, true);
    fitStage();

    function showNotice(text, problem) {
        notice.hidden = false;
        notice.classList.toggle('problem', !!problem);
        noticeText.textContent = text;
    }

    function fail(text) {
        page.state = 'failed';
        page.message = text;
        progress.hidden = true;
        startButton.hidden = true;
        showNotice(text, true);
        if (checking) {
            result.hidden = false;
            result.textContent += 'error: ' + text + '\n';
            result.dataset.done = '1';
        }
    }

    // ---- The timeline ----------------------------------------------------------
    // "m:ss", whole seconds (the length rounded, as the program writes it).
    function clock(seconds) {
        const s = Math.max(0, Math.floor(seconds));
        return Math.floor(s / 60) + ':' + String(s % 60).padStart(2, '0');
    }

    // The moment of "#t=83" or "#t=1:23.5", in seconds, or null.
    function momentInAddress() {
        const m = /^#t=(?:(\d+):)?(\d+(?:\.\d*)?)$/.exec(location.hash);
        if (!m)
            return null;
        return (m[1] ? Number(m[1]) * 60 : 0) + Number(m[2]);
    }

    let startMoment = momentInAddress();
    function showState(state) {
        page.showState = state;
        timeline.hidden = false;
        timeText.textContent = clock(state.seconds) + ' / ' + clock(state.length + 0.5);
        chapterText.textContent = state.chapter;
        played.style.width = (100 * Math.min(1, state.seconds / state.length)) + '%';
        track.setAttribute('aria-valuemax', String(state.length));
        track.setAttribute('aria-valuenow', String(state.seconds));
        if (marks.childElementCount !== state.names.length) {
            marks.textContent = '';
            state.names.forEach((name, i) => {
                const mark = document.createElement('div');
                mark.className = 'mark';
                mark.style.left = (100 * state.starts[i] / state.length) + '%';
                const label = document.createElement('span');
                label.textContent = name;
                mark.appendChild(label);
                marks.appendChild(mark);
            });
        }
        if (startMoment !== null) {
            page.moveTo(Math.min(startMoment, state.length));
            startMoment = null;
        }
    }

    // A click or a drag along the track; while dragging, a move at most
    // every tenth of a second, and the last where the pointer is let go.
    function momentAt(event) {
        const r = track.getBoundingClientRect();
        const fraction = Math.min(1, Math.max(0, (event.clientX - r.left) / r.width));
        return fraction * (page.showState ? page.showState.length : 0);
    }
    let dragging = false;
    let lastMove = 0;
    track.addEventListener('pointerdown', (event) => {
        dragging = true;
        track.setPointerCapture(event.pointerId);
        page.moveTo(momentAt(event));
        lastMove = performance.now();
    });
    track.addEventListener('pointermove', (event) => {
        if (dragging && performance.now() - lastMove > 100) {
            page.moveTo(momentAt(event));
            lastMove = performance.now();
        }
    });
    track.addEventListener('pointerup', (event) => {
        if (!dragging)
            return;
        dragging = false;
        page.moveTo(momentAt(event));
        canvas.focus();
    });

    copyLink.addEventListener('click', () => {
        const seconds = page.showState ? Math.floor(page.showState.seconds) : 0;
        const link = location.href.replace(/#.*$/, '') + '#t=' + seconds;
        copyLink.dataset.link = link;
        if (navigator.clipboard)
            navigator.clipboard.writeText(link).catch(() => {});
        copyLink.textContent = 'Link copied (' + clock(seconds) + ')';
        canvas.focus();
    });

    // The show's keys move through it, not the page.
    const showKeys = new Set([' ', 'ArrowLeft', 'ArrowRight', 'PageUp', 'PageDown', 'Home']);
    window.addEventListener('keydown', (event) => {
        if (page.state === 'running' && showKeys.has(event.key) && event.target.tagName !== 'BUTTON')
            event.preventDefault();
    });

    // ---- The console panel --------------------------------------------------
    function write(text, className) {
        text = text.replace(/\r/g, '');
        if (!text)
            return;
        const last = panel.lastChild;
        if (!className && last && last.nodeType === Node.TEXT_NODE)
            last.appendData(text);
        else if (className) {
            const span = document.createElement('span');
            span.className = className;
            span.textContent = text;
            panel.appendChild(span);
        } else
            panel.appendChild(document.createTextNode(text));
        panel.scrollTop = panel.scrollHeight;
    }

    // ---- Fetching -------------------------------------------------------------
    function megabytes(bytes) {
        return (bytes / 1048576).toFixed(1);
    }

    async function fetchAll(names) {
        const received = new Map(names.map((n) => [n, 0]));
        const totals = new Map();
        function update() {
            if (page.state !== 'loading')
                return;
            let got = 0;
            let total = 0;
            for (const n of names) {
                got += received.get(n);
                total += totals.get(n) || 0;
            }
            if (total > 0) {
                progress.max = total;
                progress.value = Math.min(got, total);
            }
            noticeText.textContent = 'Loading the show\u2026 ' + megabytes(got) +
                (total > 0 ? ' of ' + megabytes(total) : '') + ' MB';
        }
        async function fetchOne(name) {
            let response;
            try {
                response = await fetch(encodeURI(name), { cache: 'no-cache' });
            } catch (error) {
                throw new Error('"' + name + '" could not be fetched: the server did not answer (' + error.message + ').');
            }
            if (!response.ok) {
                throw new Error('"' + name + '" could not be fetched: the server answered ' + response.status +
                                (response.statusText ? ' ' + response.statusText : '') +
                                '. The show needs it in the same folder as this page.');
            }
            totals.set(name, Number(response.headers.get('Content-Length')) || 0);
            const reader = response.body.getReader();
            const chunks = [];
            let length = 0;
            for (;;) {
                const { done, value } = await reader.read();
                if (done)
                    break;
                chunks.push(value);
                length += value.length;
                received.set(name, length);
                update();
            }
            const bytes = new Uint8Array(length);
            let at = 0;
            for (const chunk of chunks) {
                bytes.set(chunk, at);
                at += chunk.length;
            }
            if (length === 0)
                throw new Error('"' + name + '" is empty on the server.');
            return bytes;
        }
        update();
        const files = await Promise.all(names.map(fetchOne));
        return new Map(names.map((n, i) => [n, files[i]]));
    }

    function loadScript(src) {
        return new Promise((resolve, reject) => {
            const script = document.createElement('script');
            script.src = src;
            script.onload = resolve;
            script.onerror = () => reject(new Error('"' + src + '" could not be fetched.'));
            document.head.appendChild(script);
        });
    }

    // ---- The program ----------------------------------------------------------
    function moduleArguments(files, wasmName, extra) {
        return Object.assign({
            canvas,
            wasmBinary: files.get(wasmName).buffer,
            arguments: [],
            // No dialogue can be answered in a page: input ends at once.
            stdin: () => null,
            preRun: [(module) => {
                for (const [name, bytes] of files)
                    if (name !== wasmName)
                        module.FS.writeFile(name.replace(/^.*\//, ''), bytes);
            }],
            print: (line) => write(line + '\n'),
            printErr: (line) => write(line + '\n', 'error'),
            orvanthConsole: (text) => write(text),
            onAbort: (what) => fail('The show stopped with an error: ' + what),
        }, extra);
    }

    // What an unsuccessful exit means for the person watching.
    function exitMessage(status) {
        const errors = Array.from(panel.querySelectorAll('.error'), (e) => e.textContent.trim()).filter(Boolean);
        const lines = panel.textContent.split('\n').map((l) => l.trim());
        const said = (prefix) => lines.filter((l) => l.startsWith(prefix)).join('\n');
        if (status === 255)
            return 'The music "' + MusicFile + '" could not be played; the file is damaged or not an XM module.\n' +
                said('MIDAS error');
        if (status === 2)
            return 'The pictures in "' + ArchiveFile + '" are missing or damaged.\n' + errors.join('\n');
        return 'The show ended with status ' + status + '.\n' + errors.join('\n');
    }

    function offerDumps(module) {
        let names;
        try {
            names = module.FS.readdir('.');
        } catch (error) {
            return;
        }
        for (const name of names) {
            if (!/^f\d+\.(dmp|png)$/.test(name))
                continue;
            const bytes = module.FS.readFile(name);
            module.FS.unlink(name);
            const type = name.endsWith('.png') ? 'image/png' : 'application/octet-stream';
            const link = document.createElement('a');
            link.href = URL.createObjectURL(new Blob([bytes], { type }));
            link.download = name;
            link.textContent = name;
            link.dataset.size = String(bytes.length);
            dumps.appendChild(link);
            link.click();
        }
    }

    function offerAnotherShow() {
        startButton.textContent = 'Play again';
        startButton.disabled = false;
        startButton.hidden = false;
        startButton.addEventListener('click', () => location.reload(), { once: true });
    }

    async function startShow(files) {
        page.state = 'running';
        startButton.hidden = true;
        noticeText.textContent = 'Starting the show\u2026';
        canvas.focus();
        await loadScript('orvanth.js');
        page.module = await createOrvanth(moduleArguments(files, 'orvanth.wasm', {
            orvanthFramePresented: () => {
                framePresented();
                if (page.module)
                    offerDumps(page.module);
            },
            orvanthShowState: showState,
            onExit: (status) => {
                page.exitStatus = status;
                if (page.module)
                    offerDumps(page.module);
                if (status === 0) {
                    page.state = 'ended';
                    const rate = panel.textContent.match(/Orvanth at +[0-9.]+ frames\/sec/);
                    showNotice('The show has ended.' + (rate ? '\n' + rate[0] : ''), false);
                    offerAnotherShow();
                } else {
                    fail(exitMessage(status));
                }
            },
        }));
    }

    // Lines come by the thousand: they are put on the page in batches.
    function resultWriter() {
        let pending = [];
        let scheduled = false;
        function flush() {
            scheduled = false;
            if (pending.length) {
                result.appendChild(document.createTextNode(pending.join('')));
                pending = [];
            }
        }
        return {
            line(text) {
                pending.push(text + '\n');
                if (!scheduled) {
                    scheduled = true;
                    setTimeout(flush, 100);
                }
            },
            flush,
        };
    }

    // With hold, the last frame stays on the canvas until orvanthPage.release().
    async function runCheck(listName, hold) {
        checking = true;
        result.hidden = false;
        const lines = resultWriter();
        startButton.hidden = true;
        const files = await fetchAll(['orvanth-check.wasm', ArchiveFile, listName]);
        notice.hidden = true;
        page.state = 'running';
        await loadScript('orvanth-check.js');
        page.module = await createOrvanthCheck(moduleArguments(files, 'orvanth-check.wasm', {
            arguments: [listName.replace(/^.*\//, '')].concat(hold ? ['hold'] : []),
            print: (line) => lines.line(line),
            printErr: (line) => { lines.line(line); write(line + '\n', 'error'); },
            orvanthFramePresented: framePresented,
            orvanthHeld: () => {
                lines.flush();
                page.held = true;
            },
            onExit: (status) => {
                lines.flush();
                page.exitStatus = status;
                page.state = status === 0 ? 'ended' : 'failed';
                result.dataset.status = String(status);
                result.dataset.done = '1';
            },
        }));
    }

    async function main() {
        const params = new URLSearchParams(location.search);
        const checkList = params.get('check');
        if (checkList) {
            await runCheck(checkList, params.has('hold'));
            return;
        }
        const files = await fetchAll(['orvanth.wasm', ArchiveFile, MusicFile]);
        page.state = 'ready';
        progress.hidden = true;
        noticeText.textContent = 'Ready.';
        startButton.disabled = false;
        startButton.addEventListener('click', () => {
            startShow(files).catch((error) => fail(error.message));
        }, { once: true });
    }

    main().catch((error) => fail(error.message));
})();

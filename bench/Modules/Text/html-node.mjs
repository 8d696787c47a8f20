// node bench/Modules/Text/html-node.mjs format|minify FILE [RUNS]
// The same work as html_editor_run's format and minify, in node with the same npm libraries
// and options: one untimed warm-up call, then RUNS timed calls; the median in milliseconds on
// standard output, a summary on standard error.
import { createRequire } from 'node:module';
import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import path from 'node:path';

const here = path.dirname(fileURLToPath(import.meta.url));
const require = createRequire(path.join(here, '../../../package.json'));
const [mode, file, runsText] = process.argv.slice(2);
const runs = Math.max(1, Number(runsText || 5));
const text = readFileSync(file, 'utf8');

let job;
if (mode === 'format') {
    const beautify = require('js-beautify');
    const options = { indent_size: 4, indent_char: ' ', preserve_newlines: true, end_with_newline: false, wrap_line_length: 0 };
    job = async () => beautify.html(text, options);
} else if (mode === 'minify') {
    const { minify } = require('html-minifier-terser');
    const options = {
        collapseBooleanAttributes: true, collapseWhitespace: true, decodeEntities: true, minifyCSS: false,
        minifyJS: { compress: false, format: { semicolons: true } }, removeComments: true,
        removeEmptyAttributes: true, removeRedundantAttributes: true, removeScriptTypeAttributes: true,
        removeStyleLinkTypeAttributes: true, useShortDoctype: true,
    };
    job = async () => minify(text, options);
} else {
    console.error('usage: html-node.mjs format|minify FILE [RUNS]');
    process.exit(2);
}

await job();
const times = [];
for (let i = 0; i < runs; i++) {
    const start = process.hrtime.bigint();
    await job();
    times.push(Number(process.hrtime.bigint() - start) / 1e6);
}
times.sort((a, b) => a - b);
const median = times[Math.floor(times.length / 2)];
const mb = Buffer.byteLength(text) / (1024 * 1024);
console.error(`node ${mode} ${mb.toFixed(2)} MB: median ${median.toFixed(1)} ms (${times[0].toFixed(1)}..${times[times.length - 1].toFixed(1)})`);
console.log(median.toFixed(3));

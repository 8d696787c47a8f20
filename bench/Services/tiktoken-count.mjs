// The anchor of tokenizer-beside.py: counts FILE with the npm tiktoken package in one process
// and prints, per encoding, the token count and the best wall time of RUNS counts (the
// vocabulary load and the WebAssembly start are left out, as in our benchmark). ENCODING limits
// it to one encoding, for bench/beside.py (with FILE /dev/null as the baseline).
//   node tiktoken-count.mjs FILE [RUNS] [ENCODING]
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';

const require = createRequire(import.meta.url);
const { get_encoding } = require('tiktoken');
const text = readFileSync(process.argv[2], 'utf8');
const runs = Number(process.argv[3] || 5);
const result = {};
const names = process.argv[4] ? [process.argv[4]] : ['cl100k_base', 'o200k_base'];
for (const name of names) {
    const encoding = get_encoding(name);
    let best = Infinity;
    let tokens = 0;
    for (let i = 0; i < runs; ++i) {
        const start = performance.now();
        tokens = encoding.encode_ordinary(text).length;
        best = Math.min(best, (performance.now() - start) / 1000);
    }
    encoding.free();
    result[name] = { tokens, seconds: best };
}
console.log(JSON.stringify(result));

// The anchor of tokenizer-beside.py: counts FILE with the npm tiktoken package in one process
// and prints, per encoding, the token count and the best wall time of RUNS counts (the
// vocabulary load and the WebAssembly start are left out, as in our benchmark).
//   node tiktoken-count.mjs FILE [RUNS]
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';

const require = createRequire(import.meta.url);
const { get_encoding } = require('tiktoken');
const text = readFileSync(process.argv[2], 'utf8');
const runs = Number(process.argv[3] || 5);
const result = {};
for (const name of ['cl100k_base', 'o200k_base']) {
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

// Test fixtures from the npm tiktoken package (not committed; made at build time):
//   node tiktoken-fixtures.mjs OUT_DIR
// writes OUT_DIR/cl100k_base.tiktoken and OUT_DIR/o200k_base.tiktoken (the vocabularies in the
// encodings store's format: Base64 bytes, a space, the rank) and OUT_DIR/token-counts.json, the
// token counts tiktoken gives for a table of texts: hand-picked edge cases and seeded random
// mixtures of scripts, digits, punctuation and white space.
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { join } from 'node:path';

const require = createRequire(import.meta.url);
const { get_encoding } = require('tiktoken');
const out = process.argv[2];
mkdirSync(out, { recursive: true });

const names = ['cl100k_base', 'o200k_base'];
for (const name of names) {
    // The package keeps runs of consecutive ranks on one line: "<first byte> <offset> <b64>...".
    const data = JSON.parse(readFileSync(require.resolve(`tiktoken/encoders/${name}.json`), 'utf8'));
    const lines = [];
    for (const line of data.bpe_ranks.split('\n')) {
        if (!line)
            continue;
        const [, offset, ...tokens] = line.split(' ');
        tokens.forEach((token, i) => lines.push(`${token} ${Number(offset) + i}`));
    }
    writeFileSync(join(out, `${name}.tiktoken`), lines.join('\n') + '\n');
}

// A small seeded generator, so the table is the same on every build.
let seed = 0x2545f491;
const random = () => {
    seed ^= seed << 13; seed >>>= 0;
    seed ^= seed >>> 17;
    seed ^= seed << 5; seed >>>= 0;
    return seed / 4294967296;
};
const pick = (list) => list[Math.floor(random() * list.length)];
const parts = [
    'the', 'The', 'THE', 'tokenizer', 'HTTPServerError', 'camelCaseWord', 'snake_case', 'x',
    "'s", "'t", "'re", "'VE", "'M", "'ll", "'D", "'x", "don't", "WE'LL", "it's",
    '0', '7', '42', '1234', '3.14159', '1,000,000', '½', 'Ⅻ', '٣٤٥',
    ' ', '  ', '   ', '\t', '\n', '\n\n', '\r\n', ' \n ', '\u00a0', '\u3000', '\u2028', '\u000b', '\u0085',
    '.', ',', '!', '?!', '...', '//', '/', '://', '!!\n//', '#', '$', '€', '→', '{"a": [1, 2]}', '<div>',
    '=>', '()', '---', '"', "'", '`', '\\',
    'é', 'e\u0301', 'ß', 'Straße', 'Ωμέγα', 'Жизнь', 'мир', '中文', '日本語のテキスト', '한국어',
    'العربية', 'हिन्दी', 'ไทย', 'ǅ', 'ʰ', 'ſ', "'ſ", 'K',
    '😀', '👍🏽', '🇩🇪', '𝔘𝔫𝔦𝔠𝔬𝔡𝔢', '\u200b', '\u00ad',
];
const randomText = (length) => {
    let text = '';
    while (text.length < length)
        text += pick(parts);
    return text;
};

const samples = [
    '', 'a', ' ', 'hello world', 'Hello, World!', "I'm sure they'll say it's fine.",
    "DON'T SHOUT'S", '12345', '1234567890', '    indented code', 'trailing   ', 'a  b', 'x\n\n  y',
    '!!\n//', 'path/to/file.txt', 'https://example.com/a?b=c', 'tab\there', 'CRLF\r\nline',
    'HTTPServerError', 'helloWorld', 'ÀÉÎõü', 'e\u0301e\u0301', '中文字符', '😀😀 😀',
    'def f(x):\n    return x ** 2\n', '\u00a0\u00a0x', '\n', '\n\n\n', ' \n', "'ſ", 'ǅungla',
];
for (let i = 0; i < 300; ++i)
    samples.push(randomText(1 + Math.floor(random() * 120)));
samples.push(randomText(100000));

const encodings = names.map((name) => get_encoding(name));
const table = samples.map((text) => {
    const row = { text };
    names.forEach((name, i) => { row[name] = encodings[i].encode_ordinary(text).length; });
    return row;
});
encodings.forEach((encoding) => encoding.free());
writeFileSync(join(out, 'token-counts.json'), JSON.stringify(table));
